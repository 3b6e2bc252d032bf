#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include "Lanes.h"

#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

/** Four doubles (or four 64-bit integers) in two SSE2 registers, with the rounding of the C
    library's baseline builds: a x b + c is rounded twice (contraction is off, -ffp-contract=off).
    The baseline twin of Avx2Quad, the same functions with the same meanings; any x86-64 CPU. */
struct Sse2Quad
{
    /** Four lanes as two halves of two, each an SSE register, with the operators of a vector of
        four (a scalar stands for itself in every lane; casts between the two kinds keep the
        bits). GCC would keep a vector of four in memory as well as in the registers it splits it
        into, and store it there each time it is made. */
    template <typename HalfType>
    struct Pair
    {
        using Half = HalfType;
        using Element = std::remove_reference_t<decltype (Half {}[0])>;
        Half low, high;

        Pair() noexcept = default;

        Pair (Half lowHalf, Half highHalf) noexcept
            : low (lowHalf), high (highHalf)
        {
        }

        Pair (Element x) noexcept
            : low (Half { x, x }), high (Half { x, x })
        {
        }

        template <typename Other>
        explicit Pair (Pair<Other> bits) noexcept
            : low ((Half) bits.low), high ((Half) bits.high)
        {
        }

        friend Pair operator+ (Pair a, Pair b) noexcept
        {
            return { a.low + b.low, a.high + b.high };
        }

        friend Pair operator- (Pair a, Pair b) noexcept
        {
            return { a.low - b.low, a.high - b.high };
        }

        friend Pair operator* (Pair a, Pair b) noexcept
        {
            return { a.low * b.low, a.high * b.high };
        }

        friend Pair operator/ (Pair a, Pair b) noexcept
        {
            return { a.low / b.low, a.high / b.high };
        }

        friend Pair operator& (Pair a, Pair b) noexcept
        {
            return { a.low & b.low, a.high & b.high };
        }

        friend Pair operator^ (Pair a, Pair b) noexcept
        {
            return { a.low ^ b.low, a.high ^ b.high };
        }

        friend Pair operator<< (Pair a, int n) noexcept
        {
            return { a.low << n, a.high << n };
        }

        friend Pair operator>> (Pair a, int n) noexcept
        {
            return { a.low >> n, a.high >> n };
        }
    };

    // Four lanes by nature: the C library's maths works on four doubles at a time.
    using Doubles = Pair<double __attribute__ ((vector_size (16)))>;
    using Longs = Pair<std::uint64_t __attribute__ ((vector_size (16)))>;
    using Floats = Lanes::Floats<4>;

    /** The float lanes of one SSE register. */
    static constexpr int floatLanes = 4;

    static Doubles splat (double x) noexcept
    {
        return x;
    }

    static Doubles fromFloats (Floats x) noexcept
    {
        return { _mm_cvtps_pd (x), _mm_cvtps_pd (_mm_movehl_ps (x, x)) };
    }

    static Floats toFloats (Doubles x) noexcept
    {
        return _mm_movelh_ps (_mm_cvtpd_ps (x.low), _mm_cvtpd_ps (x.high));
    }

    static Doubles fromInts (__m128i x) noexcept
    {
        return { _mm_cvtepi32_pd (x), _mm_cvtepi32_pd (_mm_shuffle_epi32 (x, 0xee)) };
    }

    /** Rounded towards zero. */
    static __m128i truncate (Doubles x) noexcept
    {
        return _mm_unpacklo_epi64 (_mm_cvttpd_epi32 (x.low), _mm_cvttpd_epi32 (x.high));
    }

    /** The 32-bit lanes sign-extended to 64 bits. */
    static Longs widen (__m128i x) noexcept
    {
        const auto signs = _mm_srai_epi32 (x, 31);
        return { (Longs::Half) _mm_unpacklo_epi32 (x, signs), (Longs::Half) _mm_unpackhi_epi32 (x, signs) };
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
        return (Longs) pairs (table, (std::int64_t) index.low[0], (std::int64_t) index.low[1], (std::int64_t) index.high[0], (std::int64_t) index.high[1]);
    }

    /** b in the lanes whose mask has its top bit set, a in the others. */
    static Doubles blend (Doubles a, Doubles b, Longs mask) noexcept
    {
        // The top bit spread over the lane: the upper half's sign copied to both halves.
        const auto spread = [] (Longs::Half m) { return _mm_castsi128_pd (_mm_shuffle_epi32 (_mm_srai_epi32 ((__m128i) m, 31), 0xf5)); };
        return { _mm_or_pd (_mm_and_pd (spread (mask.low), b.low), _mm_andnot_pd (spread (mask.low), a.low)),
                 _mm_or_pd (_mm_and_pd (spread (mask.high), b.high), _mm_andnot_pd (spread (mask.high), a.high)) };
    }

    /** The lanes' top bits, lane k in bit k: of four 64-bit lanes, or of a register's floats. */
    static int topBits (Longs x) noexcept
    {
        return _mm_movemask_pd ((__m128d) x.low) | _mm_movemask_pd ((__m128d) x.high) << 2;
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
    static Doubles pairs (const std::uint64_t* table, std::int64_t i0, std::int64_t i1, std::int64_t i2, std::int64_t i3) noexcept
    {
        const auto entry = [table] (std::int64_t i) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (table + i)); };
        return { _mm_castsi128_pd (_mm_unpacklo_epi64 (entry (i0), entry (i1))), _mm_castsi128_pd (_mm_unpacklo_epi64 (entry (i2), entry (i3))) };
    }
};
#endif
