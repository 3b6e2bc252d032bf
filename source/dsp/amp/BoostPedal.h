#pragma once

#include "../shared/Biquad.h"
#include "../shared/LastInputs.h"
#include "../shared/LinearRamp.h"
#include "RampedGain.h"

struct ParameterSnapshot;

/** The "ZAR" boost: a band-passed, driven and soft-clipped copy added to the signal in
    parallel, scaled by its switch and amount. Mono, audio thread. */
class BoostPedal
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    /** While settling, the switch and gain ramps take each new target at once. */
    void setSettling (bool shouldSettle) noexcept;

    void designFixedFilters (double sampleRate) noexcept;
    void updateFilters (const ParameterSnapshot& p, double sampleRate) noexcept;
    void invalidateCaches() noexcept { bandPassCache.invalidate(); }

    /** wet: scratch of at least n samples for the parallel path. */
    void process (float* x, int n, const ParameterSnapshot& p, float* wet) noexcept;

private:
    Biquad bandPass;
    DesignInputs<2> bandPassCache;
    RampedGain driveGain;
    LinearRamp on, amount;
};
