#pragma once

#include <array>
#include <vector>

/** YIN's normalised difference n[t] = t d[t] / (d[1] + ... + d[t]) of a window at single lags,
    where d[t] is the sum over j < count - t of (x[j] - x[j + t])^2, without the curve over all
    lags: for a period search that ran on a decimated copy of the window and settles its lags
    at the full rate.

    d[t] is summed directly. The running sum of d below t comes from the window's energy and
    prefix sums (sum of d[1..t] = the energy terms of the lags less twice the sum of x[j] x[i]
    over the pairs at most t apart), computed once per window; neighbouring lags take it from
    each other. Values asked for are remembered until the next window.

    prepare() allocates; nothing else does for windows up to the prepared length. */
class LagProbe
{
public:
    void prepare (int maxCount);

    /** The window must stay unchanged while the probe is used. */
    void setWindow (const float* samples, int count);

    /** n at a lag: 1 at lag 0, 0 from the window's length on. */
    float normalised (int lag) noexcept;

    /** d at a lag from 1 to count - 1. */
    double difference (int lag) const noexcept;

    /** d[1] + ... + d[lag], for lag from 1 to count - 1. */
    double runningSum (int lag) const noexcept;

private:
    struct Known
    {
        int lag;
        double difference, runningSum;
        float value;
    };

    const Known* find (int lag) const noexcept;

    const float* x = nullptr;
    int count = 0;
    double energy = 0.0;
    double pairsBelow = 0.0;         // sum of x[j] x[i] over i <= j
    std::vector<double> prefixSums;  // prefixSums[k] = x[0] + ... + x[k - 1]

    std::array<Known, 64> known {};
    int knownCount = 0, nextSlot = 0;
};
