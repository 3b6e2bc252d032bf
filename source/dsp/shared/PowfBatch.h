#pragma once

#include "ExpfBatch.h"
#include "LibmLogSplit.h"
#include "LibraryQuads.h"

#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
/** The C library's powf, four lanes at a time, bit for bit as the build of it that runs gives it
    (Avx2Quad: its FMA build, Sse2Quad: its baseline build), for the inputs of its main path: x a
    positive normal float, y finite and not 0, and |y log2 x| below 126. log2 x comes from the
    split of x (LibmLogSplit), a table of log2 c and a quintic in z / c - 1, in double;
    2^(y log2 x) from the 2^(i/32) table and a cubic. Audio thread or any; no state. */
namespace PowfBatch
{
/** log2 c of each interval of the split. */
alignas (32) inline constexpr std::uint64_t log2C[16] = {
    0xbfdefec65b963019, 0xbfdb0b6832d4fca4, 0xbfd7418b0a1fb77b, 0xbfd39de91a6dcf7b,
    0xbfd01d9bf3f2b631, 0xbfc97c1d1b3b7af0, 0xbfc2f9e393af3c9f, 0xbfb960cbbf788d5c,
    0xbfaa6f9db6475fce, 0x0000000000000000, 0x3fb338ca9f24f53d, 0x3fc476a9543891ba,
    0x3fce840b4ac4e4d2, 0x3fd40645f0c6651c, 0x3fd88e9c2c1b9ff8, 0x3fdce0a44eb17bcc,
};

// Four lanes by nature: the quads of four doubles that the C library's maths is copied in.
using Floats = Lanes::Floats<4>;

/** log2 x in double, as the library's powf takes it, and the lanes whose x is not on its main
    path (all ones). */
template <class Quad>
struct Logarithm
{
    typename Quad::Doubles log2;
    __m128i outside;
};

template <class Quad>
[[gnu::always_inline]] inline Logarithm<Quad> logarithm (Floats x) noexcept
{
    // log2 x = k + log2 c + log2 (z / c).
    const auto s = LibmLogSplit::split<Quad> (x);
    const auto r = LibmLogSplit::remainder (s);
    const auto y0 = s.k + Quad::lookUp (log2C, s.interval);
    const auto a01 = Quad::mulAdd (r, Quad::splat (0x1.27616c9496e0bp-2), Quad::splat (-0x1.71969a075c67ap-2));
    const auto a23 = Quad::mulAdd (r, Quad::splat (0x1.ec70a6ca7baddp-2), Quad::splat (-0x1.7154748bef6c8p-1));
    const auto r2 = r * r;
    const auto a4 = Quad::mulAdd (r, Quad::splat (0x1.71547652ab82bp+0), y0);
    return { Quad::mulAdd (a01, r2 * r2, Quad::mulAdd (r2, a23, a4)), LibmLogSplit::notPositiveNormal (x) };
}

/** std::pow of four lanes from the logarithm of x; returns the lanes outside the main path as a
    movemask, whose results are left to the caller. */
template <class Quad>
[[gnu::always_inline]] inline Floats pow (const Logarithm<Quad>& logX, Floats y, int& otherLanes) noexcept
{
    using Longs = typename Quad::Longs;

    // The main path needs y finite and not 0 (2 |y| - 1 as unsigned below that of infinity).
    const auto iy = _mm_castps_si128 (y);
    const auto yOutside = LibmLogSplit::unsignedAtLeast (_mm_sub_epi32 (_mm_add_epi32 (iy, iy), _mm_set1_epi32 (1)), 0xfeffffff);
    const auto yLogX = Quad::fromFloats (y) * logX.log2;

    // |y log2 x| >= 126 leaves the main path (overflow and underflow handling): the library
    // compares bits 47 to 62 of it with those of 126, here by the sign of the difference.
    const auto top16 = ((Longs) yLogX >> 47) & 0xffff;
    const auto large = Quad::topBits (0x80be - top16);

    const auto shift = Quad::splat (0x1.8p+47);
    const auto shifted = yLogX + shift;
    const auto rest = yLogX - (shifted - shift);
    const auto c0c1 = Quad::mulAdd (rest, Quad::splat (0x1.c6af84b912394p-5), Quad::splat (0x1.ebfce50fac4f3p-3));
    const auto c2r1 = Quad::mulAdd (rest, Quad::splat (0x1.62e42ff0c52d6p-1), Quad::splat (1.0));
    const auto poly = Quad::mulAdd (c0c1, rest * rest, c2r1);
    const auto result = Quad::toFloats (poly * ExpfBatch::twoToTheKOver32<Quad> ((Longs) shifted));

    otherLanes = _mm_movemask_ps (_mm_castsi128_ps (_mm_or_si128 (logX.outside, yOutside))) | large;
    return result;
}

/** out[i] = std::pow over the whole batches of four; x and y advance by xStep and yStep (0 for a
    value held for every sample, read once). heldX: x is held (xStep 0), and its logarithm is
    taken once for the whole block. Returns the samples done. */
template <class Quad, bool heldX>
[[gnu::always_inline]] inline int powBatches (const float* x, int xStep, const float* y, int yStep, float* out, int n) noexcept
{
    // A held value in every lane bit for bit, -0 included (Lanes::splat makes that +0).
    const auto lanesOf = [] (const float* v, int step) -> Floats { return step == 0 ? _mm_set1_ps (*v) : _mm_loadu_ps (v); };
    const auto xHeld = heldX ? lanesOf (x, 0) : Floats {};
    const auto yHeld = yStep == 0 ? lanesOf (y, 0) : Floats {};
    const auto logXHeld = heldX ? logarithm<Quad> (xHeld) : Logarithm<Quad> {};

    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        int otherLanes = 0;
        const auto xs = heldX ? xHeld : lanesOf (x + i * xStep, xStep);
        const auto ys = yStep == 0 ? yHeld : lanesOf (y + i * yStep, yStep);
        auto result = pow<Quad> (heldX ? logXHeld : logarithm<Quad> (xs), ys, otherLanes);
        if (otherLanes != 0)
        {
            float xLanes[4], yLanes[4], resultLanes[4];
            _mm_storeu_ps (xLanes, xs);
            _mm_storeu_ps (yLanes, ys);
            _mm_storeu_ps (resultLanes, result);
            for (int lane = 0; lane < 4; ++lane)
                if ((otherLanes >> lane & 1) != 0)
                    resultLanes[lane] = std::pow (xLanes[lane], yLanes[lane]);
            result = _mm_loadu_ps (resultLanes);
        }
        _mm_storeu_ps (out + i, result);
    }
    return i;
}
} // namespace PowfBatch
#endif

namespace PowfBatch
{
/** out[i] = std::pow (x[i * xStep], y[i * yStep]) for n samples (out may be x or y): four at a
    time where the C library's powf is one of the builds copied here, one by one elsewhere. */
inline void powBlock (const float* x, int xStep, const float* y, int yStep, float* out, int n) noexcept
{
    for (int i = GALDREN_IN_LIBRARY_QUADS (xStep == 0 ? powBatches<Quad, true> (x, xStep, y, yStep, out, n) : powBatches<Quad, false> (x, xStep, y, yStep, out, n)); i < n; ++i)
        out[i] = std::pow (x[i * xStep], y[i * yStep]);
}
} // namespace PowfBatch

/** out[i] = std::pow (x[i], y) for n samples; out may be x. */
inline void powBlock (const float* x, float y, float* out, int n) noexcept
{
    PowfBatch::powBlock (x, 1, &y, 0, out, n);
}

/** out[i] = std::pow (x, y[i]) for n samples; out may be y. */
inline void powBlock (float x, const float* y, float* out, int n) noexcept
{
    PowfBatch::powBlock (&x, 0, y, 1, out, n);
}
