#include "LagProbe.h"

#include "SquareSums.h"
#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/Lanes.h"

#include <algorithm>

void LagProbe::prepare (int maxCount)
{
    coarseRunning.assign ((size_t) std::max (0, maxCount) / 2 + 2, 0.0);
}

GALDREN_DISPATCHED void LagProbe::setWindow (const float* samples, int newCount, int newFactor, const double* coarseCorrelation, int newCoarseLags)
{
    if ((int) coarseRunning.size() < newCoarseLags + 1)
        coarseRunning.resize ((size_t) newCoarseLags + 1); // only for windows longer than prepared for

    x = samples;
    count = newCount;
    factor = newFactor;
    coarse = coarseCorrelation;
    coarseLags = newCoarseLags;
    knownCount = nextSlot = 0;

    energy = SquareSums::plain (x, count);
    filteredEnergy = std::max (0.0, energy - factor * coarse[0]);

    coarseRunning[0] = 0.0;
    for (int m = 1; m <= coarseLags; ++m)
        coarseRunning[(size_t) m] = coarseRunning[(size_t) m - 1] + coarse[m];
}

const LagProbe::Known* LagProbe::find (int lag) const noexcept
{
    for (int i = 0; i < knownCount; ++i)
        if (known[(size_t) i].lag == lag)
            return &known[(size_t) i];
    return nullptr;
}

float LagProbe::normalised (int lag) noexcept
{
    if (lag <= 0)
        return 1.0f;
    if (lag >= count)
        return 0.0f;
    if (const auto* entry = find (lag))
        return entry->value;

    const auto d = difference (x, count, lag);
    double sum;
    if (const auto* below = find (lag - 1))
        sum = below->runningSum + d;
    else if (const auto* above = find (lag + 1))
        sum = above->runningSum - above->difference;
    else
        sum = runningSum (lag);

    const auto value = (float) (lag * d / (std::max (0.0, sum) + 1.0e-12));
    known[(size_t) nextSlot] = { lag, d, sum, value };
    nextSlot = (nextSlot + 1) % (int) known.size();
    knownCount = std::min (knownCount + 1, (int) known.size());
    return value;
}

GALDREN_DISPATCHED double LagProbe::difference (const float* x, int count, int lag) noexcept
{
    // eight float sums side by side: every term is positive, so they lose nothing that matters
    const auto terms = count - lag;
    return Lanes::atBuildWidth ([&] (auto width) {
        using Floats = Lanes::Floats<width>;
        SquareSums::EightSums<width> sums;
        auto j = 0;
        for (; j + sums.count <= terms; j += sums.count)
            sums.add (j, [&] (int at) {
                const auto diff = Lanes::load<Floats> (x + at) - Lanes::load<Floats> (x + at + lag);
                return diff * diff;
            });

        auto total = sums.total();
        for (; j < terms; ++j)
        {
            const auto diff = (double) x[j] - (double) x[j + lag];
            total += diff * diff;
        }
        return total;
    });
}

GALDREN_DISPATCHED double LagProbe::runningSum (int lag) const noexcept
{
    // Squares: d[t] holds x[j]^2 for j < count - t and for j >= t, so over t = 1 .. lag each
    // sample counts 2 lag times, less once for each t that leaves it out at either end.
    // x[i] is missing from the tails of t - i lags, x[count - t + i] from the heads of i + 1 lags.
    const auto t = lag;
    const auto missed = SquareSums::weighted (x, t, (float) t, -1.0f)
                        + SquareSums::weighted (x + count - t, t, 1.0f, 1.0f);

    return 2.0 * t * energy - missed - 2.0 * correlationSum (lag);
}

double LagProbe::correlationSum (int lag) const noexcept
{
    // r at the full rate is about factor times the decimated r at lag / factor; between the
    // decimated lags it is taken as straight, whose sum over a whole step of factor lags is known.
    const auto step = std::min (lag / factor, coarseLags - 1);
    const auto rest = lag - step * factor;
    const auto* const r = coarse;

    auto sum = factor * coarseRunning[(size_t) step] + 0.5 * (factor - 1) * (r[0] - r[step]);
    sum += rest * r[step] + (r[step + 1] - r[step]) * rest * (rest + 1) / (2.0 * factor);

    // what the decimation filtered out has no part near DC, so its r sums to about -energy / 2
    return factor * sum - 0.5 * filteredEnergy;
}
