#pragma once

#include <cmath>

/** The parabola through (-1, a), (0, b), (1, c): the tuner's peak and trough interpolation. */
namespace Parabola
{
/** Where it turns, limited to half a step either way; 0 when it is flat. */
inline float vertexOffset (float a, float b, float c) noexcept
{
    const auto curvature = 2.0f * (a - 2.0f * b + c);

    if (std::abs (curvature) <= 1.0e-9f)
        return 0.0f;

    const auto offset = (a - c) / curvature;
    return offset < -0.5f ? -0.5f : (offset > 0.5f ? 0.5f : offset);
}

/** Its value at u. */
inline float at (float a, float b, float c, float u) noexcept
{
    return b + 0.5f * u * (c - a) + 0.5f * u * u * (a - 2.0f * b + c);
}
} // namespace Parabola
