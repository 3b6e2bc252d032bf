#pragma once

#include "dsp/shared/FloatBatch.h"

#include <cstring>

/** Four doubles handled as one value, for sums over float windows that need double precision
    (GCC vector extensions, as FloatBatch): lane by lane, so a sum gives the same result in
    every build. */
#pragma GCC diagnostic ignored "-Wpsabi"

namespace DoubleBatch
{
inline constexpr int size = 4;

using Doubles = double __attribute__ ((vector_size (size * sizeof (double))));

/** Four floats from source, widened. */
inline Doubles load (const float* source) noexcept
{
    using Floats = float __attribute__ ((vector_size (size * sizeof (float))));
    Floats v;
    std::memcpy (&v, source, sizeof (v));
    return __builtin_convertvector (v, Doubles);
}

/** (lane 0 + lane 1) + (lane 2 + lane 3). */
inline double sum (Doubles v) noexcept
{
    return (v[0] + v[1]) + (v[2] + v[3]);
}

/** x[0]^2 + ... + x[count - 1]^2: eight float sums side by side over blocks of 64 samples, each
    block's added up in double, so every term counts to about float precision. */
inline double sumOfSquares (const float* x, int count) noexcept
{
    constexpr int block = 64;
    auto total = 0.0;
    auto i = 0;
    for (; i + block <= count; i += block)
    {
        auto sums = FloatBatch::splat (0.0f);
        for (int j = i; j < i + block; j += FloatBatch::size)
        {
            const auto v = FloatBatch::load (x + j);
            sums += v * v;
        }
        for (int lane = 0; lane < FloatBatch::size; ++lane)
            total += sums[lane];
    }
    for (; i < count; ++i)
        total += (double) x[i] * x[i];
    return total;
}
} // namespace DoubleBatch
