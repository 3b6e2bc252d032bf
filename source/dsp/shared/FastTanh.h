#pragma once

#include "ExpfBatch.h"

#include <cmath>

// GCC notes that vectors pass differently without AVX. The vector instantiations below are
// always inlined into AVX2 functions, so no call depends on how; the note is off for every file
// that includes this one, where the instantiations are.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace FastTanhTerms
{
/** The odd Taylor series of tanh up to a^19, for 0 <= a < 0.5; the first term left out is below
    1e-10 at a = 0.5. Real is double or a vector of doubles: the same operations in each lane.
    Always inlined, so a vector is never passed to a build without its registers. */
template <typename Real>
[[gnu::always_inline]] inline Real taylor (Real a) noexcept
{
    const auto a2 = a * a;
    auto p = a2 * (-443861162.0 / 1856156927625.0) + 6404582.0 / 10854718875.0;
    p = p * a2 - 929569.0 / 638512875.0;
    p = p * a2 + 21844.0 / 6081075.0;
    p = p * a2 - 1382.0 / 155925.0;
    p = p * a2 + 62.0 / 2835.0;
    p = p * a2 - 17.0 / 315.0;
    p = p * a2 + 2.0 / 15.0;
    p = p * a2 - 1.0 / 3.0;
    return a + a * a2 * p;
}

/** tanh |x| from e = e^2|x|. */
template <typename Real>
[[gnu::always_inline]] inline Real fromExponential (Real e) noexcept
{
    return 1.0 - 2.0 / (e + 1.0);
}
} // namespace FastTanhTerms

/** tanh of one float sample at less than half the C library's cost, within one ulp of the
    rounded value (the library's tanhf is up to two away): an odd Taylor polynomial below
    |x| = 0.5 and 1 - 2 / (e^2|x| + 1) above, evaluated in double around a float exponential.
    Exactly 0 at 0, odd, +-1 for infinite input and NaN for NaN. */
inline float fastTanh (float x) noexcept
{
    const auto a = std::abs (static_cast<double> (x));
    const auto t = a < 0.5 ? FastTanhTerms::taylor (a)
                           : FastTanhTerms::fromExponential (static_cast<double> (std::exp (2.0f * std::abs (x))));
    return std::copysign (static_cast<float> (t), x);
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace FastTanhTerms
{
__attribute__ ((target ("avx2,fma"))) inline __m128 taylor (__m128 a) noexcept
{
    return _mm256_cvtpd_ps (taylor (_mm256_cvtps_pd (a)));
}

__attribute__ ((target ("avx2,fma"))) inline __m128 fromExponentialOf (__m128 twiceA) noexcept
{
    return _mm256_cvtpd_ps (fromExponential (_mm256_cvtps_pd (ExpfBatch::exp (twiceA))));
}
} // namespace FastTanhTerms

/** fastTanh of eight samples, bit for bit; only where ExpfBatch::matchesLibrary(). Each branch
    runs only if a lane needs it. */
__attribute__ ((target ("avx2,fma"))) inline __m256 fastTanhBatch (__m256 x) noexcept
{
    using namespace FastTanhTerms;
    const auto signBit = _mm256_set1_ps (-0.0f);
    const auto a = _mm256_andnot_ps (signBit, x);
    const auto small = _mm256_cmp_ps (a, _mm256_set1_ps (0.5f), _CMP_LT_OQ);
    const auto smallLanes = _mm256_movemask_ps (small);
    auto t = _mm256_setzero_ps();

    if (smallLanes != 0xff)
    {
        const auto twiceA = _mm256_mul_ps (_mm256_set1_ps (2.0f), a);
        t = _mm256_set_m128 (fromExponentialOf (_mm256_extractf128_ps (twiceA, 1)), fromExponentialOf (_mm256_castps256_ps128 (twiceA)));
    }

    if (smallLanes != 0)
        t = _mm256_blendv_ps (t, _mm256_set_m128 (taylor (_mm256_extractf128_ps (a, 1)), taylor (_mm256_castps256_ps128 (a))), small);

    return _mm256_or_ps (_mm256_andnot_ps (signBit, t), _mm256_and_ps (signBit, x));
}

/** fastTanh over the whole batches of eight in x; returns the number of samples done. */
__attribute__ ((target ("avx2,fma"))) inline int fastTanhBatches (float* x, int n) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (x + i, fastTanhBatch (_mm256_loadu_ps (x + i)));
    return i;
}
#endif

/** x[i] = fastTanh (x[i]) for n samples: eight at a time where the C library's expf is the one
    ExpfBatch copies, one by one elsewhere. */
inline void fastTanhBlock (float* x, int n) noexcept
{
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (ExpfBatch::matchesLibrary())
        i = fastTanhBatches (x, n);
#endif
    for (; i < n; ++i)
        x[i] = fastTanh (x[i]);
}
