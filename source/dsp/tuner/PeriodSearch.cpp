#include "PeriodSearch.h"

#include "Parabola.h"
#include "dsp/shared/CpuDispatch.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr float lowestSearchRate = 5512.5f; // the decimated curve's rate, at least
constexpr int shortestCoarseWindow = 160;   // decimated samples, at least: an onset spans a few of them
constexpr float coarseMargin = 0.1f;        // how far the decimated curve may lie above n
constexpr float shortPeriodMargin = 0.5f;   // the same where a period spans under 8 of its lags
constexpr int maxSettled = 8;               // minima settled before the threshold is given up
constexpr int lowestCount = 4;              // lowest minima settled when nothing is below it
} // namespace

void PeriodSearch::Curve::resize (int newLags)
{
    lags = newLags;
    difference.resize ((size_t) lags + 2);
    normalised.resize ((size_t) lags + 2);
    difference[0] = 0.0f;
}

void PeriodSearch::Curve::normalise() noexcept
{
    // the running sums first, so the divisions can run side by side
    runningSums.resize ((size_t) lags + 1);
    double runningSum = 0.0;
    for (int tau = 1; tau <= lags; ++tau)
        runningSums[(size_t) tau] = runningSum += difference[(size_t) tau];

    normalised[0] = 1.0f;
    for (int tau = 1; tau <= lags; ++tau)
        normalised[(size_t) tau] = (float) (tau * (double) difference[(size_t) tau] / (runningSums[(size_t) tau] + 1.0e-12));
}

float PeriodSearch::Curve::estimate (int fullRateLag) const noexcept
{
    const auto at = (double) fullRateLag / factor;
    const auto centre = std::clamp ((int) (at + 0.5), 1, std::max (1, lags - 1));
    const auto& n = normalised;
    return Parabola::at (n[(size_t) centre - 1], n[(size_t) centre], n[(size_t) centre + 1], (float) (at - centre));
}

void PeriodSearch::prepare (int maxCount)
{
    const auto count = (size_t) std::max (0, maxCount);
    decimator.prepare (maxCount);
    exactDifference.prepare (maxCount);
    coarseDifference.prepare (maxCount);
    coarseWindow.assign (count / 2 + 1, 0.0f);
    coarseCorrelation.reserve (count + 2);
    coarse.difference.reserve (count + 2);
    coarse.normalised.reserve (count + 2);
    coarse.runningSums.reserve (count + 2);
    probe.prepare (maxCount);
}

GALDREN_DISPATCHED void PeriodSearch::setWindow (const float* x, int count, float rate, int tauMax)
{
    auto factor = 1;
    while (rate / (float) (2 * factor) >= lowestSearchRate && count / (2 * factor) >= shortestCoarseWindow && tauMax / (2 * factor) >= 8)
        factor *= 2;

    coarse.factor = factor;

    if (factor == 1)
    {
        coarse.resize (tauMax);
        exactDifference.compute (x, count, tauMax, coarse.difference.data());
        coarse.normalise();
        return;
    }

    if ((int) coarseWindow.size() < count / 2 + 1)
        coarseWindow.resize ((size_t) count / 2 + 1); // only for windows longer than prepared for

    const auto coarseCount = decimator.process (x, count, factor, coarseWindow.data());

    coarse.resize (std::min (coarseCount - 1, tauMax / factor + 2));
    coarseCorrelation.resize ((size_t) coarse.lags + 2);
    coarseDifference.compute (coarseWindow.data(), coarseCount, coarse.lags, coarse.difference.data(), coarseCorrelation.data());
    coarse.normalise();
    probe.setWindow (x, count, factor, coarseCorrelation.data(), coarse.lags);
}

float PeriodSearch::normalised (int lag) noexcept
{
    return coarse.factor == 1 ? coarse.normalised[(size_t) lag] : probe.normalised (lag);
}

bool PeriodSearch::mayBeBelow (int lag, float value) const noexcept
{
    return coarse.factor == 1 || coarse.estimate (lag) < value + (lag < 8 * coarse.factor ? shortPeriodMargin : coarseMargin);
}

PeriodSearch::Minimum PeriodSearch::minimumAt (const Curve& curve, int lag) const noexcept
{
    const auto& n = curve.normalised;
    const auto a = n[(size_t) lag - 1], b = n[(size_t) lag], c = n[(size_t) lag + 1];

    if (! (b <= a && b <= c))
        return {};
    if (curve.factor == 1)
        return { lag, b, 0.0f };

    // A minimum a few lags wide falls between them: a parabola through the nearest three can
    // miss its depth by much more than one that spans many lags.
    const auto offset = Parabola::vertexOffset (a, b, c);
    return { (int) std::lround (curve.factor * (lag + offset)), Parabola::at (a, b, c, offset), lag < 8 ? shortPeriodMargin : coarseMargin };
}

template <typename Visit>
void PeriodSearch::forEachMinimum (int firstLag, int lastLag, Visit&& visit) const
{
    const auto last = coarse.factor == 1 ? lastLag : std::min (coarse.lags - 1, lastLag / coarse.factor + 1);
    for (int m = std::max (1, firstLag / coarse.factor); m <= last; ++m)
        if (const auto minimum = minimumAt (coarse, m); minimum.start >= 0 && ! visit (minimum))
            return;
}

int PeriodSearch::settle (int start, int firstLag, int lastLag) noexcept
{
    // downhill to a local minimum of n, within a few decimated lags
    const auto maxSteps = 2 * coarse.factor + 2;
    auto lag = std::clamp (start, firstLag, lastLag);
    for (int steps = 0; lag > firstLag && normalised (lag - 1) < normalised (lag); ++steps, --lag)
        if (steps > maxSteps)
            return -1;
    for (int steps = 0; lag < lastLag && normalised (lag + 1) < normalised (lag); ++steps, ++lag)
        if (steps > maxSteps)
            return -1;

    const auto value = normalised (lag);
    return value <= normalised (lag - 1) && value <= normalised (lag + 1) ? lag : -1;
}

GALDREN_DISPATCHED int PeriodSearch::find (int firstLag, int lastLag, float threshold) noexcept
{
    if (firstLag > lastLag)
        return -1;

    // The first minimum below the threshold. The decimated curves' minima are settled in turn
    // while they may be below it; at a factor of 1 they are the full-rate minima themselves.
    const auto exact = coarse.factor == 1;
    std::array<int, maxSettled + lowestCount> settled {};
    auto settledCount = 0;
    auto found = -1;

    forEachMinimum (firstLag, lastLag, [&] (Minimum minimum) {
        if (! (minimum.value < threshold + minimum.margin))
            return true;
        if (! exact && settledCount == maxSettled)
            return false;

        const auto lag = settle (minimum.start, firstLag, lastLag);
        if (lag >= 0 && normalised (lag) < threshold)
        {
            found = lag;
            return false;
        }
        if (lag >= 0 && settledCount < maxSettled)
            settled[(size_t) settledCount++] = lag;
        return true;
    });

    if (found >= 0)
        return found;

    // Else the lowest minimum below 1: among those settled already and the few of the
    // decimated curves that may be lowest at the full rate, whose order there may differ.
    std::array<Minimum, lowestCount> lowest {};
    const auto lowestPossible = [] (const Minimum& m) { return m.start < 0 ? 1.0f : m.value - m.margin; };
    forEachMinimum (firstLag, lastLag, [&] (Minimum minimum) {
        if (minimum.value >= 1.0f + minimum.margin)
            return true;
        for (auto& slot : lowest)
            if (lowestPossible (minimum) < lowestPossible (slot))
                std::swap (minimum, slot);
        return true;
    });

    for (size_t i = 0; i < (exact ? 1 : lowest.size()); ++i)
        if (lowest[i].start >= 0)
            if (const auto lag = settle (lowest[i].start, firstLag, lastLag); lag >= 0)
                settled[(size_t) settledCount++] = lag;

    auto foundValue = 1.0f;
    for (int i = 0; i < settledCount; ++i)
    {
        const auto lag = settled[(size_t) i];
        const auto value = normalised (lag);
        if (value < foundValue || (value == foundValue && lag < found))
        {
            found = lag;
            foundValue = value;
        }
    }
    return found;
}
