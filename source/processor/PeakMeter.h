#pragma once

#include "dsp/shared/LastInputs.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** A held peak level with a 100 ms release and its 0..1 meter value (-60..0 dB).

    The audio thread updates it once per piece; the editor reads value() on the message
    thread, and decays it there while no audio arrives. Both sides store whole 32-bit values;
    the value is worked out from them when it is read.
*/
class PeakMeter
{
public:
    /** Takes the peak of the first numSamples samples of every channel; the value shows it
        offsetDb higher. */
    void update (const juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate, float offsetDb) noexcept;

    /** Multiplies the held peak by factor and recomputes the value without an offset. */
    void decay (float factor) noexcept;

    void clear() noexcept;

    float peak() const noexcept { return heldPeak.load (std::memory_order_relaxed); }
    float value() const noexcept { return meterValueFromLevel (peak(), valueOffsetDb.load (std::memory_order_relaxed)); }

    /** (clamp (level in dB + offsetDb, -60, 0) + 60) / 60. */
    static float meterValueFromLevel (float level, float offsetDb = 0.0f) noexcept;

private:
    std::atomic<float> heldPeak { 0.0f }, valueOffsetDb { 0.0f };

    // The release coefficient, worked out when the piece length or the rate changes (audio thread).
    LastInputs<2, double> releaseInputs;
    float releaseCoefficient = 1.0f;
};
