#pragma once

#include "dsp/shared/LaneWidth.h"

#include <cstddef>

/** Complex arithmetic on spectra kept as separate arrays of real and imaginary parts, so that it
    runs a batch of bins at a time in the lanes and instruction set of the calling build
    (LaneWidth.h).
    Lane-wise IEEE single precision: every bin gets exactly what the scalar expression gives. */
namespace SplitComplex
{
namespace detail
{
template <bool fromZero>
inline void multiplyAddTo (float* outRe, float* outIm, const float* accRe, const float* accIm, const float* aRe, const float* aIm, const float* bRe, const float* bIm, size_t n) noexcept
{
    Lanes::forEachBatchAtBuildWidth (static_cast<int> (n), [&]<typename T> (int k) {
        using Lanes::load;
        const auto ar = load<T> (aRe + k), ai = load<T> (aIm + k), br = load<T> (bRe + k), bi = load<T> (bIm + k);
        const auto cr = fromZero ? Lanes::splat<T> (0.0f) : load<T> (accRe + k);
        const auto ci = fromZero ? Lanes::splat<T> (0.0f) : load<T> (accIm + k);
        Lanes::store (outRe + k, (cr + ar * br) - ai * bi);
        Lanes::store (outIm + k, (ci + ar * bi) + ai * br);
    });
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
