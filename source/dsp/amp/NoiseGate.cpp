#include "NoiseGate.h"
#include "dsp/shared/CpuDispatch.h"

#include "BlockOps.h"

#include <cmath>

void NoiseGate::prepare (double sampleRate) noexcept
{
    setTimeConstants (sampleRate);
    mix.reset (sampleRate, 0.023);
    reset();
}

void NoiseGate::setTimeConstants (double sampleRate) noexcept
{
    rate = sampleRate;
    holdLength = static_cast<int> (std::lround (0.02 * rate));
    envelopeCoefficient = static_cast<float> (std::exp (-1.0 / (0.01 * rate)));
    attackCoefficient = static_cast<float> (std::exp (-1.0 / (0.0001 * rate)));
    releaseInputs.invalidate();
}

void NoiseGate::reset() noexcept
{
    envelope = 0.0f;
    gain = gainTarget = 1.0f;
    holdCounter = 0;
    open = true;
    mix.setCurrentAndTargetValue (0.0f);
    mixInitialised = false;
}

void NoiseGate::setThreshold (float thresholdDb) noexcept
{
    threshold = thresholdDb;
    const auto target = isOn() ? 1.0f : 0.0f;

    if (! mixInitialised)
    {
        mix.setCurrentAndTargetValue (target);
        mixInitialised = true;
    }
    mix.setTargetValue (target);
}

GALDREN_DISPATCHED void NoiseGate::process (float* x, int n, float releaseSeconds) noexcept
{
    const bool on = isOn();
    if (! (mix.isSmoothing() || mix.getCurrentValue() > 1.0e-4f || on))
        return;

    if (releaseInputs.changed ({releaseSeconds}))
        releaseCoefficient = static_cast<float> (std::exp (-1.0 / (releaseSeconds * rate)));

    const auto release = releaseCoefficient;
    const auto a = envelopeCoefficient;
    const auto k = attackCoefficient;

    if (on && levelInputs.changed ({threshold}))
    {
        const auto levelDb = std::clamp (-100.0f - threshold, -100.0f, 0.0f);
        openLevel = BlockOps::decibelsToGain (levelDb);
        openLevel *= openLevel;
        closeLevel = BlockOps::decibelsToGain (levelDb - 6.0f);
        closeLevel *= closeLevel;
    }

    for (int i = 0; i < n; ++i)
    {
        envelope = x[i] * x[i] * (1.0f - a) + envelope * a;

        if (on)
        {
            if (open)
            {
                if (envelope < closeLevel)
                {
                    if (holdCounter > 0)
                    {
                        --holdCounter;
                    }
                    else
                    {
                        open = false;
                        gainTarget = 0.0f;
                    }
                }
                else
                {
                    holdCounter = holdLength;
                }
            }
            else if (envelope > openLevel)
            {
                open = true;
                gainTarget = 1.0f;
                holdCounter = holdLength;
            }

            gain = gainTarget + (gain - gainTarget) * (gainTarget > gain ? k : release);
        }
        else
        {
            gainTarget = 1.0f;
            holdCounter = 0;
            open = true;
            gain = 1.0f + (gain - 1.0f) * k;
        }

        x[i] += mix.getNextValue() * (x[i] * gain - x[i]);
    }
}
