/*
 * A dynamic cut at 120 Hz on channel 0. A band-pass filter feeds a one-pole envelope, and every
 * updateInterval samples computeGain steps the parameter ramps and maps the envelope through the
 * soft-knee curve, capped at maxCutDb. A changed cut glides over the next updateInterval samples,
 * and applyCut redesigns the peaking filter whenever the cut moves. process does nothing until
 * prepare has run; reset leaves the parameter ramps alone.
 */
#include "UnmudProcessor.h"
#include "dsp/shared/CpuDispatch.h"

#include "dsp/shared/NyquistGuard.h"
#include "dsp/shared/ScopedFlushDenormals.h"

#include <cmath>

void UnmudProcessor::prepare (double newSampleRate)
{
    thresholdDb = -6.0f;
    rangeDb = 6.0f;
    amount = 1.0f;
    linkChannels = true;
    kneeDb = 4.0f;
    link = 1.0f;
    prepared = true;
    sampleRate = (float) std::max (newSampleRate, 1.0);

    thresholdTarget = -6.0f;
    rangeTarget = 6.0f;
    amountTarget = 1.0f;
    linkTarget = 1.0f;
    kneeTarget = 4.0f;

    // One-pole coefficients from time constants: at 48 kHz the attack is exp(-1/576) ≈ 0.99827 per
    // sample.
    attackCoeff = std::exp (-1.0f / (sampleRate * 0.012f));
    releaseCoeff = std::exp (-1.0f / (sampleRate * 0.08f));

    detector = {};
    cut = {};
    // NaN equals no cut, so the next updateCutFilter always redesigns.
    cutDesignedForDb = std::numeric_limits<float>::quiet_NaN();
    envelope = appliedCutDb = currentCutDb = targetCutDb = cutStepDb = 0.0f;

    cutRampRemaining = 0;
    detectorLevel = 0.0f;

    // Ramp lengths in whole samples: at 48 kHz, 23 ms gives 1104 steps and 10 ms gives 480.
    const auto steps = [this] (float seconds) { return (int) std::floor (sampleRate * seconds); };
    linkRamp.reset (steps (0.01f));
    linkRamp.setCurrentAndTargetValue (linkChannels ? 1.0f : 0.0f);
    thresholdRamp.reset (steps (0.023f));
    thresholdRamp.setCurrentAndTargetValue (thresholdDb);
    rangeRamp.reset (steps (0.023f));
    rangeRamp.setCurrentAndTargetValue (rangeDb);
    amountRamp.reset (steps (0.023f));
    amountRamp.setCurrentAndTargetValue (amount);
    kneeRamp.reset (steps (0.023f));
    kneeRamp.setCurrentAndTargetValue (kneeDb);

    updateCounter = 0;
    updateInterval = 8;
    maxCutDb = juce::jlimit (0.0f, 6.0f, rangeDb * amount);
    lastBlockGainDb = -1000.0f;

    updateDetectorFilter();
    updateCutFilter (cut);
    reset();
}

void UnmudProcessor::reset() noexcept
{
    detector.reset();
    cut.reset();
    cutDesignedForDb = std::numeric_limits<float>::quiet_NaN();
    envelope = appliedCutDb = currentCutDb = targetCutDb = cutStepDb = 0.0f;

    cutRampRemaining = updateCounter = 0;
    detectorLevel = 0.0f;
    lastBlockGainDb = -1000.0f;

    updateDetectorFilter();
    updateCutFilter (cut);
}

void UnmudProcessor::filterAngle (float& w0, float& alpha) const noexcept
{
    const auto fs = std::max (sampleRate, 1.0f);
    const auto f = NyquistGuard::belowNyquist (120.0f, fs);
    // 2π·f/fs: at 48 kHz, w0 ≈ 0.015708 and alpha ≈ 0.015707.
    w0 = 6.2831855f * f / fs;
    alpha = std::sin (w0); // RBJ alpha for Q = 0.5
}

void UnmudProcessor::updateDetectorFilter() noexcept
{
    float w0, alpha;
    filterAngle (w0, alpha);
    const auto norm = 1.0f + alpha;
    // RBJ band-pass with unit gain at its centre, every coefficient divided by a0 = 1 + alpha.
    detector.setCoefficients ({ alpha / norm, 0.0f, -alpha / norm, -2.0f * std::cos (w0) / norm, (1.0f - alpha) / norm });
}

void UnmudProcessor::updateCutFilter (Biquad& filter) noexcept
{
    if (cutDesignedForDb == currentCutDb)
        return;

    float w0, alpha;
    filterAngle (w0, alpha);
    const auto cosW0 = std::cos (w0);

    cutDesignedForDb = currentCutDb;
    // a = 10^(-cut/40), so the filter's gain at 120 Hz is a². A 6 dB cut gives a ≈ 0.708 and a
    // centre gain ≈ 0.501. A 0 dB cut makes numerator and denominator equal, a pass-through.
    const auto a = std::pow (10.0f, -0.025f * currentCutDb);
    const auto k = 1.0f / (1.0f + alpha / a);
    const auto b1 = -2.0f * cosW0 * k;
    filter.setCoefficients ({ (1.0f + alpha * a) * k, b1, (1.0f - alpha * a) * k, b1, (1.0f - alpha / a) * k });
}

float UnmudProcessor::staticCutDb (float levelDb, float threshold, float knee) noexcept
{
    const auto h = std::max (knee, 0.0f) * 0.5f;

    // With threshold -6 and knee 4 (h = 2): -8 dB or lower gives 0, -6 gives 0.375, -4 gives 1.5
    // and 0 gives 4.5. The two branches meet at threshold + h with 0.75·h.
    if (h > 1.0e-6f)
    {
        if (levelDb >= threshold + h)
            return 0.75f * (levelDb - threshold);

        if (levelDb > threshold - h)
        {
            const auto over = levelDb - threshold + h;
            return 0.75f * over * over / (2.0f * std::max (knee, 1.0e-6f));
        }

        return 0.0f;
    }

    return levelDb > threshold ? 0.75f * (levelDb - threshold) : 0.0f;
}

float UnmudProcessor::quietLevel (float threshold, float knee) noexcept
{
    const auto h = std::max (knee, 0.0f) * 0.5f;
    const auto curveStartDb = h > 1.0e-6f ? threshold - h : threshold;
    // With threshold -6 and knee 4 the curve starts at -8 dB, so levels up to 10^(-8.01/20) ≈
    // 0.398 are quiet.
    return std::pow (10.0f, (curveStartDb - 0.01f) / 20.0f);
}

void UnmudProcessor::computeGain() noexcept
{
    // Called once per updateInterval samples: each ramp takes one step here and skips the rest
    // below, so it moves as many steps as samples went by.
    thresholdDb = thresholdRamp.getNextValue();
    rangeDb = rangeRamp.getNextValue();
    amount = amountRamp.getNextValue();
    kneeDb = kneeRamp.getNextValue();
    link = linkRamp.getNextValue();

    for (auto* ramp : { &thresholdRamp, &rangeRamp, &amountRamp, &kneeRamp, &linkRamp })
        if (ramp->isSmoothing()) // a ramp at rest stays where it is
            ramp->skip (updateInterval - 1);

    maxCutDb = juce::jlimit (0.0f, 6.0f, rangeDb * amount);

    if (quietInputs.changed ({ thresholdDb, kneeDb }))
        quietBelow = quietLevel (thresholdDb, kneeDb);

    const auto level = envelope + link * (detectorLevel - envelope);
    auto newCut = 0.0f;

    // Below the quiet level the curve gives no cut: no logarithm needed.
    if (maxCutDb > 1.0e-6f && level > 0.0f && ! (level <= quietBelow))
    {
        const auto levelDb = std::max (20.0f * std::log10 (std::max (level, 1.0e-12f)), -1000.0f);
        // At 0 dB with threshold -6 the curve asks 4.5 dB; range 6 and amount 0.5 cap it at 3.
        newCut = juce::jlimit (0.0f, maxCutDb, staticCutDb (levelDb, thresholdDb, kneeDb));
    }

    // A change of 1e-4 dB or less still becomes the target but starts no ramp, so the cut may rest
    // that close to it.
    const auto changed = std::abs (newCut - targetCutDb) > 1.0e-4f;
    targetCutDb = newCut;

    if (changed)
        startCutRamp();
}

void UnmudProcessor::startCutRamp() noexcept
{
    const auto steps = std::max (1, updateInterval);
    // From 0 to a 2 dB target over 8 steps: 0.25 dB per sample.
    cutStepDb = (targetCutDb - currentCutDb) / (float) steps;
    cutRampRemaining = steps;
}

void UnmudProcessor::advanceCutRamp() noexcept
{
    if (cutRampRemaining <= 0)
        return;

    --cutRampRemaining;
    // The last step lands on the target exactly, whatever the summed steps drifted to.
    currentCutDb = cutRampRemaining == 0 ? targetCutDb : currentCutDb + cutStepDb;
}

void UnmudProcessor::followDetector (Biquad& filter, float& env, const float* samples, int count) const noexcept
{
    const auto attack = attackCoeff, release = releaseCoeff;

    for (int i = 0; i < count; ++i)
    {
        const auto y = std::abs (filter.processSample (samples[i]));
        const auto coeff = y > env ? attack : release;
        env = coeff * env + (1.0f - coeff) * y;
    }
}

void UnmudProcessor::applyCut (Biquad& filter, float* samples, int count, float& largestCut) noexcept
{
    if (count <= 0)
        return;

    if (cutRampRemaining <= 0)
    {
        // The cut rests, and its filter has the design for it.
        largestCut = std::max (largestCut, currentCutDb);

        for (int i = 0; i < count; ++i)
            samples[i] = filter.processSample (samples[i]);

        return;
    }

    for (int i = 0; i < count; ++i)
    {
        advanceCutRamp();
        // The design follows the ramp sample by sample; updateCutFilter skips the work when the
        // cut did not move.
        updateCutFilter (filter);
        largestCut = std::max (largestCut, currentCutDb);
        samples[i] = filter.processSample (samples[i]);
    }
}

GALDREN_DISPATCHED void UnmudProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    ScopedFlushDenormals noDenormals;

    const auto n = buffer.getNumSamples();

    // Unprepared or empty: the buffer passes unchanged and lastBlockGainDb keeps its previous
    // value.
    if (! prepared || buffer.getNumChannels() < 1 || n <= 0)
        return;

    thresholdRamp.setTargetValue (thresholdTarget);
    rangeRamp.setTargetValue (rangeTarget);
    amountRamp.setTargetValue (amountTarget);
    kneeRamp.setTargetValue (kneeTarget);
    linkRamp.setTargetValue (linkTarget > 0.5f ? 1.0f : 0.0f);

    auto* x = buffer.getWritePointer (0);
    auto largestCut = 0.0f;

    // The filters and the envelope on copies, which the compiler can keep in registers: it must
    // assume that the samples may alias the members.
    auto detectorFilter = detector, cutFilter = cut;
    auto env = envelope;

    // Runs up to the next gain update: the detector sees the samples before the cut, and the
    // cut's design moves only while its ramp runs. The update comes after the detector's
    // sample and before the cut's.
    for (int i = 0; i < n;)
    {
        // With updateCounter at 5 and interval 8, the run is 3 samples and ends on the update; a
        // 20-sample block from 0 runs 8, 8 and 4.
        const auto run = std::min (n - i, std::max (1, updateInterval - updateCounter));
        followDetector (detectorFilter, env, x + i, run);
        updateCounter += run;

        if (updateCounter < updateInterval)
        {
            applyCut (cutFilter, x + i, run, largestCut);
        }
        else
        {
            // With a run of 1, run - 1 is 0 and this call returns at once.
            applyCut (cutFilter, x + i, run - 1, largestCut);
            updateCounter = 0;
            envelope = env;
            detectorLevel = std::max (0.0f, env);
            computeGain();
            applyCut (cutFilter, x + i + run - 1, 1, largestCut);
        }

        i += run;
    }

    detector = detectorFilter;
    cut = cutFilter;
    envelope = env;
    appliedCutDb = currentCutDb;
    detector.flushStatesBelow (1.0e-20f);
    cut.flushStatesBelow (1.0e-20f);

    // A 3 dB largest cut reports -3; cuts up to 1e-4 dB report -1000.
    lastBlockGainDb = largestCut > 1.0e-4f ? -largestCut : -1000.0f;
}

bool UnmudProcessor::isActive() const noexcept
{
    if (! prepared)
        return false;

    for (auto* ramp : { &thresholdRamp, &rangeRamp, &amountRamp, &kneeRamp, &linkRamp })
        if (ramp->isSmoothing())
            return true;

    if (maxCutDb <= 1.0e-4f)
        return false;

    // Once the ramps rest, only a cut above 0.001 dB keeps it active, whether already applied or
    // still the target; a cap of 1e-4 dB or less never does.
    return appliedCutDb > 0.001f || targetCutDb > 0.001f;
}
