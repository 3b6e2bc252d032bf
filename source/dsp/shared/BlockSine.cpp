#include "BlockSine.h"

#include "LibraryQuads.h"

#include <algorithm>
#include <cmath>

namespace
{
void computeScalar (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = std::sin (in[i]);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four lanes by nature: the quads of four doubles that the C library's maths is copied in.
using Floats = Lanes::Floats<4>;

// The reduction's 2/pi is scaled by 2^24, so that the quadrant lands in bits 24..31 of the
// truncated product; pi/2 to double precision; the sine and cosine polynomials' coefficients.
constexpr double scaledInverseHalfPi = 0x1.45f306dc9c883p+23;
constexpr double halfPi = 0x1.921fb54442d18p0;
constexpr double s1 = -0x1.555545995a603p-3, s2 = 0x1.1107605230bc4p-7, s3 = -0x1.994eb3774cf24p-13;
constexpr double c0 = 0x1p0, c1 = -0x1.ffffffd0c621cp-2, c2 = 0x1.55553e1068f19p-5, c3 = -0x1.6c087e89a359dp-10,
                 c4 = 0x1.99343027bf8c3p-16;

/** The sine polynomial of r, r2 = r^2. */
template <class Quad>
[[gnu::always_inline]] inline typename Quad::Doubles sinePolynomial (typename Quad::Doubles r, typename Quad::Doubles r2) noexcept
{
    const auto r3 = r * r2;
    const auto sinHigh = Quad::mulAdd (r2, Quad::splat (s3), Quad::splat (s2));
    const auto r7 = r3 * r2;
    const auto sinLow = Quad::mulAdd (r3, Quad::splat (s1), r);
    return Quad::mulAdd (r7, sinHigh, sinLow);
}

/** The cosine polynomial of r2 = r^2. */
template <class Quad>
[[gnu::always_inline]] inline typename Quad::Doubles cosinePolynomial (typename Quad::Doubles r2) noexcept
{
    const auto r4 = r2 * r2;
    const auto cosHigh = Quad::mulAdd (r2, Quad::splat (c4), Quad::splat (c3));
    const auto cosLow = Quad::mulAdd (r2, Quad::splat (c1), Quad::splat (c0));
    const auto r6 = r4 * r2;
    const auto cosMid = Quad::mulAdd (r4, Quad::splat (c2), cosLow);
    return Quad::mulAdd (r6, cosHigh, cosMid);
}

/** Four lanes with 2^-12 <= |x| < 120. */
template <class Quad>
[[gnu::always_inline]] inline Floats sinOfFour (Floats y) noexcept
{
    using Longs = typename Quad::Longs;
    const auto x = Quad::fromFloats (y);

    // Quadrant n by the scaled product, rounded half up; the remainder x - n pi/2.
    const auto scaled = Quad::truncate (x * scaledInverseHalfPi);
    const auto n = _mm_srai_epi32 (_mm_add_epi32 (scaled, _mm_set1_epi32 (0x800000)), 24);
    const auto r = Quad::negMulAdd (Quad::fromInts (n), Quad::splat (halfPi), x);
    const auto r2 = r * r;

    // Odd quadrants take the cosine, even ones the sine; a run of samples mostly stays in one
    // quadrant, so only the polynomial that some lane needs is evaluated.
    const auto oddBits = _mm_slli_epi32 (n, 31);
    const auto oddLanes = _mm_movemask_ps (_mm_castsi128_ps (oddBits));
    typename Quad::Doubles value;
    if (oddLanes == 0)
        value = sinePolynomial<Quad> (r, r2);
    else if (oddLanes == 0xf)
        value = cosinePolynomial<Quad> (r2);
    else
        value = Quad::blend (sinePolynomial<Quad> (r, r2), cosinePolynomial<Quad> (r2), Quad::widen (oddBits));

    // Quadrants 2 and 3 flip the sign (the polynomials are odd and even, so flipping the result
    // is exactly what flipping their argument or table gives).
    const auto flip = (Quad::widen (_mm_slli_epi32 (n, 30)) >> 63) << 63;
    return Quad::toFloats ((typename Quad::Doubles) ((Longs) value ^ flip));
}

/** Whole batches of a register's worth of samples (Quad::floatLanes), up to the first that the
    library computes another way; the samples done. It calls nothing, so it keeps its constants
    in registers and needs no spills. */
template <class Quad>
[[gnu::always_inline]] inline int computeBatches (const float* in, float* out, int n) noexcept
{
    using Batch = Lanes::Floats<Quad::floatLanes>;
    int i = 0;

    for (; i + Quad::floatLanes <= n; i += Quad::floatLanes)
    {
        const auto y = Lanes::load<Batch> (in + i);
        const auto a = Lanes::abs (y);

        // Beyond 120 the library reduces differently; NaN compares false and goes there too.
        if (! Lanes::allOf (a < 120.0f))
            break;

        // Below 2^-12 the library returns the input itself.
        Lanes::store (out + i, Lanes::select (a < 0x1p-12f, y, Lanes::byFours<sinOfFour<Quad>> (y)));
    }

    return i;
}
#endif

/** The samples that computeBatches leaves to the library at a time: at least a batch of the
    widest quads. */
constexpr int libraryRun = 8;

/** The samples from i on, where the batches stopped: a run through the library (the rest of the
    block, or a batch out of the quads' range), then batches again. Out of line, so that a block
    that the batches do whole costs no more than their call. */
[[gnu::noinline]] void computeFrom (int i, const float* in, float* out, int n) noexcept
{
    while (i < n)
    {
        const auto end = std::min (n, i + libraryRun);
        computeScalar (in + i, out + i, end - i);
        i = end + GALDREN_IN_LIBRARY_QUADS (computeBatches<Quad> (in + end, out + end, n - end));
    }
}
} // namespace

namespace BlockSine
{
void compute (const float* in, float* out, int n) noexcept
{
    const auto done = GALDREN_IN_LIBRARY_QUADS (computeBatches<Quad> (in, out, n));

    if (done < n)
        computeFrom (done, in, out, n);
}
} // namespace BlockSine
