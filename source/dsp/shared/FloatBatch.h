#pragma once

#include <cstdint>
#include <cstring>

/** Consecutive samples handled as one value, for loops that work across samples: eight by
    default, or four (Width).

    GCC vector extensions: every dispatched build (CpuDispatch.h) compiles them for its own
    instruction set. The arithmetic is lane-wise IEEE single precision, so each lane holds
    exactly what the same scalar expression gives. The baseline build's SSE registers hold four
    lanes: arithmetic on eight runs in two halves there, but GCC compares and selects eight lanes
    one at a time. So loops with compares run eight-wide batches where
    CpuDispatch::runsX86_64_v3Builds() and four-wide ones elsewhere. Audio thread or any; no
    state. */
// GCC notes that vectors wider than the baseline's registers are passed in memory there. These
// helpers are inlined into their callers, so no call between the two builds depends on how; the
// note is off for every file that includes this one, where the calls are.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace FloatBatch
{
template <int Width>
struct Lanes;

template <>
struct Lanes<8>
{
    using Floats = float __attribute__ ((vector_size (32)));
    using Ints = std::int32_t __attribute__ ((vector_size (32)));
};

template <>
struct Lanes<4>
{
    using Floats = float __attribute__ ((vector_size (16)));
    using Ints = std::int32_t __attribute__ ((vector_size (16)));
};

template <int Width>
using FloatsOf = typename Lanes<Width>::Floats;
template <int Width>
using IntsOf = typename Lanes<Width>::Ints;

/** The lanes of a batch type. */
template <typename Batch>
inline constexpr int widthOf = static_cast<int> (sizeof (Batch) / sizeof (float));

inline constexpr int size = 8;
using Floats = FloatsOf<size>;
using Ints = IntsOf<size>;

template <int Width = size>
inline FloatsOf<Width> load (const float* source) noexcept
{
    FloatsOf<Width> v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

template <typename Batch>
inline void store (float* destination, Batch v) noexcept
{
    std::memcpy (destination, &v, sizeof (v));
}

template <int Width = size>
inline FloatsOf<Width> splat (float x) noexcept
{
    return FloatsOf<Width> {} + x;
}

template <int Width = size>
inline IntsOf<Width> splat (std::int32_t x) noexcept
{
    return IntsOf<Width> {} + x;
}

/** 0, 1, ... Width - 1. */
template <int Width = size>
inline IntsOf<Width> ramp() noexcept
{
    IntsOf<Width> v;
    for (int k = 0; k < Width; ++k)
        v[k] = k;
    return v;
}

/** static_cast<int> per lane: rounds towards zero. */
template <typename Batch>
inline IntsOf<widthOf<Batch>> truncate (Batch v) noexcept
{
    return __builtin_convertvector (v, IntsOf<widthOf<Batch>>);
}

template <typename Batch>
inline FloatsOf<widthOf<Batch>> toFloats (Batch v) noexcept
{
    return __builtin_convertvector (v, FloatsOf<widthOf<Batch>>);
}

/** x < lo ? lo : std::min (hi, x), per lane. */
template <typename Batch>
inline Batch clamp (Batch x, float lo, float hi) noexcept
{
    const auto below = x < hi ? x : Batch {} + hi;
    return x < lo ? Batch {} + lo : below;
}

/** std::isfinite per lane: x - x is 0 exactly for finite x and NaN otherwise. */
template <typename Batch>
inline IntsOf<widthOf<Batch>> isFinite (Batch x) noexcept
{
    return (x - x) == 0.0f;
}

/** The lanes clamped to lo .. hi, and 0 where they are not finite. */
template <typename Batch>
inline Batch clampedOrZero (Batch x, float lo, float hi) noexcept
{
    return isFinite (x) ? clamp (x, lo, hi) : Batch {};
}

/** True when index[k] == index[0] + k in every lane. */
template <typename Batch>
inline bool isRamp (Batch index) noexcept
{
    constexpr auto width = widthOf<Batch>;
    auto offset = index - splat<width> (index[0]) - ramp<width>();
    if constexpr (width == 8)
    {
        offset |= __builtin_shufflevector (offset, offset, 4, 5, 6, 7, 0, 1, 2, 3);
        offset |= __builtin_shufflevector (offset, offset, 2, 3, 0, 1, 6, 7, 4, 5);
        offset |= __builtin_shufflevector (offset, offset, 1, 0, 3, 2, 5, 4, 7, 6);
    }
    else
    {
        offset |= __builtin_shufflevector (offset, offset, 2, 3, 0, 1);
        offset |= __builtin_shufflevector (offset, offset, 1, 0, 3, 2);
    }
    return offset[0] == 0;
}

/** source[index[k]] in lane k; one load where the indices run on one after another. */
template <typename Batch>
inline FloatsOf<widthOf<Batch>> gather (const float* source, Batch index) noexcept
{
    constexpr auto width = widthOf<Batch>;
    if (isRamp (index))
        return load<width> (source + index[0]);

    FloatsOf<width> v;
    for (int k = 0; k < width; ++k)
        v[k] = source[index[k]];
    return v;
}
} // namespace FloatBatch
