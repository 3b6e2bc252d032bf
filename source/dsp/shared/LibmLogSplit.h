#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include "Avx2Quad.h"
#include "Sse2Quad.h"

#include <emmintrin.h>

#include <cstdint>

/** The split the C library's logarithms (logf, and log2 inside powf) make of a positive normal
    float: x = 2^k z with z around 1, in one of 16 intervals, each with a centre c whose 1/c both
    share. r = z / c - 1 is the remainder their polynomials take. Templates over Avx2Quad or
    Sse2Quad, as the kernels that use them. */
namespace LibmLogSplit
{
alignas (32) inline constexpr std::uint64_t inverseC[16] = {
    0x3ff661ec79f8f3be, 0x3ff571ed4aaf883d, 0x3ff49539f0f010b0, 0x3ff3c995b0b80385,
    0x3ff30d190c8864a5, 0x3ff25e227b0b8ea0, 0x3ff1bb4a4a1a343f, 0x3ff12358f08ae5ba,
    0x3ff0953f419900a7, 0x3ff0000000000000, 0x3fee608cfd9a47ac, 0x3feca4b31f026aa0,
    0x3feb2036576afce6, 0x3fe9c2d163a1aa2d, 0x3fe886e6037841ed, 0x3fe767dcf5534862,
};

/** All ones in the lanes whose value, taken as unsigned, is at least limit (1 or more). */
inline __m128i unsignedAtLeast (__m128i v, std::uint32_t limit) noexcept
{
    const auto signBit = _mm_set1_epi32 (static_cast<int> (0x80000000u));
    return _mm_cmpgt_epi32 (_mm_xor_si128 (v, signBit), _mm_set1_epi32 (static_cast<int> ((limit ^ 0x80000000u) - 1)));
}

/** All ones in the lanes that are not positive normal floats (x - 2^-126 as unsigned is then
    at least 2^128 - 2^-126), which take the library's other paths. */
inline __m128i notPositiveNormal (Lanes::Floats<4> x) noexcept
{
    return unsignedAtLeast (_mm_sub_epi32 (_mm_castps_si128 (x), _mm_set1_epi32 (0x00800000)), 0x7f000000);
}

template <class Quad>
struct Split
{
    typename Quad::Doubles z, k;
    __m128i interval;
};

/** The split of x / 2^less (less an integer in each lane, 0 by default): z and the interval
    come from the mantissa alone, so only k differs from that of x. */
template <class Quad>
[[gnu::always_inline]] inline Split<Quad> split (Lanes::Floats<4> x, __m128i less = _mm_setzero_si128()) noexcept
{
    const auto ix = _mm_castps_si128 (x);
    const auto tmp = _mm_sub_epi32 (ix, _mm_set1_epi32 (0x3f330000));
    return { Quad::fromFloats (_mm_castsi128_ps (_mm_sub_epi32 (ix, _mm_and_si128 (tmp, _mm_set1_epi32 ((int) 0xff800000))))),
             Quad::fromInts (_mm_sub_epi32 (_mm_srai_epi32 (tmp, 23), less)),
             _mm_and_si128 (_mm_srli_epi32 (tmp, 19), _mm_set1_epi32 (15)) };
}

/** z / c - 1, fused where the library's build fuses. */
template <class Quad>
[[gnu::always_inline]] inline typename Quad::Doubles remainder (const Split<Quad>& s) noexcept
{
    return Quad::mulAdd (s.z, Quad::lookUp (inverseC, s.interval), Quad::splat (-1.0));
}
} // namespace LibmLogSplit
#endif
