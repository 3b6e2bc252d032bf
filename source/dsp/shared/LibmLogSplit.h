#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <cstdint>

/** The split the C library's logarithms (logf, and log2 inside powf; FMA builds) make of a
    positive normal float: x = 2^k z with z around 1, in one of 16 intervals, each with a centre c
    whose 1/c both share. r = z / c - 1 is the remainder their polynomials take. */
namespace LibmLogSplit
{
alignas (32) inline constexpr std::uint64_t inverseC[16] = {
    0x3ff661ec79f8f3be, 0x3ff571ed4aaf883d, 0x3ff49539f0f010b0, 0x3ff3c995b0b80385,
    0x3ff30d190c8864a5, 0x3ff25e227b0b8ea0, 0x3ff1bb4a4a1a343f, 0x3ff12358f08ae5ba,
    0x3ff0953f419900a7, 0x3ff0000000000000, 0x3fee608cfd9a47ac, 0x3feca4b31f026aa0,
    0x3feb2036576afce6, 0x3fe9c2d163a1aa2d, 0x3fe886e6037841ed, 0x3fe767dcf5534862,
};

/** All ones in the lanes that are not positive normal floats (x - 2^-126 as unsigned is then
    at least 2^128 - 2^-126), which take the library's other paths. */
__attribute__ ((target ("avx2,fma"))) inline __m128i notPositiveNormal (__m128 x) noexcept
{
    const auto offset = _mm_sub_epi32 (_mm_castps_si128 (x), _mm_set1_epi32 (0x00800000));
    return _mm_cmpeq_epi32 (_mm_max_epu32 (offset, _mm_set1_epi32 (0x7f000000)), offset);
}

struct Split
{
    __m256d z, k;
    __m128i interval;
};

__attribute__ ((target ("avx2,fma"))) inline Split split (__m128 x) noexcept
{
    const auto ix = _mm_castps_si128 (x);
    const auto tmp = _mm_sub_epi32 (ix, _mm_set1_epi32 (0x3f330000));
    return { _mm256_cvtps_pd (_mm_castsi128_ps (_mm_sub_epi32 (ix, _mm_and_si128 (tmp, _mm_set1_epi32 ((int) 0xff800000))))),
             _mm256_cvtepi32_pd (_mm_srai_epi32 (tmp, 23)),
             _mm_and_si128 (_mm_srli_epi32 (tmp, 19), _mm_set1_epi32 (15)) };
}

/** table[interval] in each lane (the masked gather: GCC 12 warns that the plain one reads an
    undefined register). */
__attribute__ ((target ("avx2,fma"))) inline __m256d lookUp (const std::uint64_t* table, __m128i interval) noexcept
{
    const auto all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    return _mm256_mask_i32gather_pd (_mm256_setzero_pd(), reinterpret_cast<const double*> (table), interval, all, 8);
}

/** z / c - 1, fused as the library does. */
__attribute__ ((target ("avx2,fma"))) inline __m256d remainder (const Split& s) noexcept
{
    return _mm256_fmadd_pd (s.z, lookUp (inverseC, s.interval), _mm256_set1_pd (-1.0));
}
} // namespace LibmLogSplit
#endif
