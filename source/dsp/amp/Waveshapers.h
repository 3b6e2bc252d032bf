#pragma once

#include "dsp/shared/FastTanh.h"
#include "dsp/shared/Lanes.h"

#include <algorithm>
#include <cmath>

/** The static curves of the amp's gain stages and pedals: functions of one sample, and blocks
    for the curves around a tanh, which runs a block at a time. */
namespace Waveshapers
{
/** Rational tanh approximation; the 1e-6 keeps the denominator off zero. */
inline float padeCurve (float a) noexcept
{
    return a * (a * a + 27.0f) / (9.0f * a * a + 27.0f + 1.0e-6f);
}

/** padeCurve around a small bias point, re-centred so that 0 maps to 0 (even harmonics). */
inline float biasedPadeCurve (float x, float drive) noexcept
{
    const auto k = 1.22f * drive;
    return 0.955f * (padeCurve (k * (x + 0.085f)) - padeCurve (k * 0.085f));
}

/** out[i] = fastTanh (k in[i]) for n samples; out may be in. */
inline void scaledTanhBlock (const float* in, float* out, int n, float k) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = in[i] * k;
    fastTanhBlock (out, n);
}

inline void scaledTanhBlock (float* x, int n, float k) noexcept
{
    scaledTanhBlock (x, x, n, k);
}

/** The drive of the tanh after the 7170's post-bloom gain. */
constexpr float postBloomDrive = 1.1f;

/** x[i] = tanh (padeCurve (1.12 k x[i]) + 0.05) - tanh (0.05), written with the tanh addition
    theorem: one tanh per sample, and exactly 0 at rest (a compile-time tanh (0.05) can differ
    from the run-time one by an ulp, which would leave a DC offset in silence). */
inline void tubeStageBlock (float* x, int n, float k) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = padeCurve (1.12f * (k * x[i]));
    fastTanhBlock (x, n);

    constexpr float tb = 0.04995837f; // tanh (0.05)
    for (int i = 0; i < n; ++i)
        x[i] = x[i] * (1.0f - tb * tb) / (1.0f + x[i] * tb);
}

/** Saturates at +-1. The cubic turns back beyond |x| = 3.9 (a hot input would come out with
    the opposite sign), so the input is held at +-3, where the output is already at full scale.
    A sample or a batch at a time. */
template <typename T>
inline T softClipCurve (T x) noexcept
{
    x = Lanes::clampedAsStd (x, -3.0f, 3.0f);
    return Lanes::clampedAsStd (x + 0.6f * x * Lanes::abs (x) - 0.2f * x * x * x, -1.0f, 1.0f);
}
} // namespace Waveshapers
