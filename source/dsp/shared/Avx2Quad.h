#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <cstdint>

// GCC notes that 32-byte vectors are passed in memory without AVX. These functions are inlined
// into their callers, so no call depends on how.
#pragma GCC diagnostic ignored "-Wpsabi"

/** Four doubles (or four 64-bit integers) in one AVX register, with the rounding of the C
    library's builds for CPUs with AVX2 and FMA: a x b + c is one fused step. The batched math
    kernels are templates over this and Sse2Quad; plain arithmetic is the vectors' own operators.
    Every function needs a caller built for AVX2 and FMA, into which it is inlined. */
struct Avx2Quad
{
    using Doubles = double __attribute__ ((vector_size (32)));
    using Longs = std::uint64_t __attribute__ ((vector_size (32)));

    __attribute__ ((target ("avx2,fma"))) static Doubles splat (double x) noexcept
    {
        return Doubles {} + x;
    }

    __attribute__ ((target ("avx2,fma"))) static Doubles fromFloats (__m128 x) noexcept
    {
        return _mm256_cvtps_pd (x);
    }

    __attribute__ ((target ("avx2,fma"))) static __m128 toFloats (Doubles x) noexcept
    {
        return _mm256_cvtpd_ps (x);
    }

    __attribute__ ((target ("avx2,fma"))) static Doubles fromInts (__m128i x) noexcept
    {
        return _mm256_cvtepi32_pd (x);
    }

    /** Rounded towards zero. */
    __attribute__ ((target ("avx2,fma"))) static __m128i truncate (Doubles x) noexcept
    {
        return _mm256_cvttpd_epi32 (x);
    }

    /** The 32-bit lanes sign-extended to 64 bits. */
    __attribute__ ((target ("avx2,fma"))) static Longs widen (__m128i x) noexcept
    {
        return (Longs) _mm256_cvtepi32_epi64 (x);
    }

    /** a x b + c */
    __attribute__ ((target ("avx2,fma"))) static Doubles mulAdd (Doubles a, Doubles b, Doubles c) noexcept
    {
        return _mm256_fmadd_pd (a, b, c);
    }

    /** a x b - c */
    __attribute__ ((target ("avx2,fma"))) static Doubles mulSub (Doubles a, Doubles b, Doubles c) noexcept
    {
        return _mm256_fmsub_pd (a, b, c);
    }

    /** c - a x b */
    __attribute__ ((target ("avx2,fma"))) static Doubles negMulAdd (Doubles a, Doubles b, Doubles c) noexcept
    {
        return _mm256_fnmadd_pd (a, b, c);
    }

    /** table[index] in each lane, for 32-bit indices (the masked gather: GCC 12 warns that the
        plain one reads an undefined register). */
    __attribute__ ((target ("avx2,fma"))) static Doubles lookUp (const std::uint64_t* table, __m128i index) noexcept
    {
        const auto all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
        return _mm256_mask_i32gather_pd (_mm256_setzero_pd(), reinterpret_cast<const double*> (table), index, all, 8);
    }

    /** table[index] in each lane, for 64-bit indices. */
    __attribute__ ((target ("avx2,fma"))) static Longs lookUp (const std::uint64_t* table, Longs index) noexcept
    {
        return (Longs) _mm256_i64gather_epi64 (reinterpret_cast<const long long*> (table), (__m256i) index, 8);
    }

    /** b in the lanes whose mask has its top bit set, a in the others. */
    __attribute__ ((target ("avx2,fma"))) static Doubles blend (Doubles a, Doubles b, Longs mask) noexcept
    {
        return _mm256_blendv_pd (a, b, (__m256d) mask);
    }

    __attribute__ ((target ("avx2,fma"))) static __m128 blend (__m128 a, __m128 b, __m128 mask) noexcept
    {
        return _mm_blendv_ps (a, b, mask);
    }

    /** The lanes' top bits, lane k in bit k. */
    __attribute__ ((target ("avx2,fma"))) static int topBits (Longs x) noexcept
    {
        return _mm256_movemask_pd ((__m256d) x);
    }
};
#endif
