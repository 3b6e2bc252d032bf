#pragma once

#include <cstring>

/** Four doubles handled as one value, for sums over float windows that need double precision
    (GCC vector extensions, as FloatBatch). Lane k of a running sum adds up the samples whose
    index is k modulo 4, in order, so a sum gives the same result in every build. */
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

/** x[0]^2 + ... + x[count - 1]^2 in four running sums side by side; one chain of dependent
    additions would take four times as long. */
inline double sumOfSquares (const float* x, int count) noexcept
{
    Doubles sums {};
    auto i = 0;
    for (; i + size <= count; i += size)
    {
        const auto v = load (x + i);
        sums += v * v;
    }
    for (auto lane = 0; i < count; ++i, ++lane)
        sums[lane] += (double) x[i] * x[i];
    return sum (sums);
}
} // namespace DoubleBatch
