#include "LagProbe.h"

#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/FloatBatch.h"

#include <algorithm>
#include <cstring>

namespace
{
using Doubles = double __attribute__ ((vector_size (4 * sizeof (double))));
using FourFloats = float __attribute__ ((vector_size (4 * sizeof (float))));

Doubles loadDoubles (const float* source) noexcept
{
    FourFloats v;
    std::memcpy (&v, source, sizeof (v));
    return __builtin_convertvector (v, Doubles);
}

Doubles loadDoubles (const double* source) noexcept
{
    Doubles v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

double sumOf (Doubles v) noexcept
{
    return (v[0] + v[1]) + (v[2] + v[3]);
}
} // namespace

void LagProbe::prepare (int maxCount)
{
    prefixSums.assign ((size_t) std::max (0, maxCount) + 1, 0.0);
}

GALDREN_DISPATCHED void LagProbe::setWindow (const float* samples, int newCount)
{
    if ((int) prefixSums.size() < newCount + 1)
        prepare (newCount); // only for windows longer than prepared for

    x = samples;
    count = newCount;
    knownCount = nextSlot = 0;

    auto running = 0.0, squares = 0.0, pairs = 0.0;
    prefixSums[0] = 0.0;
    for (int j = 0; j < count; ++j)
    {
        const auto value = (double) x[j];
        running += value;
        prefixSums[(size_t) j + 1] = running;
        squares += value * value;
        pairs += value * running;
    }
    energy = squares;
    pairsBelow = pairs;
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

    const auto d = difference (lag);
    double sum;
    if (const auto* below = find (lag - 1))
        sum = below->runningSum + d;
    else if (const auto* above = find (lag + 1))
        sum = above->runningSum - above->difference;
    else
        sum = runningSum (lag);

    const auto value = (float) (lag * d / (sum + 1.0e-12));
    known[(size_t) nextSlot] = { lag, d, sum, value };
    nextSlot = (nextSlot + 1) % (int) known.size();
    knownCount = std::min (knownCount + 1, (int) known.size());
    return value;
}

GALDREN_DISPATCHED double LagProbe::difference (int lag) const noexcept
{
    // eight float sums side by side: every term is positive, so they lose nothing that matters
    const auto terms = count - lag;
    auto sums = FloatBatch::splat (0.0f);
    auto j = 0;
    for (; j + FloatBatch::size <= terms; j += FloatBatch::size)
    {
        const auto diff = FloatBatch::load (x + j) - FloatBatch::load (x + j + lag);
        sums += diff * diff;
    }

    auto total = 0.0;
    for (int lane = 0; lane < FloatBatch::size; ++lane)
        total += sums[lane];
    for (; j < terms; ++j)
    {
        const auto diff = (double) x[j] - (double) x[j + lag];
        total += diff * diff;
    }
    return total;
}

GALDREN_DISPATCHED double LagProbe::runningSum (int lag) const noexcept
{
    // Energy terms: d[t] holds x[j]^2 for j < count - t and for j >= t, so over t = 1 .. lag each
    // sample counts 2 lag times, less once for each t that leaves it out at either end.
    const auto t = lag;
    auto headMissed = Doubles {}, tailMissed = Doubles {};
    const auto ramp = Doubles { 0.0, 1.0, 2.0, 3.0 };
    auto i = 0;
    for (; i + 4 <= t; i += 4)
    {
        const auto early = loadDoubles (x + i), late = loadDoubles (x + count - t + i);
        headMissed += (t - i - ramp) * early * early; // x[i] is missing from the tails of t - i lags
        tailMissed += (i + 1 + ramp) * late * late;   // x[count - t + i] from the heads of i + 1 lags
    }
    auto missed = sumOf (headMissed) + sumOf (tailMissed);
    for (; i < t; ++i)
    {
        const auto early = (double) x[i], late = (double) x[count - t + i];
        missed += (t - i) * early * early + (i + 1) * late * late;
    }

    // Pairs j < i <= j + t: sum over j of x[j] times the samples after it, up to t on.
    const auto total = prefixSums[(size_t) count];
    auto pairSums = Doubles {};
    const auto within = count - t; // for j from here on, the samples after j run to the end
    auto j = 0;
    for (; j + 4 <= within; j += 4)
        pairSums += loadDoubles (x + j) * loadDoubles (prefixSums.data() + j + t + 1);
    auto pairs = sumOf (pairSums);
    for (; j < within; ++j)
        pairs += x[j] * prefixSums[(size_t) (j + t + 1)];
    pairs += total * (total - prefixSums[(size_t) within]) - pairsBelow;

    return 2.0 * t * energy - missed - 2.0 * pairs;
}
