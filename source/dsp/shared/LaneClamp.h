#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/** x clamped to lo .. hi, and 0 where x is not finite, without branches: x sits in the low lane
    of an SSE register, so the test and the clamp are compares, a max, a min and a mask. Bit for
    bit what `std::isfinite (x) ? (x < lo ? lo : std::min (hi, x)) : 0.0f` gives, -0 included,
    for finite lo < 0 < hi (a limit of 0 would meet -0 in the max or min). The scalar twin of
    FloatBatch::clampedOrZero; audio thread or any. */
inline float laneClampedOrZero (float x, float lo, float hi) noexcept
{
#if defined(__SSE2__)
    const auto v = _mm_set_ss (x);
    // maxss and minss return their second operand unless the first wins outright.
    const auto clamped = _mm_min_ss (_mm_max_ss (v, _mm_set_ss (lo)), _mm_set_ss (hi));
    // x - x is 0 exactly for finite x and NaN otherwise.
    const auto finite = _mm_cmpeq_ss (_mm_sub_ss (v, v), _mm_setzero_ps());
    return _mm_cvtss_f32 (_mm_and_ps (clamped, finite));
#else
    return std::isfinite (x) ? (x < lo ? lo : std::min (hi, x)) : 0.0f;
#endif
}
