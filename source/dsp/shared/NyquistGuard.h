#pragma once

#include <algorithm>

/** The one rule for every filter design: its frequency is held at or below 0.45 x the sample
    rate. At Nyquist and above, the RBJ, bilinear and state-variable designs turn unstable or
    meaningless, and at the low rates some hosts run (8 to 22.05 kHz) the amp's presence, cut and
    voicing filters lie there. (Exponential one-poles stay stable at any cut-off and need no hold.)
    Any thread; no state. */
namespace NyquistGuard
{
inline constexpr double highestFraction = 0.45;

/** hz, or 0.45 x sampleRate when that is lower; unchanged while no rate is known (0 or less). */
inline float belowNyquist (float hz, double sampleRate) noexcept
{
    return sampleRate > 0.0 ? std::min (hz, static_cast<float> (highestFraction * sampleRate)) : hz;
}
} // namespace NyquistGuard
