#pragma once

#include <array>
#include <vector>

/** YIN's normalised difference n[t] = t d[t] / (d[1] + ... + d[t]) of a window at single lags,
    where d[t] is the sum over j < count - t of (x[j] - x[j + t])^2, without the curve over all
    lags: for a period search that ran on the window decimated by `factor` and settles the lags
    it found at the full rate.

    d[t] is summed directly. The running sum of d up to t is the sum of the samples' squares
    over those lags, taken exactly, less twice the sum of the autocorrelation up to t, which
    comes from the decimated window's: factor times its value, straight between its lags, plus
    what the decimation filtered out, which adds up to minus half its energy. That sum is small
    beside the squares: where n is below 1, around the minima a search decides on, it is right
    to about a percent, and a parabola through neighbouring lags, which share the error, hardly
    moves. At short lags far from a period, where n is large, the energy above the decimated
    band can put it further off. Values asked for are remembered until the next window.

    prepare() allocates; nothing else does for windows up to the prepared length. */
class LagProbe
{
public:
    void prepare (int maxCount);

    /** The window and the decimated autocorrelation r[0..coarseLags] (the sum over i of
        y[i] y[i + m]) must stay unchanged while the probe is used. */
    void setWindow (const float* samples, int count, int factor, const double* coarseCorrelation, int coarseLags);

    /** n at a lag: 1 at lag 0, 0 from the window's length on. */
    float normalised (int lag) noexcept;

private:
    /** d of a window at a lag from 1 to count - 1. */
    static double difference (const float* x, int count, int lag) noexcept;

    /** d[1] + ... + d[lag], for lag from 1 to count - 1. */
    double runningSum (int lag) const noexcept;

    struct Known
    {
        int lag;
        double difference, runningSum;
        float value;
    };

    const Known* find (int lag) const noexcept;
    double correlationSum (int lag) const noexcept;

    const float* x = nullptr;
    int count = 0;
    int factor = 1;
    double energy = 0.0;
    double filteredEnergy = 0.0;       // the window's energy that the decimated one does not stand for
    const double* coarse = nullptr;    // r of the decimated window
    int coarseLags = 0;
    std::vector<double> coarseRunning; // coarseRunning[m] = r[1] + ... + r[m]

    std::array<Known, 64> known {};
    int knownCount = 0, nextSlot = 0;
};
