#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The last gain stage: per-channel instant-attack limiter with a 50 ms one-pole release that
    holds samples at or below -0.01 dB, then a hard clip at -0.03 dB. Non-finite samples count
    as silence, so the output is always finite. Audio thread; prepare/release on the host thread.
*/
class OutputLimiter
{
public:
    void prepare (double sampleRate, int numOutputChannels);
    void release();

    /** Every channel back to unity gain (while switched out). */
    void resetGains() noexcept;

    /** Limits channels 0 .. numChannels - 1 of the buffer in place. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    static float ceiling() noexcept;
    static float clipLevel() noexcept;

private:
    std::vector<float> gains;
    float releaseCoeff = 0.0f;
};
