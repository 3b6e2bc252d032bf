#pragma once

#include "LibmLogSplit.h"
#include "LibraryQuads.h"

#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
/** The C library's log10f, four lanes at a time, bit for bit, for positive normal floats (its
    main path), as the build of its logf that runs gives it (Avx2Quad: the FMA build, Sse2Quad:
    the baseline build): the library splits x into 2^k x' with x' in [1/2, 2), takes ln x' from
    its logf (the split of LibmLogSplit, a table of ln c and a cubic in z / c - 1, in double) and
    adds k log10 2 in two float parts. Audio thread or any. */
namespace Log10fBatch
{
/** ln c of each interval of the split. */
alignas (32) inline constexpr std::uint64_t lnC[16] = {
    0xbfd57bf7808caade, 0xbfd2bef0a7c06ddb, 0xbfd01eae7f513a67, 0xbfcb31d8a68224e9,
    0xbfc6574f0ac07758, 0xbfc1aa2bc79c8100, 0xbfba4e76ce8c0e5e, 0xbfb1973c5a611ccc,
    0xbfa252f438e10c1e, 0x0000000000000000, 0x3faaa5aa5df25984, 0x3fbc5e53aa362eb4,
    0x3fc526e57720db08, 0x3fcbc2860d224770, 0x3fd1058bc8a07ee1, 0x3fd4043057b6ee09,
};

// Four lanes by nature: the quads of four doubles that the C library's maths is copied in.
using Floats = Lanes::Floats<4>;

/** The library's logf of x / 2^k, a float in [1/2, 2). At x / 2^k = 1 the sum is +0 exactly,
    the library's result there. */
template <class Quad>
[[gnu::always_inline]] inline Floats lnNearOne (Floats x, __m128i k) noexcept
{
    const auto s = LibmLogSplit::split<Quad> (x, k);
    const auto r = LibmLogSplit::remainder (s);
    const auto y0 = Quad::mulAdd (s.k, Quad::splat (0x1.62e42fefa39efp-1), Quad::lookUp (lnC, s.interval));
    const auto r2 = r * r;
    const auto a12 = Quad::mulAdd (r, Quad::splat (0x1.5575b0be00b6ap-2), Quad::splat (-0x1.ffffef20a4123p-2));
    const auto poly = Quad::mulAdd (r2, Quad::splat (-0x1.00ea348b88334p-2), a12);
    return Quad::toFloats (Quad::mulAdd (r2, poly, r + y0));
}

/** std::log10 of four lanes; returns the lanes that are not positive normal floats as a
    movemask, whose results are left to the caller. */
template <class Quad>
[[gnu::always_inline]] inline Floats log10 (Floats x, int& otherLanes) noexcept
{
    otherLanes = _mm_movemask_ps (_mm_castsi128_ps (LibmLogSplit::notPositiveNormal (x)));

    // x = 2^k x', x' in [1, 2), or in [1/2, 1) with k one up when k is negative.
    const auto k = _mm_sub_epi32 (_mm_srai_epi32 (_mm_castps_si128 (x), 23), _mm_set1_epi32 (127));
    const auto kUp = _mm_add_epi32 (k, _mm_srli_epi32 (k, 31));
    const Floats y = _mm_cvtepi32_ps (kUp);

    const auto lowPart = y * 0x1.a84fb6p-21f; // log10 2, low part
    const auto z = lnNearOne<Quad> (x, kUp) * 0x1.bcb7b2p-2f + lowPart; // 1 / ln 10
    return z + y * 0x1.344100p-2f; // log10 2, high part
}

/** x[i] = std::log10 (x[i]) over the whole batches of four; returns the samples done. */
template <class Quad>
[[gnu::always_inline]] inline int log10Batches (float* x, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        int otherLanes = 0;
        const auto xs = _mm_loadu_ps (x + i);
        const auto result = log10<Quad> (xs, otherLanes);
        if (otherLanes == 0)
        {
            _mm_storeu_ps (x + i, result);
            continue;
        }
        float original[4];
        _mm_storeu_ps (original, xs);
        _mm_storeu_ps (x + i, result);
        for (int lane = 0; lane < 4; ++lane)
            if ((otherLanes >> lane & 1) != 0)
                x[i + lane] = std::log10 (original[lane]);
    }
    return i;
}
} // namespace Log10fBatch
#endif

/** x[i] = std::log10 (x[i]) for n samples: four at a time where the C library's logf is one of
    the builds Log10fBatch copies, one by one elsewhere. */
inline void log10Block (float* x, int n) noexcept
{
    for (int i = GALDREN_IN_LIBRARY_QUADS (Log10fBatch::log10Batches<Quad> (x, n)); i < n; ++i)
        x[i] = std::log10 (x[i]);
}
