#pragma once

#include "DifferenceFunction.h"
#include "HalfbandDecimator.h"
#include "LagProbe.h"

#include <vector>

/** YIN's period search over one window: the lags of the cumulative-mean-normalised difference n
    (n[0] = 1, n[t] = t d[t] / (d[1] + ... + d[t])) and the lag of the period, found as the first
    local minimum of n below a threshold, else the lowest one below 1.

    Above 11 kHz the curve over all lags would cost the most by far, so the search runs on the
    window decimated to 5.5 kHz or more (HalfbandDecimator). Each minimum that curve shows is
    settled downhill into the full-rate minimum it leads to, where n is taken at single lags
    (LagProbe); a minimum only a few decimated lags wide (a high note's) may lie well below the
    curve there, so it is settled with more room. At lower rates the curve is the full-rate one.
    prepare() allocates; the rest does not for windows up to the prepared length. */
class PeriodSearch
{
public:
    void prepare (int maxCount);

    /** Builds the curves of a window for lags up to tauMax; the window must stay unchanged while
        the search is used. */
    void setWindow (const float* x, int count, float rate, int tauMax);

    /** The period's lag within firstLag .. lastLag, or -1 when n has no local minimum below 1. */
    int find (int firstLag, int lastLag, float threshold) noexcept;

    /** n at a full-rate lag 0 .. tauMax. */
    float normalised (int lag) noexcept;

    /** False when n at the lag is clearly not below value: the decimated curve says so with room
        to spare, and it need not be taken at the full rate. */
    bool mayBeBelow (int lag, float value) const noexcept;

private:
    struct Curve
    {
        int factor = 1; // full-rate lags per lag
        int lags = 0;   // n over 0 .. lags
        std::vector<float> difference, normalised;
        std::vector<double> runningSums;

        void resize (int newLags);
        void normalise() noexcept;
        /** n through the parabola of its three lags nearest to a full-rate lag. */
        float estimate (int fullRateLag) const noexcept;
    };

    struct Minimum
    {
        int start = -1;      // the full-rate lag to settle from
        float value = 1.0f;  // the curve's value there
        float margin = 0.0f; // how far n may lie below it
    };

    Minimum minimumAt (const Curve& curve, int lag) const noexcept;
    int settle (int start, int firstLag, int lastLag) noexcept;

    /** The curve's local minima within firstLag .. lastLag, shortest lags first. */
    template <typename Visit>
    void forEachMinimum (int firstLag, int lastLag, Visit&& visit) const;

    HalfbandDecimator decimator;
    DifferenceFunction<double> exactDifference;
    DifferenceFunction<float> coarseDifference;
    std::vector<float> coarseWindow;
    std::vector<double> coarseCorrelation;
    Curve coarse;
    LagProbe probe;
};
