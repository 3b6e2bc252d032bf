#pragma once

#include <cstdint>
#include <cstring>

/** Eight consecutive samples handled as one value, for loops that work across samples.

    GCC vector extensions: every dispatched build (CpuDispatch.h) compiles them for its own
    instruction set, one AVX register or two SSE ones. The arithmetic is lane-wise IEEE single
    precision, so each lane holds exactly what the same scalar expression gives. Audio thread
    or any; no state. */
// GCC notes that vectors wider than the baseline's registers are passed in memory there. These
// helpers are inlined into their callers, so no call between the two builds depends on how; the
// note is off for every file that includes this one, where the calls are.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace FloatBatch
{
inline constexpr int size = 8;

using Floats = float __attribute__ ((vector_size (size * sizeof (float))));
using Ints = std::int32_t __attribute__ ((vector_size (size * sizeof (std::int32_t))));

inline Floats load (const float* source) noexcept
{
    Floats v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

inline void store (float* destination, Floats v) noexcept
{
    std::memcpy (destination, &v, sizeof (v));
}

inline Floats splat (float x) noexcept
{
    return Floats {} + x;
}

inline Ints splat (std::int32_t x) noexcept
{
    return Ints {} + x;
}

/** 0, 1, ... size - 1. */
inline Ints ramp() noexcept
{
    return Ints { 0, 1, 2, 3, 4, 5, 6, 7 };
}

/** static_cast<int> per lane: rounds towards zero. */
inline Ints truncate (Floats v) noexcept
{
    return __builtin_convertvector (v, Ints);
}

inline Floats toFloats (Ints v) noexcept
{
    return __builtin_convertvector (v, Floats);
}

/** x < lo ? lo : std::min (hi, x), per lane. */
inline Floats clamp (Floats x, float lo, float hi) noexcept
{
    const auto below = x < hi ? x : splat (hi);
    return x < lo ? splat (lo) : below;
}

/** std::isfinite per lane: x - x is 0 exactly for finite x and NaN otherwise. */
inline Ints isFinite (Floats x) noexcept
{
    return (x - x) == 0.0f;
}

/** The lanes clamped to lo .. hi, and 0 where they are not finite. */
inline Floats clampedOrZero (Floats x, float lo, float hi) noexcept
{
    return isFinite (x) ? clamp (x, lo, hi) : splat (0.0f);
}

/** True when index[k] == index[0] + k in every lane. */
inline bool isRamp (Ints index) noexcept
{
    auto offset = index - splat (index[0]) - ramp();
    offset |= __builtin_shufflevector (offset, offset, 4, 5, 6, 7, 0, 1, 2, 3);
    offset |= __builtin_shufflevector (offset, offset, 2, 3, 0, 1, 6, 7, 4, 5);
    offset |= __builtin_shufflevector (offset, offset, 1, 0, 3, 2, 5, 4, 7, 6);
    return offset[0] == 0;
}

/** source[index[k]] in lane k; one load where the indices run on one after another. */
inline Floats gather (const float* source, Ints index) noexcept
{
    if (isRamp (index))
        return load (source + index[0]);

    Floats v;
    for (int k = 0; k < size; ++k)
        v[k] = source[index[k]];
    return v;
}
} // namespace FloatBatch
