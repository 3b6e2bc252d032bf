#pragma once

#include "../shared/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

/** A gain that glides to each new target over 23 ms; a steady gain is applied exactly.

    Starts at 0, so a gain never set since construction rises from silence. Audio thread. */
class RampedGain
{
public:
    void prepare (double sampleRate) noexcept { ramp.reset (sampleRate, 0.023); }
    void snapToTarget() noexcept { ramp.setCurrentAndTargetValue (ramp.getTargetValue()); }

    void setGainLinear (float gain) noexcept { ramp.setTargetValue (gain); }
    void setGainDecibels (float db) noexcept { setGainLinear (juce::Decibels::decibelsToGain (db, -100.0f)); }

    void process (float* x, int n) noexcept
    {
        if (ramp.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
                x[i] *= ramp.getNextValue();
        }
        else
        {
            juce::FloatVectorOperations::multiply (x, ramp.getTargetValue(), n);
        }
    }

    const LinearRamp& getRamp() const noexcept { return ramp; }

private:
    LinearRamp ramp;
};
