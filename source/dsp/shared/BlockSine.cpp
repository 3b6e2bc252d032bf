#include "BlockSine.h"

#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include "ExpfBatch.h"

#include <immintrin.h>
#define GALDREN_BLOCK_SINE_AVX2 1
#endif

namespace
{
void computeScalar (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = std::sin (in[i]);
}

#if GALDREN_BLOCK_SINE_AVX2
// The reduction's 2/pi is scaled by 2^24, so that the quadrant lands in bits 24..31 of the
// truncated product; pi/2 to double precision; the sine and cosine polynomials' coefficients.
constexpr double scaledInverseHalfPi = 0x1.45f306dc9c883p+23;
constexpr double halfPi = 0x1.921fb54442d18p0;
constexpr double s1 = -0x1.555545995a603p-3, s2 = 0x1.1107605230bc4p-7, s3 = -0x1.994eb3774cf24p-13;
constexpr double c0 = 0x1p0, c1 = -0x1.ffffffd0c621cp-2, c2 = 0x1.55553e1068f19p-5, c3 = -0x1.6c087e89a359dp-10,
                 c4 = 0x1.99343027bf8c3p-16;

/** Four lanes with 2^-12 <= |x| < 120. */
__attribute__ ((target ("avx2,fma"))) __m128 sinOfFour (__m128 y) noexcept
{
    const auto x = _mm256_cvtps_pd (y);

    // Quadrant n by the scaled product, rounded half up; the remainder with one fused step.
    const auto scaled = _mm256_cvttpd_epi32 (_mm256_mul_pd (x, _mm256_set1_pd (scaledInverseHalfPi)));
    const auto n = _mm_srai_epi32 (_mm_add_epi32 (scaled, _mm_set1_epi32 (0x800000)), 24);
    const auto r = _mm256_fnmadd_pd (_mm256_cvtepi32_pd (n), _mm256_set1_pd (halfPi), x);
    const auto r2 = _mm256_mul_pd (r, r);

    const auto r3 = _mm256_mul_pd (r, r2);
    const auto sinHigh = _mm256_fmadd_pd (r2, _mm256_set1_pd (s3), _mm256_set1_pd (s2));
    const auto r7 = _mm256_mul_pd (r3, r2);
    const auto sinLow = _mm256_fmadd_pd (r3, _mm256_set1_pd (s1), r);
    const auto sine = _mm256_fmadd_pd (r7, sinHigh, sinLow);

    const auto r4 = _mm256_mul_pd (r2, r2);
    const auto cosHigh = _mm256_fmadd_pd (r2, _mm256_set1_pd (c4), _mm256_set1_pd (c3));
    const auto cosLow = _mm256_fmadd_pd (r2, _mm256_set1_pd (c1), _mm256_set1_pd (c0));
    const auto r6 = _mm256_mul_pd (r4, r2);
    const auto cosMid = _mm256_fmadd_pd (r4, _mm256_set1_pd (c2), cosLow);
    const auto cosine = _mm256_fmadd_pd (r6, cosHigh, cosMid);

    // Odd quadrants take the cosine; quadrants 2 and 3 flip the sign (the polynomials are odd
    // and even, so flipping the result is exactly what flipping their argument or table gives).
    const auto odd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm_slli_epi32 (n, 31)));
    const auto flip = _mm256_slli_epi64 (_mm256_srli_epi64 (_mm256_cvtepi32_epi64 (_mm_slli_epi32 (n, 30)), 63), 63);
    const auto value = _mm256_xor_pd (_mm256_blendv_pd (sine, cosine, odd), _mm256_castsi256_pd (flip));
    return _mm256_cvtpd_ps (value);
}

__attribute__ ((target ("avx2,fma"))) void computeAvx2 (const float* in, float* out, int n) noexcept
{
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const auto y = _mm_loadu_ps (in + i);
        const auto a = _mm_and_ps (y, magnitude);

        // Beyond 120 the library reduces differently; NaN compares false and goes there too.
        if (_mm_movemask_ps (_mm_cmplt_ps (a, _mm_set1_ps (120.0f))) != 0xf)
        {
            computeScalar (in + i, out + i, 4);
            continue;
        }

        // Below 2^-12 the library returns the input itself.
        const auto tiny = _mm_cmplt_ps (a, _mm_set1_ps (0x1p-12f));
        _mm_storeu_ps (out + i, _mm_blendv_ps (sinOfFour (y), y, tiny));
    }

    computeScalar (in + i, out + i, n - i);
}

#endif
} // namespace

namespace BlockSine
{
void compute (const float* in, float* out, int n) noexcept
{
#if GALDREN_BLOCK_SINE_AVX2
    if (ExpfBatch::matchesLibrary())
    {
        computeAvx2 (in, out, n);
        return;
    }
#endif
    computeScalar (in, out, n);
}
} // namespace BlockSine
