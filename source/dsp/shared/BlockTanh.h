#pragma once

#include "LaneWidth.h"

#include <cmath>
#include <cstdint>

/** std::tanh over a block of floats, bit for bit the C library's value for every input.

    The C library's tanhf (glibc) is built without fused operations and takes 1 - 2 / (e + 2)
    or -e / (e + 2) around its single-precision expm1f of -+2|x|. The block form runs those same
    single-precision steps a batch at a time (LaneWidth.h), every branch of expm1f that |x| < 9
    reaches computed and the right one picked per lane; a batch holding a larger or non-finite
    input goes to std::tanh. Inline, so that a dispatched caller compiles it for its own
    instruction set. Audio thread or any; no state. */
namespace BlockTanh
{
namespace detail
{
using Lanes::bitsOf;
using Lanes::fromBits;
using Lanes::splat;

/** 0x1000000 >> shift in each lane, for shifts from 2 to 30. SSE2 shifts all lanes by one count,
    so four lanes take it as the float 2^(24 - shift) truncated, which is exactly that. */
template <int Width>
inline Lanes::Ints<Width> twoToThe24Over (Lanes::Ints<Width> shift) noexcept
{
    if constexpr (Width == 4)
        return __builtin_convertvector (fromBits ((151 - shift) << 23), Lanes::Ints<Width>);
    else
        return splat<Lanes::Ints<Width>> (0x1000000) >> shift;
}

/** expm1f's rational step on the reduced argument x: hxs = x x / 2 and the correction e0. */
template <int Width>
struct RationalStep
{
    Lanes::Floats<Width> hxs, e0;
};

template <int Width>
inline RationalStep<Width> rationalStep (Lanes::Floats<Width> x) noexcept
{
    using F = Lanes::Floats<Width>;
    constexpr float q1 = -3.3333335072e-02f, q2 = 1.5873016091e-03f, q3 = -7.9365076090e-05f, q4 = 4.0082177293e-06f,
                    q5 = -2.0109921195e-07f;

    const F halfX = 0.5f * x;
    const F hxs = x * halfX;
    const F r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    const F t3 = 3.0f - r1 * halfX;
    return { hxs, hxs * ((r1 - t3) / (6.0f - x * t3)) };
}

/** expm1f of lanes that need no reduction (k = 0): u itself below 2^-25. */
template <int Width>
inline Lanes::Floats<Width> unreduced (Lanes::Floats<Width> u, Lanes::Ints<Width> magnitude, const RationalStep<Width>& step) noexcept
{
    return magnitude < 0x33000000 ? u : u - (u * step.e0 - step.hxs);
}

/** expm1 of lanes with 2^-55 < |u| < 18, as the library's expm1f computes it. */
template <int Width>
inline Lanes::Floats<Width> expm1 (Lanes::Floats<Width> u) noexcept
{
    using F = Lanes::Floats<Width>;
    using I = Lanes::Ints<Width>;
    constexpr float ln2High = 6.9313812256e-01f, ln2Low = 9.0580006145e-06f, inverseLn2 = 1.4426950216e+00f;

    const I magnitude = bitsOf (u) & 0x7fffffff;
    const I negative = u < 0.0f;

    // Reduction u = k ln2 + r: none below ln2 / 2, k = +-1 below 1.5 ln2, else k rounded. A quiet
    // signal needs none in any lane, which takes the rational step alone.
    const I reduced = magnitude > 0x3eb17218;
    if (! Lanes::anyOf (reduced))
        return unreduced<Width> (u, magnitude, rationalStep<Width> (u));

    const I nearOne = magnitude < 0x3f851592;
    const I kRounded = __builtin_convertvector (inverseLn2 * u + (negative ? splat<F> (-0.5f) : splat<F> (0.5f)), I);
    const F t = __builtin_convertvector (kRounded, F);
    const F high = nearOne ? (negative ? u + ln2High : u - ln2High) : u - t * ln2High;
    const F low = nearOne ? (negative ? splat<F> (-ln2Low) : splat<F> (ln2Low)) : t * ln2Low;
    const I k = reduced ? (nearOne ? (negative ? splat<I> (-1) : splat<I> (1)) : kRounded) : splat<I> (0);
    const F highLessLow = high - low;
    const F x = reduced ? highLessLow : u;
    const F c = reduced ? (high - highLessLow) - low : splat<F> (0.0f);

    const auto step = rationalStep<Width> (x);
    const F e = (x * (step.e0 - c) - c) - step.hxs;

    // 2^k (1 + r + ...) - 1 in the library's forms for k = -1, 1, k <= -2, k < 23 and k >= 23;
    // the exponent steps add k to the exponent field.
    const I exponentStep = k << 23;
    const F minusOne = 0.5f * (x - e) - 0.5f;
    const F plusOne = x < -0.25f ? -2.0f * (e - (x + 0.5f)) : 1.0f + 2.0f * (x - e);
    const F belowMinusOne = fromBits (bitsOf (1.0f - (e - x)) + exponentStep) - 1.0f;
    const I shift = k < 2 ? splat<I> (2) : (k > 30 ? splat<I> (30) : k);
    const F small = fromBits (bitsOf (fromBits (0x3f800000 - twoToThe24Over<Width> (shift)) - (e - x)) + exponentStep);
    const F large = fromBits (bitsOf ((x - (e + fromBits ((0x7f - shift) << 23))) + 1.0f) + exponentStep);

    F result = k < 23 ? small : large;
    result = k <= -2 ? belowMinusOne : result;
    result = k == 1 ? plusOne : result;
    result = k == -1 ? minusOne : result;
    return k == 0 ? unreduced<Width> (x, magnitude, step) : result;
}

/** tanh of lanes with |x| < 9. */
template <int Width>
inline Lanes::Floats<Width> tanh (Lanes::Floats<Width> x) noexcept
{
    using F = Lanes::Floats<Width>;
    using I = Lanes::Ints<Width>;
    const I bits = bitsOf (x);
    const I magnitude = bits & 0x7fffffff;
    const I atLeastOne = magnitude >= 0x3f800000;
    const F absolute = fromBits (magnitude);
    const F e = expm1<Width> (atLeastOne ? 2.0f * absolute : -2.0f * absolute);
    const F z = atLeastOne ? 1.0f - 2.0f / (e + 2.0f) : -e / (e + 2.0f);
    const F signedZ = fromBits (bitsOf (z) ^ (bits & static_cast<std::int32_t> (0x80000000u)));
    return magnitude < 0x24000000 ? x * (1.0f + x) : signedZ;
}

/** out[i] = std::tanh (in[i]) for i < n, Width samples at a time. */
template <int Width>
inline void compute (const float* in, float* out, int n) noexcept
{
    Lanes::forEachBatch<Width> (n, [&]<typename T> (int i) {
        if constexpr (Lanes::isBatch<T>)
        {
            const auto x = Lanes::load<T> (in + i);
            // |x| < 9 in every lane (NaN compares false).
            if (Lanes::allOf (Lanes::abs (x) < 9.0f))
            {
                Lanes::store (out + i, tanh<Width> (x));
                return;
            }
        }
        for (int k = 0; k < Lanes::widthOf<T>; ++k)
            out[i + k] = std::tanh (in[i + k]);
    });
}
} // namespace detail

/** out[i] = std::tanh (in[i]) for i < n; in and out may be the same array. */
inline void compute (const float* in, float* out, int n) noexcept
{
    Lanes::atBuildWidthFourOutOfLine ([=] (auto width) { detail::compute<width> (in, out, n); });
}
} // namespace BlockTanh
