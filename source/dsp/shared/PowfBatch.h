#pragma once

#include "ExpfBatch.h"
#include "LibmLogSplit.h"

#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
/** The C library's powf, four lanes at a time, bit for bit as its FMA build gives it (the build
    the library picks wherever ExpfBatch::matchesLibrary()), for the inputs of its main path: x a
    positive normal float, y finite and not 0, and |y log2 x| below 126. log2 x comes from the
    split of x (LibmLogSplit), a table of log2 c and a quintic in z / c - 1, in double; 2^(y log2 x) from the 2^(i/32) table and a cubic, fused where the library fuses.
    Audio thread or any; no state. */
namespace PowfBatch
{
/** log2 c of each interval of the split. */
alignas (32) inline constexpr std::uint64_t log2C[16] = {
    0xbfdefec65b963019, 0xbfdb0b6832d4fca4, 0xbfd7418b0a1fb77b, 0xbfd39de91a6dcf7b,
    0xbfd01d9bf3f2b631, 0xbfc97c1d1b3b7af0, 0xbfc2f9e393af3c9f, 0xbfb960cbbf788d5c,
    0xbfaa6f9db6475fce, 0x0000000000000000, 0x3fb338ca9f24f53d, 0x3fc476a9543891ba,
    0x3fce840b4ac4e4d2, 0x3fd40645f0c6651c, 0x3fd88e9c2c1b9ff8, 0x3fdce0a44eb17bcc,
};

/** std::pow of four lanes; returns the lanes outside the main path as a movemask, whose
    results are left to the caller. */
__attribute__ ((target ("avx2,fma"))) inline __m128 pow (__m128 x, __m128 y, int& otherLanes) noexcept
{
    // The main path needs x normal and positive, y finite and not 0 (2 |y| - 1 as unsigned
    // below that of infinity).
    const auto xOutside = LibmLogSplit::notPositiveNormal (x);
    const auto iy = _mm_castps_si128 (y);
    const auto yOff = _mm_sub_epi32 (_mm_add_epi32 (iy, iy), _mm_set1_epi32 (1));
    const auto yOutside = _mm_cmpeq_epi32 (_mm_max_epu32 (yOff, _mm_set1_epi32 ((int) 0xfeffffff)), yOff);

    // log2 x = k + log2 c + log2 (z / c).
    const auto s = LibmLogSplit::split (x);
    const auto r = LibmLogSplit::remainder (s);
    const auto y0 = _mm256_add_pd (s.k, LibmLogSplit::lookUp (log2C, s.interval));
    const auto a01 = _mm256_fmadd_pd (r, _mm256_set1_pd (0x1.27616c9496e0bp-2), _mm256_set1_pd (-0x1.71969a075c67ap-2));
    const auto a23 = _mm256_fmadd_pd (r, _mm256_set1_pd (0x1.ec70a6ca7baddp-2), _mm256_set1_pd (-0x1.7154748bef6c8p-1));
    const auto r2 = _mm256_mul_pd (r, r);
    const auto a4 = _mm256_fmadd_pd (r, _mm256_set1_pd (0x1.71547652ab82bp+0), y0);
    const auto logX = _mm256_fmadd_pd (a01, _mm256_mul_pd (r2, r2), _mm256_fmadd_pd (r2, a23, a4));
    const auto yLogX = _mm256_mul_pd (_mm256_cvtps_pd (y), logX);

    // |y log2 x| >= 126 leaves the main path (overflow and underflow handling).
    const auto top16 = _mm256_and_si256 (_mm256_srli_epi64 (_mm256_castpd_si256 (yLogX), 47), _mm256_set1_epi64x (0xffff));
    const auto large = _mm256_cmpgt_epi64 (top16, _mm256_set1_epi64x (0x80be));

    const auto shift = _mm256_set1_pd (0x1.8p+47);
    const auto shifted = _mm256_add_pd (yLogX, shift);
    const auto rest = _mm256_sub_pd (yLogX, _mm256_sub_pd (shifted, shift));
    const auto c0c1 = _mm256_fmadd_pd (rest, _mm256_set1_pd (0x1.c6af84b912394p-5), _mm256_set1_pd (0x1.ebfce50fac4f3p-3));
    const auto c2r1 = _mm256_fmadd_pd (rest, _mm256_set1_pd (0x1.62e42ff0c52d6p-1), _mm256_set1_pd (1.0));
    const auto poly = _mm256_fmadd_pd (c0c1, _mm256_mul_pd (rest, rest), c2r1);
    const auto result = _mm256_cvtpd_ps (_mm256_mul_pd (poly, ExpfBatch::twoToTheKOver32 (_mm256_castpd_si256 (shifted))));

    otherLanes = _mm_movemask_ps (_mm_castsi128_ps (_mm_or_si128 (xOutside, yOutside))) | _mm256_movemask_pd (_mm256_castsi256_pd (large));
    return result;
}

/** out[i] = std::pow over the whole batches of four; x and y advance by xStep and yStep (0 for a
    value held for every sample). Returns the samples done. */
__attribute__ ((target ("avx2,fma"))) inline int powBatches (const float* x, int xStep, const float* y, int yStep, float* out, int n) noexcept
{
    const auto lanesOf = [] (const float* v, int step) { return step == 0 ? _mm_set1_ps (*v) : _mm_loadu_ps (v); };
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        int otherLanes = 0;
        const auto xs = lanesOf (x + i * xStep, xStep), ys = lanesOf (y + i * yStep, yStep);
        auto result = pow (xs, ys, otherLanes);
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
    time where the C library's powf is the one copied here, one by one elsewhere. */
inline void powBlock (const float* x, int xStep, const float* y, int yStep, float* out, int n) noexcept
{
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (ExpfBatch::matchesLibrary())
        i = powBatches (x, xStep, y, yStep, out, n);
#endif
    for (; i < n; ++i)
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
