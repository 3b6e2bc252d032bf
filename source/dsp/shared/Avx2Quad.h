#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include "Lanes.h"

#include <immintrin.h>

#include <cstdint>

/** Four doubles (or four 64-bit integers) in one AVX register, with the rounding of the C
    library's builds for CPUs with AVX2 and FMA: a x b + c is one fused step. The batched math
    kernels are templates over this and Sse2Quad (LibraryQuads.h runs them); plain arithmetic is
    the vectors' own operators. Every function needs a caller built for AVX2 and FMA, into which
    it is inlined. */
struct Avx2Quad
{
    // Four lanes by nature: the C library's maths works on four doubles at a time.
    using Doubles = Lanes::Doubles<4>;
    using Longs = Lanes::Longs<4>;
    using Floats = Lanes::Floats<4>;

    /** The float lanes of one AVX register. */
    static constexpr int floatLanes = 8;

    __attribute__ ((target ("avx2,fma"))) static Doubles splat (double x) noexcept
    {
        return Doubles {} + x;
    }

    __attribute__ ((target ("avx2,fma"))) static Doubles fromFloats (Floats x) noexcept
    {
        return _mm256_cvtps_pd (x);
    }

    __attribute__ ((target ("avx2,fma"))) static Floats toFloats (Doubles x) noexcept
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

    /** The lanes' top bits, lane k in bit k: of four 64-bit lanes, or of a register's floats. */
    __attribute__ ((target ("avx2,fma"))) static int topBits (Longs x) noexcept
    {
        return _mm256_movemask_pd ((__m256d) x);
    }

    __attribute__ ((target ("avx2,fma"))) static int topBits (Lanes::Ints<floatLanes> x) noexcept
    {
        return _mm256_movemask_ps ((__m256) x);
    }

    /** |x| of a register's floats, and magnitude with the sign of x: the sign bit cleared or
        taken over, by one mask in the float domain. */
    __attribute__ ((target ("avx2,fma"))) static Lanes::Floats<floatLanes> abs (Lanes::Floats<floatLanes> x) noexcept
    {
        return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), x);
    }

    __attribute__ ((target ("avx2,fma"))) static Lanes::Floats<floatLanes> withSignOf (Lanes::Floats<floatLanes> magnitude, Lanes::Floats<floatLanes> x) noexcept
    {
        const auto sign = _mm256_set1_ps (-0.0f);
        return _mm256_or_ps (_mm256_andnot_ps (sign, magnitude), _mm256_and_ps (sign, x));
    }
};
#endif
