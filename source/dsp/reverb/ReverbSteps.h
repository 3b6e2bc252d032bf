#pragma once

#include "dsp/shared/Lanes.h"

#include <cmath>
#include <cstdint>

/** The reverbs' own sample steps, for a float or a batch of consecutive samples (Lanes.h): each
    lane of a batch goes through the same single-precision operations in the same order as the
    float does, so it holds the same bits. Audio thread or any; no state. */
namespace ReverbSteps
{
/** Held to -8 .. 8, non-finite values to 0. */
template <typename T>
inline T sanitize (T x) noexcept
{
    return Lanes::clampedOrZero (x, -8.0f, 8.0f);
}

/** Rounds magnitudes below about 3.7e-9 to zero (what is below the precision of 0.1f); needs
    strict IEEE single precision. */
template <typename T>
inline T flush (T x) noexcept
{
    return (x + 0.1f) - 0.1f;
}

/** Held to -6 .. 6 (non-finite values to 0) and bent beyond +-1.5. */
inline float softClip (float x) noexcept
{
    auto y = Lanes::clampedOrZero (x, -6.0f, 6.0f);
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
    const auto y = Lanes::clampedOrZero (x, -6.0f, 6.0f);
    // The sign bit apart, as std::abs and std::copysign take it.
    const auto sign = Lanes::bitsOf (y) & static_cast<std::int32_t> (0x80000000u);
    const auto magnitude = Lanes::abs (y);
    const auto e = magnitude - 1.5f;
    const auto bent = 1.5f + e / (1.0f + 0.35f * e);
    return Lanes::select (magnitude > 1.5f, Lanes::fromBits (Lanes::bitsOf (bent) | sign), y);
}
} // namespace ReverbSteps
