#pragma once

#include "../shared/BallisticsEnvelope.h"
#include "../shared/LinearRamp.h"
#include "RampedGain.h"

#include <juce_dsp/juce_dsp.h>

struct ParameterSnapshot;

/** The "VODO" compressor pedal: 6:1 above a threshold set by the compression knob, peak
    detector (1 ms / 100 ms), makeup and level, then a soft tanh output stage.
    Mono, audio thread; fades in and out with its switch. */
class CompressorPedal
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    /** While settling, the switch and gain ramps take each new target at once. */
    void setSettling (bool shouldSettle) noexcept;

    /** dry: scratch of at least n samples for the switch crossfade. */
    void process (float* x, int n, const ParameterSnapshot& p, float* dry) noexcept;

private:
    BallisticsEnvelope detector;
    RampedGain makeup, output;
    LinearRamp on;
};
