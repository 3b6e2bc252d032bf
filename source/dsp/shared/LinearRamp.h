#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

/** A linear glide from the current value to a target over a fixed number of steps.

    The one ramp type of the signal engine (gains, mixes, switches, cut-offs). It behaves like
    juce::SmoothedValue<float, Linear> with one difference: a new target within float tolerance
    of the current target starts no ramp, so values that round differently do not restart a
    glide. Audio thread only; no allocation.
*/
class LinearRamp
{
public:
    /** A ramp of seconds x sampleRate steps (rounded down); snaps to the target. */
    void reset (double sampleRate, double rampSeconds) noexcept
    {
        reset (static_cast<int> (std::floor (rampSeconds * sampleRate)));
    }

    /** A ramp of numSteps steps; snaps to the target. */
    void reset (int numSteps) noexcept
    {
        stepsToTarget = std::max (0, numSteps);
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float newValue) noexcept
    {
        target = current = newValue;
        countdown = 0;
    }

    /** While settling, every new target is taken at once, as by a ramp that reached it long ago. */
    void setSettling (bool shouldSettle) noexcept { settling = shouldSettle; }

    void setTargetValue (float newValue) noexcept
    {
        // The same finite target again, the usual case, decided by the cheapest test first.
        if (newValue - target == 0.0f || nearlyEqual (newValue, target))
            return;

        if (stepsToTarget <= 0 || settling)
        {
            setCurrentAndTargetValue (newValue);
            return;
        }

        target = newValue;
        countdown = stepsToTarget;
        step = (target - current) / static_cast<float> (countdown);
    }

    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown > 0 ? current + step : target;
        return current;
    }

    float skip (int numSamples) noexcept
    {
        if (numSamples >= countdown)
        {
            setCurrentAndTargetValue (target);
            return target;
        }

        current += step * static_cast<float> (numSamples);
        countdown -= numSamples;
        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    /** What the next step adds while the ramp glides (the last one lands on the target); 0 at rest. */
    float getStep() const noexcept { return countdown > 0 ? step : 0.0f; }
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }
    int getStepsToTarget() const noexcept { return stepsToTarget; }
    int getRemainingSteps() const noexcept { return countdown; }

    static bool nearlyEqual (float a, float b) noexcept
    {
        const auto scale = std::max ({ 1.0f, std::abs (a), std::abs (b) });
        return std::abs (a - b) <= std::numeric_limits<float>::epsilon() * scale;
    }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;
    bool settling = false;
};

/** Of the next n samples, those that a stage resting once this ramp has settled at or below
    offAt still runs: up to the sample where a glide down there ends, else all n. A stage that
    stops there stops at the same sample however the host cuts its blocks. */
inline int samplesBeforeOff (const LinearRamp& s, int n, float offAt) noexcept
{
    return s.isSmoothing() && s.getTargetValue() <= offAt ? std::min (n, s.getRemainingSteps()) : n;
}

/** Calls fn (i, v) for i from 0 to n - 1, v the ramp's next value. A ramp that holds hands out
    its target as getNextValue() would, without stepping, so the loop can run vectorised: fn (i, v)
    touches only what belongs to sample i, so the compiler is told that no call depends on
    another (ivdep) and spares each call the check of how the caller's arrays overlap. */
template <typename Fn>
inline void forEachRampValue (LinearRamp& s, int n, Fn&& fn) noexcept
{
    if (s.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
            fn (i, s.getNextValue());
        return;
    }

    const auto v = s.getTargetValue();
#pragma GCC ivdep
    for (int i = 0; i < n; ++i)
        fn (i, v);
}
