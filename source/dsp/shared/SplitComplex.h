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

/** Splits n interleaved complex values (re, im, re, im ...) into their real and imaginary
    parts. */
inline void split (const float* interleaved, float* re, float* im, size_t n) noexcept
{
    Lanes::forEachBatchAtBuildWidth (static_cast<int> (n), [&]<typename T> (int k) {
        if constexpr (Lanes::isBatch<T>)
        {
            const auto low = Lanes::load<T> (interleaved + 2 * k), high = Lanes::load<T> (interleaved + 2 * k + Lanes::widthOf<T>);

            if constexpr (Lanes::widthOf<T> == 4)
            {
                Lanes::store (re + k, __builtin_shufflevector (low, high, 0, 2, 4, 6));
                Lanes::store (im + k, __builtin_shufflevector (low, high, 1, 3, 5, 7));
            }
            else
            {
                Lanes::store (re + k, __builtin_shufflevector (low, high, 0, 2, 4, 6, 8, 10, 12, 14));
                Lanes::store (im + k, __builtin_shufflevector (low, high, 1, 3, 5, 7, 9, 11, 13, 15));
            }
        }
        else
        {
            re[k] = interleaved[2 * k];
            im[k] = interleaved[2 * k + 1];
        }
    });
}

/** The reverse of split: n complex values interleaved from their parts. */
inline void interleave (const float* re, const float* im, float* interleaved, size_t n) noexcept
{
    Lanes::forEachBatchAtBuildWidth (static_cast<int> (n), [&]<typename T> (int k) {
        if constexpr (Lanes::isBatch<T>)
        {
            const auto r = Lanes::load<T> (re + k), i = Lanes::load<T> (im + k);

            if constexpr (Lanes::widthOf<T> == 4)
            {
                Lanes::store (interleaved + 2 * k, __builtin_shufflevector (r, i, 0, 4, 1, 5));
                Lanes::store (interleaved + 2 * k + 4, __builtin_shufflevector (r, i, 2, 6, 3, 7));
            }
            else
            {
                Lanes::store (interleaved + 2 * k, __builtin_shufflevector (r, i, 0, 8, 1, 9, 2, 10, 3, 11));
                Lanes::store (interleaved + 2 * k + 8, __builtin_shufflevector (r, i, 4, 12, 5, 13, 6, 14, 7, 15));
            }
        }
        else
        {
            interleaved[2 * k] = re[k];
            interleaved[2 * k + 1] = im[k];
        }
    });
}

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
