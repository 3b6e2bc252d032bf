/*
 * Gates the signal on a mean-square envelope. setThreshold() records the knob and aims the mix
 * ramp at the switch state. process() derives open and close levels from the threshold and runs a
 * per-sample open/hold/closed state machine that moves a gain towards 0 or 1. It then blends the
 * gated signal with the input by the mix ramp. Envelope, gain, target, hold counter and open flag
 * carry over between calls. The coefficients and hold length come from setTimeConstants(), which
 * prepare() calls for the rate.
 */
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
    // At 48 kHz the hold is 960 samples (20 ms), the envelope's time constant is 10 ms and the
    // attack's 0.1 ms.
    holdLength = static_cast<int> (std::lround (0.02 * rate));
    envelopeCoefficient = static_cast<float> (std::exp (-1.0 / (0.01 * rate)));
    attackCoefficient = static_cast<float> (std::exp (-1.0 / (0.0001 * rate)));
    // Forces the release coefficient to be worked out again for the new rate on the next
    // process().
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

void NoiseGate::setSettling (bool shouldSettle) noexcept
{
    settling = shouldSettle;
    mix.setSettling (shouldSettle);
}

void NoiseGate::setThreshold (float thresholdDb) noexcept
{
    threshold = thresholdDb;
    const auto target = isOn() ? 1.0f : 0.0f;

    // After a long silence a gate that is on has closed.
    if (settling)
    {
        // Settling leaves a gate that is on closed at gain 0, and one that is off open at unity.
        open = ! isOn();
        gain = gainTarget = open ? 1.0f : 0.0f;
        holdCounter = 0;
    }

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
    // Off, with the mix settled at or below 1e-4, the gate changes nothing.
    if (! (mix.isSmoothing() || mix.getCurrentValue() > 1.0e-4f || on))
        return;

    if (releaseInputs.changed ({releaseSeconds}))
        releaseCoefficient = static_cast<float> (std::exp (-1.0 / (releaseSeconds * rate)));

    const auto release = releaseCoefficient;
    const auto a = envelopeCoefficient;
    const auto k = attackCoefficient;

    // The levels are compared with a mean-square envelope, hence squared. For a threshold of -60
    // dB the gate opens at -40 dB, a power of 1e-4, and closes at -46 dB.
    if (on && levelInputs.changed ({threshold}))
    {
        const auto levelDb = std::clamp (-100.0f - threshold, -100.0f, 0.0f);
        openLevel = BlockOps::decibelsToGain (levelDb);
        openLevel *= openLevel;
        closeLevel = BlockOps::decibelsToGain (levelDb - 6.0f);
        closeLevel *= closeLevel;
    }

    // The state in locals: x may alias the members.
    auto env = envelope, g = gain, target = gainTarget;
    auto hold = holdCounter;
    auto isOpen = open;
    const auto closeAt = closeLevel, openAt = openLevel;
    const auto holdFor = holdLength;

    // A chunk at a time: the envelope's inputs in a batch loop, the gains one sample after
    // another, then the mix in a batch loop.
    constexpr int chunk = 256;
    for (int start = 0; start < n; start += chunk)
    {
        const auto m = std::min (chunk, n - start);
        const auto y = x + start;
        float power[chunk], gains[chunk];

        // The one-pole's input term, weighted by 1 - a, is computed for the whole chunk before the
        // serial loop.
        for (int i = 0; i < m; ++i)
            power[i] = y[i] * y[i] * (1.0f - a);

        for (int i = 0; i < m; ++i)
        {
            env = power[i] + env * a;

            if (on)
            {
                if (isOpen)
                {
                    // Closing needs the envelope to stay under the close level for the whole hold;
                    // any sample at or above it restarts the hold.
                    if (env < closeAt)
                    {
                        if (hold > 0)
                        {
                            --hold;
                        }
                        else
                        {
                            isOpen = false;
                            target = 0.0f;
                        }
                    }
                    else
                    {
                        hold = holdFor;
                    }
                }
                else if (env > openAt)
                {
                    isOpen = true;
                    target = 1.0f;
                    hold = holdFor;
                }

                // A rising gain follows the 0.1 ms attack coefficient, a falling one the release.
                g = target + (g - target) * (target > g ? k : release);
            }
            else
            {
                // While off, the gain recovers to unity at the attack rate, so switching on starts
                // from open.
                target = 1.0f;
                hold = 0;
                isOpen = true;
                g = 1.0f + (g - 1.0f) * k;
            }

            gains[i] = g;
        }

        // Each sample becomes y + v (y g - y): fully gated at mix 1, untouched at mix 0.
        forEachRampValue (mix, m, [y, &gains] (int i, float v) { y[i] += v * (y[i] * gains[i] - y[i]); });
    }

    // The locals are written back, so the next block resumes the envelope and the state machine
    // where this one ended.
    envelope = env;
    gain = g;
    gainTarget = target;
    holdCounter = hold;
    open = isOpen;
}
