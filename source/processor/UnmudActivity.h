#pragma once

#include "dsp/shared/LastInputs.h"

#include <atomic>

/** The UNMUD activity light: how hard the dynamic cut works, smoothed for the editor.

    0 below a 0.5 dB cut, 1.0 at a 6 dB cut; fast attack (8 ms), slow release (90 ms).
    Written by the audio thread per piece, decayed by the editor while no audio arrives.
*/
class UnmudActivity
{
public:
    /** cutDb is the cut in force (positive dB, 0 for none). */
    void update (float cutDb, int numSamples, double sampleRate) noexcept;

    void decay (float factor) noexcept;
    void clear() noexcept;

    /** The activity shown, 0..1. */
    float value() const noexcept { return shown.load (std::memory_order_relaxed); }

    /** The unclamped smoothed activity behind value(). */
    float state() const noexcept { return smoothed.load (std::memory_order_relaxed); }

    /** The cut in dB from an UNMUD block reading: non-finite or "no cut" readings give 0. */
    static float cutFromReading (float lastBlockGainDb) noexcept;

private:
    void store (float newState) noexcept;

    std::atomic<float> smoothed { 0.0f }, shown { 0.0f };

    // The smoothing coefficient, worked out when the piece length or the time constant changes
    // (audio thread).
    LastInputs<2> coefficientInputs;
    float coefficient = 0.0f;
};
