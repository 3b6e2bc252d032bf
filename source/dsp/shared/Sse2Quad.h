#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include "Lanes.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

/** Four doubles (or four 64-bit integers) in two SSE2 registers, with the rounding of the C
    library's baseline builds: a x b + c is rounded twice (contraction is off, -ffp-contract=off).
    The baseline twin of Avx2Quad, the same functions with the same meanings; any x86-64 CPU. */
struct Sse2Quad
{
    // Four lanes by nature: the C library's maths works on four doubles at a time.
    using Doubles = Lanes::Doubles<4>;
    using Longs = Lanes::Longs<4>;
    using Floats = Lanes::Floats<4>;

    /** The float lanes of one SSE register. */
    static constexpr int floatLanes = 4;

    static Doubles splat (double x) noexcept
    {
        return Doubles {} + x;
    }

    static Doubles fromFloats (Floats x) noexcept
    {
        return join (_mm_cvtps_pd (x), _mm_cvtps_pd (_mm_movehl_ps (x, x)));
    }

    static Floats toFloats (Doubles x) noexcept
    {
        return _mm_movelh_ps (_mm_cvtpd_ps (low (x)), _mm_cvtpd_ps (high (x)));
    }

    static Doubles fromInts (__m128i x) noexcept
    {
        return join (_mm_cvtepi32_pd (x), _mm_cvtepi32_pd (_mm_shuffle_epi32 (x, 0xee)));
    }

    /** Rounded towards zero. */
    static __m128i truncate (Doubles x) noexcept
    {
        return _mm_unpacklo_epi64 (_mm_cvttpd_epi32 (low (x)), _mm_cvttpd_epi32 (high (x)));
    }

    /** The 32-bit lanes sign-extended to 64 bits. */
    static Longs widen (__m128i x) noexcept
    {
        const auto signs = _mm_srai_epi32 (x, 31);
        return (Longs) join (_mm_castsi128_pd (_mm_unpacklo_epi32 (x, signs)), _mm_castsi128_pd (_mm_unpackhi_epi32 (x, signs)));
    }

    /** a x b + c */
    static Doubles mulAdd (Doubles a, Doubles b, Doubles c) noexcept
    {
        return a * b + c;
    }

    /** a x b - c */
    static Doubles mulSub (Doubles a, Doubles b, Doubles c) noexcept
    {
        return a * b - c;
    }

    /** c - a x b */
    static Doubles negMulAdd (Doubles a, Doubles b, Doubles c) noexcept
    {
        return c - a * b;
    }

    /** table[index] in each lane, for 32-bit indices. */
    static Doubles lookUp (const std::uint64_t* table, __m128i index) noexcept
    {
        alignas (16) std::int32_t i[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (i), index);
        return pairs (table, i[0], i[1], i[2], i[3]);
    }

    /** table[index] in each lane, for 64-bit indices. */
    static Longs lookUp (const std::uint64_t* table, Longs index) noexcept
    {
        return (Longs) pairs (table, index[0], index[1], index[2], index[3]);
    }

    /** b in the lanes whose mask has its top bit set, a in the others. */
    static Doubles blend (Doubles a, Doubles b, Longs mask) noexcept
    {
        // The top bit spread over the lane: the upper half's sign copied to both halves.
        const auto spread = [] (__m128d m) { return _mm_castsi128_pd (_mm_shuffle_epi32 (_mm_srai_epi32 (_mm_castpd_si128 (m), 31), 0xf5)); };
        const auto m = (Doubles) mask;
        return join (_mm_or_pd (_mm_and_pd (spread (low (m)), low (b)), _mm_andnot_pd (spread (low (m)), low (a))),
                     _mm_or_pd (_mm_and_pd (spread (high (m)), high (b)), _mm_andnot_pd (spread (high (m)), high (a))));
    }

    /** The lanes' top bits, lane k in bit k: of four 64-bit lanes, or of a register's floats. */
    static int topBits (Longs x) noexcept
    {
        const auto d = (Doubles) x;
        return _mm_movemask_pd (low (d)) | _mm_movemask_pd (high (d)) << 2;
    }

    static int topBits (Lanes::Ints<floatLanes> x) noexcept
    {
        return _mm_movemask_ps ((__m128) x);
    }

    /** |x| of a register's floats, and magnitude with the sign of x: the sign bit cleared or
        taken over, by one mask in the float domain. */
    static Lanes::Floats<floatLanes> abs (Lanes::Floats<floatLanes> x) noexcept
    {
        return _mm_andnot_ps (_mm_set1_ps (-0.0f), x);
    }

    static Lanes::Floats<floatLanes> withSignOf (Lanes::Floats<floatLanes> magnitude, Lanes::Floats<floatLanes> x) noexcept
    {
        const auto sign = _mm_set1_ps (-0.0f);
        return _mm_or_ps (_mm_andnot_ps (sign, magnitude), _mm_and_ps (sign, x));
    }

private:
    static __m128d low (Doubles x) noexcept
    {
        __m128d half;
        std::memcpy (&half, &x, sizeof (half));
        return half;
    }

    static __m128d high (Doubles x) noexcept
    {
        __m128d half;
        std::memcpy (&half, reinterpret_cast<const char*> (&x) + sizeof (half), sizeof (half));
        return half;
    }

    static Doubles join (__m128d low, __m128d high) noexcept
    {
        Doubles x;
        std::memcpy (&x, &low, sizeof (low));
        std::memcpy (reinterpret_cast<char*> (&x) + sizeof (low), &high, sizeof (high));
        return x;
    }

    static Doubles pairs (const std::uint64_t* table, std::int64_t i0, std::int64_t i1, std::int64_t i2, std::int64_t i3) noexcept
    {
        const auto entry = [table] (std::int64_t i) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (table + i)); };
        return join (_mm_castsi128_pd (_mm_unpacklo_epi64 (entry (i0), entry (i1))), _mm_castsi128_pd (_mm_unpacklo_epi64 (entry (i2), entry (i3))));
    }
};
#endif
