#pragma once

#include "FloatBatch.h"

#include <cmath>
#include <cstdint>
#include <cstring>

/** std::tanh over a block of floats, bit for bit the C library's value for every input.

    The C library's tanhf (glibc) is built without fused operations and takes 1 - 2 / (e + 2)
    or -e / (e + 2) around its single-precision expm1f of -+2|x|. The block form runs those same
    single-precision steps eight samples at a time, every branch of expm1f that |x| < 9 reaches
    computed and the right one picked per lane; a batch holding a larger or non-finite input goes
    to std::tanh. Inline, so that a dispatched caller compiles it for its own instruction set.
    Audio thread or any; no state. */
namespace BlockTanh
{
namespace detail
{
using FloatBatch::Floats;
using FloatBatch::Ints;
using FloatBatch::splat;

inline Ints bitsOf (Floats v) noexcept
{
    Ints bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

inline Floats fromBits (Ints bits) noexcept
{
    Floats v;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

/** expm1 of lanes with 2^-55 < |u| < 18, as the library's expm1f computes it. */
inline Floats expm1 (Floats u) noexcept
{
    constexpr float ln2High = 6.9313812256e-01f, ln2Low = 9.0580006145e-06f, inverseLn2 = 1.4426950216e+00f;
    constexpr float q1 = -3.3333335072e-02f, q2 = 1.5873016091e-03f, q3 = -7.9365076090e-05f, q4 = 4.0082177293e-06f,
                    q5 = -2.0109921195e-07f;

    const Ints magnitude = bitsOf (u) & 0x7fffffff;
    const Ints negative = u < 0.0f;

    // Reduction u = k ln2 + r: none below ln2 / 2, k = +-1 below 1.5 ln2, else k rounded.
    const Ints reduced = magnitude > 0x3eb17218;
    const Ints nearOne = magnitude < 0x3f851592;
    const Ints kRounded = __builtin_convertvector (inverseLn2 * u + (negative ? splat (-0.5f) : splat (0.5f)), Ints);
    const Floats t = __builtin_convertvector (kRounded, Floats);
    const Floats high = nearOne ? (negative ? u + ln2High : u - ln2High) : u - t * ln2High;
    const Floats low = nearOne ? (negative ? splat (-ln2Low) : splat (ln2Low)) : t * ln2Low;
    const Ints k = reduced ? (nearOne ? (negative ? splat (-1) : splat (1)) : kRounded) : splat (0);
    const Floats highLessLow = high - low;
    const Floats x = reduced ? highLessLow : u;
    const Floats c = reduced ? (high - highLessLow) - low : splat (0.0f);

    const Floats halfX = 0.5f * x;
    const Floats hxs = x * halfX;
    const Floats r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    const Floats t3 = 3.0f - r1 * halfX;
    const Floats e0 = hxs * ((r1 - t3) / (6.0f - x * t3));
    const Floats unreducedResult = x - (x * e0 - hxs);
    const Floats e = (x * (e0 - c) - c) - hxs;

    // 2^k (1 + r + ...) - 1 in the library's forms for k = -1, 1, k <= -2, k < 23 and k >= 23;
    // the exponent steps add k to the exponent field.
    const Ints exponentStep = k << 23;
    const Floats minusOne = 0.5f * (x - e) - 0.5f;
    const Floats plusOne = x < -0.25f ? -2.0f * (e - (x + 0.5f)) : 1.0f + 2.0f * (x - e);
    const Floats belowMinusOne = fromBits (bitsOf (1.0f - (e - x)) + exponentStep) - 1.0f;
    const Ints shift = k < 2 ? splat (2) : (k > 30 ? splat (30) : k);
    const Floats small = fromBits (bitsOf (fromBits (0x3f800000 - (splat (0x1000000) >> shift)) - (e - x)) + exponentStep);
    const Floats large = fromBits (bitsOf ((x - (e + fromBits ((0x7f - shift) << 23))) + 1.0f) + exponentStep);

    Floats result = k < 23 ? small : large;
    result = k <= -2 ? belowMinusOne : result;
    result = k == 1 ? plusOne : result;
    result = k == -1 ? minusOne : result;
    result = k == 0 ? unreducedResult : result;
    return magnitude < 0x33000000 ? u : result;
}

/** tanh of lanes with |x| < 9. */
inline Floats tanh (Floats x) noexcept
{
    const Ints bits = bitsOf (x);
    const Ints magnitude = bits & 0x7fffffff;
    const Ints atLeastOne = magnitude >= 0x3f800000;
    const Floats absolute = fromBits (magnitude);
    const Floats e = expm1 (atLeastOne ? 2.0f * absolute : -2.0f * absolute);
    const Floats z = atLeastOne ? 1.0f - 2.0f / (e + 2.0f) : -e / (e + 2.0f);
    const Floats signedZ = fromBits (bitsOf (z) ^ (bits & static_cast<std::int32_t> (0x80000000u)));
    return magnitude < 0x24000000 ? x * (1.0f + x) : signedZ;
}
} // namespace detail

/** out[i] = std::tanh (in[i]) for i < n; in and out may be the same array. */
inline void compute (const float* in, float* out, int n) noexcept
{
    using namespace detail;
    int i = 0;

    for (; i + FloatBatch::size <= n; i += FloatBatch::size)
    {
        const auto x = FloatBatch::load (in + i);
        // |x| < 9 in every lane (NaN compares false).
        const auto inRange = fromBits (bitsOf (x) & 0x7fffffff) < 9.0f;
        auto all = true;
        for (int k = 0; k < FloatBatch::size; ++k)
            all = all && inRange[k] != 0;

        if (all)
            FloatBatch::store (out + i, detail::tanh (x));
        else
            for (int k = 0; k < FloatBatch::size; ++k)
                out[i + k] = std::tanh (in[i + k]);
    }

    for (; i < n; ++i)
        out[i] = std::tanh (in[i]);
}
} // namespace BlockTanh
