#pragma once

#include "dsp/shared/FloatBatch.h"

#include <cstddef>

/** Complex arithmetic on spectra kept as separate arrays of real and imaginary parts, so that it
    runs eight bins at a time in whatever instruction set the calling build has (FloatBatch).
    Lane-wise IEEE single precision: every bin gets exactly what the scalar expression gives. */
namespace SplitComplex
{
namespace detail
{
template <bool fromZero>
inline void multiplyAddTo (float* outRe, float* outIm, const float* accRe, const float* accIm, const float* aRe, const float* aIm, const float* bRe, const float* bIm, size_t n) noexcept
{
    using namespace FloatBatch;
    size_t k = 0;

    for (; k + size <= n; k += size)
    {
        const auto ar = load (aRe + k), ai = load (aIm + k), br = load (bRe + k), bi = load (bIm + k);
        const auto cr = fromZero ? splat (0.0f) : load (accRe + k);
        const auto ci = fromZero ? splat (0.0f) : load (accIm + k);
        store (outRe + k, (cr + ar * br) - ai * bi);
        store (outIm + k, (ci + ar * bi) + ai * br);
    }

    for (; k < n; ++k)
    {
        const auto cr = fromZero ? 0.0f : accRe[k];
        const auto ci = fromZero ? 0.0f : accIm[k];
        outRe[k] = (cr + aRe[k] * bRe[k]) - aIm[k] * bIm[k];
        outIm[k] = (ci + aRe[k] * bIm[k]) + aIm[k] * bRe[k];
    }
}
} // namespace detail

/** out = acc + a x b over n bins, in the order (accRe + aRe bRe) - aIm bIm and
    (accIm + aRe bIm) + aIm bRe. out may be acc. */
inline void multiplyAdd (float* outRe, float* outIm, const float* accRe, const float* accIm, const float* aRe, const float* aIm, const float* bRe, const float* bIm, size_t n) noexcept
{
    detail::multiplyAddTo<false> (outRe, outIm, accRe, accIm, aRe, aIm, bRe, bIm, n);
}

/** out = a x b with the sums multiplyAdd makes onto zeros (so a product of -0 comes out as +0). */
inline void multiply (float* outRe, float* outIm, const float* aRe, const float* aIm, const float* bRe, const float* bIm, size_t n) noexcept
{
    detail::multiplyAddTo<true> (outRe, outIm, nullptr, nullptr, aRe, aIm, bRe, bIm, n);
}
} // namespace SplitComplex
