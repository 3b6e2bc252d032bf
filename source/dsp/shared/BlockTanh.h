#pragma once

#include "CpuDispatch.h"
#include "FloatBatch.h"

#include <cmath>
#include <cstdint>
#include <cstring>

/** std::tanh over a block of floats, bit for bit the C library's value for every input.

    The C library's tanhf (glibc) is built without fused operations and takes 1 - 2 / (e + 2)
    or -e / (e + 2) around its single-precision expm1f of -+2|x|. The block form runs those same
    single-precision steps a batch at a time (eight samples, four in the baseline build of a
    dispatched caller, whose registers hold four lanes), every branch of expm1f that |x| < 9 reaches computed and the
    right one picked per lane; a batch holding a larger or non-finite input goes to std::tanh. Inline, so that a dispatched caller compiles it for its own instruction set.
    Audio thread or any; no state. */
namespace BlockTanh
{
namespace detail
{
template <int Width>
using Floats = FloatBatch::FloatsOf<Width>;
template <int Width>
using Ints = FloatBatch::IntsOf<Width>;
using FloatBatch::splat;

template <int Width>
inline Ints<Width> bitsOf (Floats<Width> v) noexcept
{
    Ints<Width> bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

template <int Width>
inline Floats<Width> fromBits (Ints<Width> bits) noexcept
{
    Floats<Width> v;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

/** expm1 of lanes with 2^-55 < |u| < 18, as the library's expm1f computes it. */
template <int Width>
inline Floats<Width> expm1 (Floats<Width> u) noexcept
{
    constexpr float ln2High = 6.9313812256e-01f, ln2Low = 9.0580006145e-06f, inverseLn2 = 1.4426950216e+00f;
    constexpr float q1 = -3.3333335072e-02f, q2 = 1.5873016091e-03f, q3 = -7.9365076090e-05f, q4 = 4.0082177293e-06f,
                    q5 = -2.0109921195e-07f;

    const Ints<Width> magnitude = bitsOf<Width> (u) & 0x7fffffff;
    const Ints<Width> negative = u < 0.0f;

    // Reduction u = k ln2 + r: none below ln2 / 2, k = +-1 below 1.5 ln2, else k rounded.
    const Ints<Width> reduced = magnitude > 0x3eb17218;
    const Ints<Width> nearOne = magnitude < 0x3f851592;
    const Ints<Width> kRounded = __builtin_convertvector (inverseLn2 * u + (negative ? splat<Width> (-0.5f) : splat<Width> (0.5f)), Ints<Width>);
    const Floats<Width> t = __builtin_convertvector (kRounded, Floats<Width>);
    const Floats<Width> high = nearOne ? (negative ? u + ln2High : u - ln2High) : u - t * ln2High;
    const Floats<Width> low = nearOne ? (negative ? splat<Width> (-ln2Low) : splat<Width> (ln2Low)) : t * ln2Low;
    const Ints<Width> k = reduced ? (nearOne ? (negative ? splat<Width> (-1) : splat<Width> (1)) : kRounded) : splat<Width> (0);
    const Floats<Width> highLessLow = high - low;
    const Floats<Width> x = reduced ? highLessLow : u;
    const Floats<Width> c = reduced ? (high - highLessLow) - low : splat<Width> (0.0f);

    const Floats<Width> halfX = 0.5f * x;
    const Floats<Width> hxs = x * halfX;
    const Floats<Width> r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    const Floats<Width> t3 = 3.0f - r1 * halfX;
    const Floats<Width> e0 = hxs * ((r1 - t3) / (6.0f - x * t3));
    const Floats<Width> unreducedResult = x - (x * e0 - hxs);
    const Floats<Width> e = (x * (e0 - c) - c) - hxs;

    // 2^k (1 + r + ...) - 1 in the library's forms for k = -1, 1, k <= -2, k < 23 and k >= 23;
    // the exponent steps add k to the exponent field.
    const Ints<Width> exponentStep = k << 23;
    const Floats<Width> minusOne = 0.5f * (x - e) - 0.5f;
    const Floats<Width> plusOne = x < -0.25f ? -2.0f * (e - (x + 0.5f)) : 1.0f + 2.0f * (x - e);
    const Floats<Width> belowMinusOne = fromBits<Width> (bitsOf<Width> (1.0f - (e - x)) + exponentStep) - 1.0f;
    const Ints<Width> shift = k < 2 ? splat<Width> (2) : (k > 30 ? splat<Width> (30) : k);
    const Floats<Width> small = fromBits<Width> (bitsOf<Width> (fromBits<Width> (0x3f800000 - (splat<Width> (0x1000000) >> shift)) - (e - x)) + exponentStep);
    const Floats<Width> large = fromBits<Width> (bitsOf<Width> ((x - (e + fromBits<Width> ((0x7f - shift) << 23))) + 1.0f) + exponentStep);

    Floats<Width> result = k < 23 ? small : large;
    result = k <= -2 ? belowMinusOne : result;
    result = k == 1 ? plusOne : result;
    result = k == -1 ? minusOne : result;
    result = k == 0 ? unreducedResult : result;
    return magnitude < 0x33000000 ? u : result;
}

/** tanh of lanes with |x| < 9. */
template <int Width>
inline Floats<Width> tanh (Floats<Width> x) noexcept
{
    const Ints<Width> bits = bitsOf<Width> (x);
    const Ints<Width> magnitude = bits & 0x7fffffff;
    const Ints<Width> atLeastOne = magnitude >= 0x3f800000;
    const Floats<Width> absolute = fromBits<Width> (magnitude);
    const Floats<Width> e = expm1<Width> (atLeastOne ? 2.0f * absolute : -2.0f * absolute);
    const Floats<Width> z = atLeastOne ? 1.0f - 2.0f / (e + 2.0f) : -e / (e + 2.0f);
    const Floats<Width> signedZ = fromBits<Width> (bitsOf<Width> (z) ^ (bits & static_cast<std::int32_t> (0x80000000u)));
    return magnitude < 0x24000000 ? x * (1.0f + x) : signedZ;
}

/** The whole batches of in through tanh into out; the samples done. */
template <int Width>
inline int computeBatches (const float* in, float* out, int n) noexcept
{
    int i = 0;
    for (; i + Width <= n; i += Width)
    {
        const auto x = FloatBatch::load<Width> (in + i);
        // |x| < 9 in every lane (NaN compares false).
        const auto inRange = fromBits<Width> (bitsOf<Width> (x) & 0x7fffffff) < 9.0f;
        auto all = true;
        for (int k = 0; k < Width; ++k)
            all = all && inRange[k] != 0;

        if (all)
            FloatBatch::store (out + i, tanh<Width> (x));
        else
            for (int k = 0; k < Width; ++k)
                out[i + k] = std::tanh (in[i + k]);
    }
    return i;
}

/** The four-wide batches compiled once, for the baseline, and called: inlined into the
    x86-64-v3 builds of callers as well, they slowed those down. */
[[gnu::noinline]] inline int computeFourWide (const float* in, float* out, int n) noexcept
{
    return computeBatches<4> (in, out, n);
}
} // namespace detail

/** out[i] = std::tanh (in[i]) for i < n; in and out may be the same array. */
inline void compute (const float* in, float* out, int n) noexcept
{
    const auto batched = CpuDispatch::runsX86_64_v3Builds() ? detail::computeBatches<8> (in, out, n) : detail::computeFourWide (in, out, n);

    for (int i = batched; i < n; ++i)
        out[i] = std::tanh (in[i]);
}
} // namespace BlockTanh
