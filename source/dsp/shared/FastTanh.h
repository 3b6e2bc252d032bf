#pragma once

#include "CpuDispatch.h"
#include "ExpfBatch.h"

#include <cmath>

// GCC notes that vectors pass differently without AVX. The vector instantiations below are
// always inlined into their callers, so no call depends on how; the note is off for every file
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
/** The Taylor branch of four lanes, in double through the given build's quads. */
template <class Quad>
[[gnu::always_inline]] inline __m128 taylorOf (__m128 a) noexcept
{
    return Quad::toFloats (taylor (Quad::fromFloats (a)));
}

/** The exponential branch of four lanes, with ExpfBatch in the build of the C library's expf
    that runs (Avx2Quad or Sse2Quad). */
template <class Quad>
[[gnu::always_inline]] inline __m128 fromExponentialOf (__m128 twiceA) noexcept
{
    return Quad::toFloats (fromExponential (Quad::fromFloats (ExpfBatch::exp<Quad> (twiceA))));
}
} // namespace FastTanhTerms

/** fastTanh of eight samples, bit for bit, where the C library runs its FMA builds. Each branch
    runs only if a lane needs it. */
__attribute__ ((target ("avx2,fma"))) inline __m256 fastTanhEight (__m256 x) noexcept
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
        t = _mm256_set_m128 (fromExponentialOf<Avx2Quad> (_mm256_extractf128_ps (twiceA, 1)), fromExponentialOf<Avx2Quad> (_mm256_castps256_ps128 (twiceA)));
    }

    if (smallLanes != 0)
        t = _mm256_blendv_ps (t, _mm256_set_m128 (taylorOf<Avx2Quad> (_mm256_extractf128_ps (a, 1)), taylorOf<Avx2Quad> (_mm256_castps256_ps128 (a))), small);

    return _mm256_or_ps (_mm256_andnot_ps (signBit, t), _mm256_and_ps (signBit, x));
}

/** fastTanh of four samples, bit for bit, where the C library runs its baseline builds (the
    eight-wide form's compares would go lane by lane there). */
inline __m128 fastTanhFour (__m128 x) noexcept
{
    using namespace FastTanhTerms;
    const auto signBit = _mm_set1_ps (-0.0f);
    const auto a = _mm_andnot_ps (signBit, x);
    const auto small = _mm_cmplt_ps (a, _mm_set1_ps (0.5f));
    const auto smallLanes = _mm_movemask_ps (small);
    auto t = _mm_setzero_ps();

    if (smallLanes != 0xf)
        t = fromExponentialOf<Sse2Quad> (_mm_mul_ps (_mm_set1_ps (2.0f), a));

    if (smallLanes != 0)
        t = Sse2Quad::blend (t, taylorOf<Sse2Quad> (a), small);

    return _mm_or_ps (_mm_andnot_ps (signBit, t), _mm_and_ps (signBit, x));
}

/** fastTanh over the whole batches of eight in x; returns the number of samples done. */
__attribute__ ((target ("avx2,fma"))) inline int fastTanhBatchesFma (float* x, int n) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (x + i, fastTanhEight (_mm256_loadu_ps (x + i)));
    return i;
}

/** fastTanh over the whole batches of four in x; returns the number of samples done. */
inline int fastTanhBatchesBaseline (float* x, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, fastTanhFour (_mm_loadu_ps (x + i)));
    return i;
}
#endif

/** x[i] = fastTanh (x[i]) for n samples: in batches where the C library's expf is one of the
    builds ExpfBatch copies, one by one elsewhere. */
inline void fastTanhBlock (float* x, int n) noexcept
{
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    switch (CpuDispatch::libraryMaths())
    {
        case CpuDispatch::LibraryMaths::fma:
            i = fastTanhBatchesFma (x, n);
            break;
        case CpuDispatch::LibraryMaths::baseline:
            i = fastTanhBatchesBaseline (x, n);
            break;
        case CpuDispatch::LibraryMaths::other:
            break;
    }
#endif
    for (; i < n; ++i)
        x[i] = fastTanh (x[i]);
}
