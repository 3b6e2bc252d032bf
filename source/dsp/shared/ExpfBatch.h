#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include "Avx2Quad.h"
#include "Sse2Quad.h"

#include <cstdint>
#include <limits>

/** The C library's expf, four lanes at a time, bit for bit as the build of it that runs gives
    it: over Avx2Quad as its FMA build, over Sse2Quad as its baseline build (which one runs:
    CpuDispatch::libraryMaths()).

    The same steps in double precision: x 32 / ln 2 is split into an integer k and a remainder r
    by adding and subtracting 1.5 x 2^52, 2^(k / 32) is a table entry for k mod 32 with k / 32
    added to its exponent, and 2^(r / 32) a cubic in r; the FMA build fuses the multiply-adds.
    Audio thread or any; no state. */
namespace ExpfBatch
{
/** The bits of 2^(i / 32), less i << 47 (k / 32 is added back to the exponent field). */
alignas (32) inline constexpr std::uint64_t twoToTheIOver32[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};

/** 2^(k / 32) for the integers k in the low bits of each lane (the library's scale step). */
template <class Quad>
[[gnu::always_inline]] inline typename Quad::Doubles twoToTheKOver32 (typename Quad::Longs k) noexcept
{
    return (typename Quad::Doubles) (Quad::lookUp (twoToTheIOver32, k & 31) + (k << 47));
}

/** std::exp of four floats from 0 up, +inf and NaN included. */
template <class Quad>
[[gnu::always_inline]] inline Lanes::Floats<4> exp (Lanes::Floats<4> x) noexcept
{
    const auto thirtyTwoOverLn2 = Quad::splat (0x1.71547652b82fep+5);
    const auto shift = Quad::splat (0x1.8p+52);

    const auto xd = Quad::fromFloats (x);
    const auto shifted = Quad::mulAdd (thirtyTwoOverLn2, xd, shift); // k in the low bits
    const auto r = Quad::mulSub (thirtyTwoOverLn2, xd, shifted - shift);
    const auto scale = twoToTheKOver32<Quad> ((typename Quad::Longs) shifted);

    // 2^(r / 32) ~ 1 + c1 r + c2 r^2 + c3 r^3
    const auto c3r_c2 = Quad::mulAdd (Quad::splat (0x1.c6af84b912394p-20), r, Quad::splat (0x1.ebfce50fac4f3p-13));
    const auto c1r_1 = Quad::mulAdd (Quad::splat (0x1.62e42ff0c52d6p-6), r, Quad::splat (1.0));
    const auto poly = Quad::mulAdd (c3r_c2, r * r, c1r_1);
    const auto y = Quad::toFloats (poly * scale);

    // Beyond the largest float's logarithm the library returns +inf.
    return Lanes::select (x > 0x1.62e42ep6f, Lanes::splat<Lanes::Floats<4>> (std::numeric_limits<float>::infinity()), y);
}
} // namespace ExpfBatch
#endif
