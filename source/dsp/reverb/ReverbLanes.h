#pragma once

#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/FloatBatch.h"
#include "dsp/shared/LaneClamp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

/** The reverb core's sample steps written once for a float or for a FloatBatch of consecutive
    samples: each lane of a batch goes through the same single-precision operations in the same
    order as the float does, so it holds the same bits. Audio thread or any; no state. */
namespace ReverbLanes
{
template <typename T>
inline T load (const float* source) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return *source;
    else
        return FloatBatch::load<FloatBatch::widthOf<T>> (source);
}

template <typename T>
inline void store (float* destination, T v) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        *destination = v;
    else
        FloatBatch::store (destination, v);
}

template <typename T>
inline T splat (float x) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return x;
    else
        return T{} + x;
}

/** Held to -8 .. 8, non-finite values to 0. */
inline float sanitize (float x) noexcept
{
    return laneClampedOrZero (x, -8.0f, 8.0f);
}

template <typename Batch>
inline Batch sanitize (Batch x) noexcept
{
    return FloatBatch::clampedOrZero (x, -8.0f, 8.0f);
}

/** x < lo ? lo : std::min (hi, x). */
inline float clamp (float x, float lo, float hi) noexcept
{
    return x < lo ? lo : std::min (hi, x);
}

template <typename Batch>
inline Batch clamp (Batch x, float lo, float hi) noexcept
{
    return FloatBatch::clamp (x, lo, hi);
}

/** Rounds magnitudes below about 3.7e-9 to zero; needs strict IEEE single precision. */
template <typename T>
inline T flush (T x) noexcept
{
    return (x + 0.1f) - 0.1f;
}

/** Held to -6 .. 6 (non-finite values to 0) and bent beyond +-1.5. */
inline float softClip (float x) noexcept
{
    auto y = laneClampedOrZero (x, -6.0f, 6.0f);
    if (std::abs (y) > 1.5f)
    {
        const auto e = std::abs (y) - 1.5f;
        y = std::copysign (1.5f + e / (1.0f + 0.35f * e), y);
    }
    return y;
}

template <typename Batch>
inline Batch softClip (Batch x) noexcept
{
    using Ints = FloatBatch::IntsOf<FloatBatch::widthOf<Batch>>;
    const auto y = FloatBatch::clampedOrZero (x, -6.0f, 6.0f);
    // The sign bit apart, as std::abs and std::copysign take it.
    const auto bits = reinterpret_cast<Ints> (y);
    const auto sign = bits & static_cast<std::int32_t> (0x80000000u);
    const auto magnitude = reinterpret_cast<Batch> (bits & 0x7FFFFFFF);
    const auto e = magnitude - 1.5f;
    const auto bent = 1.5f + e / (1.0f + 0.35f * e);
    return magnitude > 1.5f ? reinterpret_cast<Batch> (reinterpret_cast<Ints> (bent) | sign) : y;
}

/** body (T {}, i) for i = 0, Width, 2 Width ... with T a batch of Width while a whole batch
    remains, then for each sample left with T = float. */
template <int Width, typename Body>
inline void forEachBatch (int numSamples, Body&& body) noexcept
{
    int i = 0;
    for (; i + Width <= numSamples; i += Width)
        body (FloatBatch::FloatsOf<Width> {}, i);
    for (; i < numSamples; ++i)
        body (0.0f, i);
}

/** forEachBatch with eight lanes in the x86-64-v3 build and four in the baseline one, whose
    registers hold four. */
template <typename Body>
inline void forEachBatch (int numSamples, Body&& body) noexcept
{
    if (CpuDispatch::runsX86_64_v3Builds())
        forEachBatch<8> (numSamples, body);
    else
        forEachBatch<4> (numSamples, body);
}
} // namespace ReverbLanes
