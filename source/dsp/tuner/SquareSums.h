#pragma once

#include "dsp/shared/Lanes.h"

/** Sums of squared samples over a window, eight float sums side by side over blocks of 64
    samples, each block's added up in double: every term counts to about float precision, and a
    sum gives the same result in every build. */
namespace SquareSums
{
using Floats = Lanes::Floats<8>;

/** Adds up term (i, v) over the window, v holding x[i .. i + 7]; see above. */
template <typename Term>
double blockwise (const float* x, int count, Term&& term) noexcept
{
    constexpr int block = 64;
    auto total = 0.0;
    auto i = 0;
    for (; i + block <= count; i += block)
    {
        auto sums = Lanes::splat<Floats> (0.0f);
        for (int j = i; j < i + block; j += Lanes::widthOf<Floats>)
            sums += term (j, Lanes::load<Floats> (x + j));
        for (int lane = 0; lane < Lanes::widthOf<Floats>; ++lane)
            total += sums[lane];
    }
    for (; i < count; ++i)
        total += term (i, Lanes::splat<Floats> (x[i]))[0];
    return total;
}

/** x[0]^2 + ... + x[count - 1]^2. */
inline double plain (const float* x, int count) noexcept
{
    return blockwise (x, count, [] (int, Floats v) { return v * v; });
}

/** The sum over i < count of (first + step * i) x[i]^2; the weights are whole numbers below
    2^24, exact in float. */
inline double weighted (const float* x, int count, float first, float step) noexcept
{
    const auto lanes = Lanes::toFloats (Lanes::ramp<8>()) * step;
    return blockwise (x, count, [=] (int i, Floats v) { return (Lanes::splat<Floats> (first + step * (float) i) + lanes) * v * v; });
}
} // namespace SquareSums
