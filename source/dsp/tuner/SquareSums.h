#pragma once

#include "dsp/shared/LaneWidth.h"

/** Sums of squared samples over a window, eight float sums side by side over blocks of 64
    samples, each block's added up in double: every term counts to about float precision, and a
    sum gives the same result in every build. */
namespace SquareSums
{
/** Eight float sums side by side, sum k taking the terms of the samples j with j % 8 == k, kept
    as batches of Width (one in the x86-64-v3 build, two in the baseline one) and added up in
    lane order: the same result at either width. */
template <int Width>
struct EightSums
{
    static constexpr int count = 8;
    Lanes::Floats<Width> parts[count / Width] {};

    /** The terms of samples j .. j + 7: term (at) gives those of at .. at + Width - 1. */
    template <typename Term>
    void add (int j, Term&& term) noexcept
    {
        for (int b = 0; b < count / Width; ++b)
            parts[b] += term (j + b * Width);
    }

    double total() const noexcept
    {
        auto sum = 0.0;
        for (const auto& part : parts)
            for (int lane = 0; lane < Width; ++lane)
                sum += part[lane];
        return sum;
    }
};

/** Adds up term (i, v) over the window, v holding x[i .. i + Width - 1]; see above. */
template <int Width, typename Term>
double blockwise (const float* x, int count, Term& term) noexcept
{
    using Floats = Lanes::Floats<Width>;
    constexpr int block = 64;
    auto total = 0.0;
    auto i = 0;
    for (; i + block <= count; i += block)
    {
        EightSums<Width> sums;
        for (int j = i; j < i + block; j += sums.count)
            sums.add (j, [&] (int at) { return term (at, Lanes::load<Floats> (x + at)); });
        total += sums.total();
    }
    for (; i < count; ++i)
        total += term (i, Lanes::splat<Floats> (x[i]))[0];
    return total;
}

/** blockwise in the lanes of the build that runs. */
template <typename Term>
double blockwise (const float* x, int count, Term&& term) noexcept
{
    return Lanes::atBuildWidth ([&] (auto width) { return blockwise<width> (x, count, term); });
}

/** x[0]^2 + ... + x[count - 1]^2. */
inline double plain (const float* x, int count) noexcept
{
    return blockwise (x, count, [] (int, auto v) { return v * v; });
}

/** The sum over i < count of (first + step * i) x[i]^2; the weights are whole numbers below
    2^24, exact in float. */
inline double weighted (const float* x, int count, float first, float step) noexcept
{
    return blockwise (x, count, [=] (int i, auto v) {
        using Floats = decltype (v);
        const auto lanes = Lanes::toFloats (Lanes::ramp<Lanes::widthOf<Floats>>()) * step;
        return (Lanes::splat<Floats> (first + step * (float) i) + lanes) * v * v;
    });
}
} // namespace SquareSums
