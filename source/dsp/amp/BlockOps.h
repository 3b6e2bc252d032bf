#pragma once

#include "../shared/Biquad.h"
#include "../shared/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

/** Small block operations shared by the amp chain's stages. */
namespace BlockOps
{
/** Runs a whole block through a biquad, then flushes its tiny states. */
inline void filter (Biquad& f, float* x, int n) noexcept
{
    f.process (x, n);
    f.snapToZero();
}

/** Each sample becomes dry + s (wet - dry), s the ramp's next value. */
inline void crossfade (float* wet, const float* dry, int n, LinearRamp& s) noexcept
{
    for (int i = 0; i < n; ++i)
        wet[i] = dry[i] + s.getNextValue() * (wet[i] - dry[i]);
}

/** Each sample becomes x + s (other - x), s the ramp's next value. */
inline void mixTowards (float* x, const float* other, int n, LinearRamp& s) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] += s.getNextValue() * (other[i] - x[i]);
}

inline float decibelsToGain (float db) noexcept
{
    return juce::Decibels::decibelsToGain (db, -100.0f);
}
} // namespace BlockOps
