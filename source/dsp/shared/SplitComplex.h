#pragma once

#include "dsp/shared/FloatBatch.h"

#include <cstddef>

/** Complex arithmetic on spectra kept as separate arrays of real and imaginary parts, so that it
    runs eight bins at a time in whatever instruction set the calling build has (FloatBatch).
    Lane-wise IEEE single precision: every bin gets exactly what the scalar expression gives. */
namespace SplitComplex
{
/** acc += a x b over n bins, in the order (accRe + aRe bRe) - aIm bIm and
    (accIm + aRe bIm) + aIm bRe. */
inline void multiplyAdd (float* accRe, float* accIm, const float* aRe, const float* aIm, const float* bRe, const float* bIm, size_t n) noexcept
{
    using namespace FloatBatch;
    size_t k = 0;

    for (; k + size <= n; k += size)
    {
        const auto ar = load (aRe + k), ai = load (aIm + k), br = load (bRe + k), bi = load (bIm + k);
        store (accRe + k, (load (accRe + k) + ar * br) - ai * bi);
        store (accIm + k, (load (accIm + k) + ar * bi) + ai * br);
    }

    for (; k < n; ++k)
    {
        accRe[k] = (accRe[k] + aRe[k] * bRe[k]) - aIm[k] * bIm[k];
        accIm[k] = (accIm[k] + aRe[k] * bIm[k]) + aIm[k] * bRe[k];
    }
}
} // namespace SplitComplex
