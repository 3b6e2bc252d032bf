#pragma once

#include "ExpfBatch.h"

#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
/** The C library's powf, four lanes at a time, bit for bit as its FMA build gives it (the build
    the library picks wherever ExpfBatch::matchesLibrary()), for the inputs of its main path: x a
    positive normal float, y finite and not 0, and |y log2 x| below 126. log2 x comes from a
    16-entry table of 1/c and log2 c for the interval x falls in and a quintic in x / c - 1, both
    in double; 2^(y log2 x) from the 2^(i/32) table and a cubic, fused where the library fuses.
    Audio thread or any; no state. */
namespace PowfBatch
{
/** 1/c and log2 c of each interval of the mantissa, in pairs. */
alignas (32) inline constexpr std::uint64_t inverseAndLog2[32] = {
    0x3ff661ec79f8f3be, 0xbfdefec65b963019, 0x3ff571ed4aaf883d, 0xbfdb0b6832d4fca4,
    0x3ff49539f0f010b0, 0xbfd7418b0a1fb77b, 0x3ff3c995b0b80385, 0xbfd39de91a6dcf7b,
    0x3ff30d190c8864a5, 0xbfd01d9bf3f2b631, 0x3ff25e227b0b8ea0, 0xbfc97c1d1b3b7af0,
    0x3ff1bb4a4a1a343f, 0xbfc2f9e393af3c9f, 0x3ff12358f08ae5ba, 0xbfb960cbbf788d5c,
    0x3ff0953f419900a7, 0xbfaa6f9db6475fce, 0x3ff0000000000000, 0x0000000000000000,
    0x3fee608cfd9a47ac, 0x3fb338ca9f24f53d, 0x3feca4b31f026aa0, 0x3fc476a9543891ba,
    0x3feb2036576afce6, 0x3fce840b4ac4e4d2, 0x3fe9c2d163a1aa2d, 0x3fd40645f0c6651c,
    0x3fe886e6037841ed, 0x3fd88e9c2c1b9ff8, 0x3fe767dcf5534862, 0x3fdce0a44eb17bcc,
};

/** std::pow of four lanes; returns the lanes outside the main path as a movemask, whose
    results are left to the caller. */
__attribute__ ((target ("avx2,fma"))) inline __m128 pow (__m128 x, __m128 y, int& otherLanes) noexcept
{
    const auto ix = _mm_castps_si128 (x);
    const auto iy = _mm_castps_si128 (y);

    // x - 2^-126 and 2 |y| - 1 as unsigned: the main path needs x normal and positive, y finite
    // and not 0.
    const auto xOff = _mm_sub_epi32 (ix, _mm_set1_epi32 (0x00800000));
    const auto xOutside = _mm_cmpeq_epi32 (_mm_max_epu32 (xOff, _mm_set1_epi32 (0x7f000000)), xOff);
    const auto yOff = _mm_sub_epi32 (_mm_add_epi32 (iy, iy), _mm_set1_epi32 (1));
    const auto yOutside = _mm_cmpeq_epi32 (_mm_max_epu32 (yOff, _mm_set1_epi32 ((int) 0xfeffffff)), yOff);

    // log2 x = k + log2 c + log2 (z / c), z = x / 2^k in the interval of c.
    const auto tmp = _mm_sub_epi32 (ix, _mm_set1_epi32 (0x3f330000));
    const auto pairIndex = _mm_slli_epi32 (_mm_and_si128 (_mm_srli_epi32 (tmp, 19), _mm_set1_epi32 (15)), 1);
    const auto top = _mm_and_si128 (tmp, _mm_set1_epi32 ((int) 0xff800000));
    const auto z = _mm256_cvtps_pd (_mm_castsi128_ps (_mm_sub_epi32 (ix, top)));
    const auto k = _mm256_cvtepi32_pd (_mm_srai_epi32 (top, 23));
    const auto* table = reinterpret_cast<const double*> (inverseAndLog2);
    // The masked gathers: GCC 12 warns that the plain ones read an undefined register.
    const auto all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    const auto inverse = _mm256_mask_i32gather_pd (_mm256_setzero_pd(), table, pairIndex, all, 8);
    const auto logC = _mm256_mask_i32gather_pd (_mm256_setzero_pd(), table + 1, pairIndex, all, 8);

    const auto r = _mm256_fmadd_pd (z, inverse, _mm256_set1_pd (-1.0));
    const auto y0 = _mm256_add_pd (k, logC);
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
