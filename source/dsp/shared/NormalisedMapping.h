#pragma once

/** Maps x in 0..1 onto minimum..maximum on a skewed logarithmic scale that passes through
    midpoint at x = 0.5 (the reverb decay scale). Pure; any thread. */
float mapNormalisedWithMidpoint (float x, float minimum, float midpoint, float maximum) noexcept;
