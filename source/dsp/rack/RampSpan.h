#pragma once

#include "dsp/shared/LinearRamp.h"

/** The values a ramp takes over one block: after its first sample (start) and after its last
    (end). Per-sample values in between are interpolated linearly, so a ramp advances once per
    block instead of once per sample. */
struct RampSpan
{
    float start = 0.0f, end = 0.0f;

    /** Advances the ramp by numSamples (at least one). */
    static RampSpan advance (LinearRamp& ramp, int numSamples) noexcept
    {
        const auto first = ramp.getNextValue();
        return { first, numSamples > 1 ? ramp.skip (numSamples - 1) : first };
    }

    float at (float t) const noexcept { return start + (end - start) * t; }
    float average() const noexcept { return 0.5f * (start + end); }

    /** The interpolation step per sample: sample i of a block of n sits at i x step. */
    static float stepFor (int numSamples) noexcept { return numSamples > 1 ? 1.0f / static_cast<float> (numSamples - 1) : 0.0f; }
};
