#pragma once

#include "../shared/Biquad.h"
#include "../shared/LaneWidth.h"
#include "../shared/LinearRamp.h"
#include "../shared/PowfBatch.h"

#include <juce_dsp/juce_dsp.h>

#include <limits>

/** Small block operations shared by the amp chain's stages. */
namespace BlockOps
{
/** Runs a whole block through a biquad, then flushes its tiny states. */
inline void filter (Biquad& f, float* x, int n) noexcept
{
    f.process (x, n);
    f.snapToZero();
}

/** filter() of in, written to out. */
inline void filter (Biquad& f, const float* in, float* out, int n) noexcept
{
    f.process (in, out, n);
    f.snapToZero();
}

/** Multiplies n samples by gain: inline, so that it is built for the caller's instruction set
    and costs no call on short blocks. */
inline void scale (float* x, int n, float gain) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] *= gain;
}

/** While the ramp s glides, each sample becomes dry + s (wet - dry), s its next value. From
    where it has settled on, the samples are as a stage that runs without the fade leaves them:
    wet once faded in, dry once faded out (dry + 1 (wet - dry) is not always wet). So the output
    does not depend on whether the host's block ends before or after the fade's last sample. */
inline void crossfade (float* wet, const float* dry, int n, LinearRamp& s) noexcept
{
    const auto gliding = std::min (n, s.getRemainingSteps());

    for (int i = 0; i < gliding; ++i)
    {
        const auto v = s.getNextValue();
        wet[i] = dry[i] + v * (wet[i] - dry[i]);
    }

    if (gliding < n && s.getTargetValue() <= 0.5f)
        std::copy (dry + gliding, dry + n, wet + gliding);
}

/** Each sample becomes x + s (other - x), s the ramp's next value. */
inline void mixTowards (float* x, const float* other, int n, LinearRamp& s) noexcept
{
    forEachRampValue (s, n, [x, other] (int i, float v) { x[i] += v * (other[i] - x[i]); });
}

inline float decibelsToGain (float db) noexcept
{
    return juce::Decibels::decibelsToGain (db, -100.0f);
}

/** decibelsToGain of each of n values, in place: JUCE's 10^(dB / 20) above -100 dB and 0 at or
    below (10^-inf), the powers taken a block at a time. */
inline void decibelsToGains (float* db, int n) noexcept
{
    Lanes::forEachBatchAtBuildWidth (n, [db]<typename T> (int i) {
        const auto v = Lanes::load<T> (db + i);
        Lanes::store (db + i, Lanes::select (v > -100.0f, v * 0.05f, Lanes::splat<T> (-std::numeric_limits<float>::infinity())));
    });
    powBlock (10.0f, db, db, n);
}
} // namespace BlockOps
