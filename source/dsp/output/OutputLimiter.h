#pragma once

#include "dsp/shared/Crossfade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The last gain stage: per-channel instant-attack limiter with a 50 ms one-pole release that
    holds samples at or below -0.01 dB, then a hard clip at -0.03 dB. Non-finite samples count
    as silence, so the output is always finite.

    Switched in, it holds the ceiling from the first sample; switching it out crossfades to the
    unlimited signal over 23 ms on one or two channels (immediate with more).
    Audio thread; prepare/release on the host thread.
*/
class OutputLimiter
{
public:
    void prepare (double sampleRate, int numOutputChannels, int maximumBlockSize, bool enabled);
    void release();

    /** Runs the switched stage: limits, bypasses (gains back to unity) or crossfades. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool enabled) noexcept;

    /** Limits channels 0 .. numChannels - 1 of the buffer in place. */
    void limit (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    /** The limiter's last hard clip alone, at clipLevel(), over channels 0 .. numChannels - 1:
        for what is added to its output. Non-finite samples become silence. */
    static void holdUnderClip (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    /** Forgets the gain reduction: every channel back at unity. Audio thread. */
    void resetGains() noexcept;

    static float ceiling() noexcept;
    static float clipLevel() noexcept;

private:
    std::vector<float> gains;
    float releaseCoeff = 0.0f;
    float ceilingLevel = ceiling(), clip = clipLevel(); // worked out once, not every call
    LinearRamp mix;
    juce::AudioBuffer<float> dryCopy;
};
