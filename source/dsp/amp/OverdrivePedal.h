#pragma once

#include "../shared/Biquad.h"
#include "../shared/LastInputs.h"
#include "../shared/LinearRamp.h"
#include "RampedGain.h"

struct ParameterSnapshot;

/** The "VEVOV" overdrive pedal: high-pass, drive into tanh, mid hump, tone low-pass, bite peak,
    level. Mono, audio thread; fades in and out with its switch. */
class OverdrivePedal
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    /** While settling, the switch and gain ramps take each new target at once. */
    void setSettling (bool shouldSettle) noexcept;

    /** The designs that do not depend on the knobs (prepare, sample-rate change). */
    void designFixedFilters (double sampleRate) noexcept;
    /** Knob-dependent designs, each only when its inputs moved. */
    void updateFilters (const ParameterSnapshot& p, double sampleRate) noexcept;
    void invalidateCaches() noexcept;

    void process (float* x, int n, const ParameterSnapshot& p, float* dry) noexcept;

    /** tanh drive factor for the drive knob (0..10). */
    static float shaperDrive (float drive) noexcept;

private:
    Biquad preHighPass, midPeak, toneLowPass, bitePeak;
    DesignInputs<1> preHighPassCache, bitePeakCache;
    DesignInputs<2> toneLowPassCache;
    RampedGain driveGain, fixedGain, volumeGain;
    LinearRamp on;

    void clearFilterStates() noexcept;
};
