#pragma once

#include "../shared/LaneWidth.h"
#include "../shared/LastInputs.h"
#include "../shared/LinearRamp.h"
#include "BlockOps.h"

#include <juce_dsp/juce_dsp.h>

/** A gain that glides to each new target over 23 ms; a steady gain is applied exactly.

    Starts at 0 after construction and after prepare, so the gain first set after either rises
    from silence. Audio thread. */
class RampedGain
{
public:
    void prepare (double sampleRate) noexcept
    {
        ramp.reset (sampleRate, 0.023);
        ramp.setCurrentAndTargetValue (0.0f);
        decibels.invalidate();
    }
    void snapToTarget() noexcept { ramp.setCurrentAndTargetValue (ramp.getTargetValue()); }
    /** See LinearRamp::setSettling. */
    void setSettling (bool shouldSettle) noexcept { ramp.setSettling (shouldSettle); }

    void setGainLinear (float gain) noexcept { ramp.setTargetValue (gain); }
    /** BlockOps::decibelsToGain (db); the same db again leaves the target it set. */
    void setGainDecibels (float db) noexcept
    {
        if (decibels.changed ({db}))
            setGainLinear (BlockOps::decibelsToGain (db));
    }

    void process (float* x, int n) noexcept
    {
        if (ramp.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
                x[i] *= ramp.getNextValue();
        }
        else if (ramp.getTargetValue() != 1.0f) // x * 1 is x, bit for bit
        {
            BlockOps::scale (x, n, ramp.getTargetValue());
        }
    }

    /** first.process (x, n), then second.process (x, n), bit for bit: one pass while second holds. */
    static void processInTurn (RampedGain& first, RampedGain& second, float* x, int n) noexcept
    {
        if (second.ramp.isSmoothing())
        {
            first.process (x, n);
            second.process (x, n);
            return;
        }

        first.forEachGain (n, [x, g2 = second.ramp.getTargetValue()] (int i, float g) { x[i] = x[i] * g * g2; });
    }

    /** Calls fn (i, g) for i from 0 to n - 1, g the gain process() gives sample i (x * g is
        process() bit for bit, a steady gain of 1 included): for a caller that applies the gain
        in a loop of its own. */
    template <typename Fn>
    void forEachGain (int n, Fn&& fn) noexcept
    {
        forEachRampValue (ramp, n, fn);
    }

    /** forEachGain for a body written over its sample type, body.template operator()<T> (i, g)
        on the samples from i: batches of the build's width while the gain holds, one sample at a
        time while it glides. */
    template <typename Body>
    void forEachGainInBatches (int n, Body&& body) noexcept
    {
        if (ramp.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
                body.template operator()<float> (i, ramp.getNextValue());
            return;
        }

        const auto g = ramp.getTargetValue();
        Lanes::forEachBatchAtBuildWidth (n, [&]<typename T> (int i) { body.template operator()<T> (i, g); });
    }

    const LinearRamp& getRamp() const noexcept { return ramp; }

private:
    LinearRamp ramp;
    LastInputs<1> decibels;
};
