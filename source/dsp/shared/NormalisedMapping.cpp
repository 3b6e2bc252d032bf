/*
 * Maps 0..1 onto a logarithmic range, bent so that an input of 0.5 lands on the midpoint.
 */
#include "NormalisedMapping.h"

#include <algorithm>
#include <cmath>

float mapNormalisedWithMidpoint (float x, float minimum, float midpoint, float maximum) noexcept
{
    const auto t = std::clamp (x, 0.0f, 1.0f);
    const auto lo = std::max (minimum, 0.05f);
    const auto hi = std::max (maximum, lo + 0.05f);
    const auto m = lo + 0.01f > midpoint ? lo + 0.01f : std::min (hi - 0.01f, midpoint);
    const auto ratio = hi / lo;

    if (ratio <= 1.0001f)
        return lo;

    const auto p = std::clamp (std::log (m / lo) / std::log (ratio), 0.01f, 0.99f);
    // e makes 0.5^e equal p, so t = 0.5 yields lo ratio^p = m; e.g. lo 1, hi 100, m 10 gives p
    // 0.5, e 1.
    auto e = std::log (p) / std::log (0.5f);

    if (! std::isfinite (e) || e < 0.05f)
        e = 1.0f;

    return lo * std::pow (ratio, std::pow (t, e));
}
