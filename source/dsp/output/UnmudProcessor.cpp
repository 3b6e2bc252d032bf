#include "UnmudProcessor.h"
#include "dsp/shared/CpuDispatch.h"

#include "dsp/shared/NyquistGuard.h"

#include <cmath>

void UnmudProcessor::prepare (double newSampleRate)
{
    thresholdDb = -6.0f;
    rangeDb = 6.0f;
    amount = 1.0f;
    linkChannels = true;
    kneeDb = 4.0f;
    link = 1.0f;
    numChannels = 1;
    prepared = true;
    sampleRate = (float) std::max (newSampleRate, 1.0);

    thresholdTarget = -6.0f;
    rangeTarget = 6.0f;
    amountTarget = 1.0f;
    linkTarget = 1.0f;
    kneeTarget = 4.0f;

    attackCoeff = std::exp (-1.0f / (sampleRate * 0.012f));
    releaseCoeff = std::exp (-1.0f / (sampleRate * 0.08f));

    filters.assign ((size_t) numChannels, {});
    for (auto* v : { &envelope, &appliedCutDb, &currentCutDb, &targetCutDb, &cutStepDb })
        v->assign ((size_t) numChannels, 0.0f);

    cutRampRemaining = 0;
    detectorLevel = 0.0f;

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
    updateCutFilters();
    reset();
}

void UnmudProcessor::reset() noexcept
{
    for (auto& f : filters)
    {
        f.detector.reset();
        f.cut.reset();
        f.cutDesignedForDb = std::numeric_limits<float>::quiet_NaN();
    }

    for (auto* v : { &envelope, &appliedCutDb, &currentCutDb, &targetCutDb, &cutStepDb })
        std::fill (v->begin(), v->end(), 0.0f);

    cutRampRemaining = updateCounter = 0;
    detectorLevel = 0.0f;
    lastBlockGainDb = -1000.0f;

    updateDetectorFilter();
    updateCutFilters();
}

void UnmudProcessor::filterAngle (float& w0, float& alpha) const noexcept
{
    const auto fs = std::max (sampleRate, 1.0f);
    const auto f = NyquistGuard::belowNyquist (120.0f, fs);
    w0 = 6.2831855f * f / fs;
    alpha = std::sin (w0); // RBJ alpha for Q = 0.5
}

void UnmudProcessor::updateDetectorFilter() noexcept
{
    float w0, alpha;
    filterAngle (w0, alpha);
    const auto norm = 1.0f + alpha;
    const BiquadCoefficients c { alpha / norm, 0.0f, -alpha / norm, -2.0f * std::cos (w0) / norm, (1.0f - alpha) / norm };

    for (auto& f : filters)
        f.detector.setCoefficients (c);
}

void UnmudProcessor::updateCutFilters() noexcept
{
    // Called every sample; the design only changes with the cut, which rests most of the time.
    float w0 = 0.0f, alpha = 0.0f, cosW0 = 0.0f;
    auto angleKnown = false;

    for (size_t ch = 0; ch < filters.size(); ++ch)
    {
        if (filters[ch].cutDesignedForDb == currentCutDb[ch])
            continue;

        if (! angleKnown)
        {
            filterAngle (w0, alpha);
            cosW0 = std::cos (w0);
            angleKnown = true;
        }

        filters[ch].cutDesignedForDb = currentCutDb[ch];
        const auto a = std::pow (10.0f, -0.025f * currentCutDb[ch]);
        const auto k = 1.0f / (1.0f + alpha / a);
        const auto b1 = -2.0f * cosW0 * k;
        filters[ch].cut.setCoefficients ({ (1.0f + alpha * a) * k, b1, (1.0f - alpha * a) * k, b1, (1.0f - alpha / a) * k });
    }
}

float UnmudProcessor::staticCutDb (float levelDb, float threshold, float knee) noexcept
{
    const auto h = std::max (knee, 0.0f) * 0.5f;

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

void UnmudProcessor::computeGain() noexcept
{
    thresholdDb = thresholdRamp.getNextValue();
    rangeDb = rangeRamp.getNextValue();
    amount = amountRamp.getNextValue();
    kneeDb = kneeRamp.getNextValue();
    link = linkRamp.getNextValue();

    for (auto* ramp : { &thresholdRamp, &rangeRamp, &amountRamp, &kneeRamp, &linkRamp })
        ramp->skip (updateInterval - 1);

    maxCutDb = juce::jlimit (0.0f, 6.0f, rangeDb * amount);

    auto anyChanged = false;

    for (size_t ch = 0; ch < envelope.size(); ++ch)
    {
        const auto level = envelope[ch] + link * (detectorLevel - envelope[ch]);
        auto cut = 0.0f;

        if (maxCutDb > 1.0e-6f && level > 0.0f)
        {
            const auto levelDb = std::max (20.0f * std::log10 (std::max (level, 1.0e-12f)), -1000.0f);
            cut = juce::jlimit (0.0f, maxCutDb, staticCutDb (levelDb, thresholdDb, kneeDb));
        }

        if (std::abs (cut - targetCutDb[ch]) > 1.0e-4f)
            anyChanged = true;

        targetCutDb[ch] = cut;
    }

    if (anyChanged)
        startCutRamp();
}

void UnmudProcessor::startCutRamp() noexcept
{
    const auto steps = std::max (1, updateInterval);

    for (size_t ch = 0; ch < cutStepDb.size(); ++ch)
        cutStepDb[ch] = (targetCutDb[ch] - currentCutDb[ch]) / (float) steps;

    cutRampRemaining = steps;
}

void UnmudProcessor::advanceCutRamp() noexcept
{
    if (cutRampRemaining <= 0)
        return;

    --cutRampRemaining;

    for (size_t ch = 0; ch < currentCutDb.size(); ++ch)
        currentCutDb[ch] = cutRampRemaining == 0 ? targetCutDb[ch] : currentCutDb[ch] + cutStepDb[ch];
}

GALDREN_DISPATCHED void UnmudProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    const auto channels = std::min (numChannels, buffer.getNumChannels());

    if (channels <= 0 || n <= 0)
        return;

    thresholdRamp.setTargetValue (thresholdTarget);
    rangeRamp.setTargetValue (rangeTarget);
    amountRamp.setTargetValue (amountTarget);
    kneeRamp.setTargetValue (kneeTarget);
    linkRamp.setTargetValue (linkTarget > 0.5f ? 1.0f : 0.0f);

    auto largestCut = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        detectorLevel = 0.0f;

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto y = std::abs (filters[(size_t) ch].detector.processSample (buffer.getSample (ch, i)));
            auto& env = envelope[(size_t) ch];
            const auto coeff = y > env ? attackCoeff : releaseCoeff;
            env = coeff * env + (1.0f - coeff) * y;
            detectorLevel = std::max (detectorLevel, env);
        }

        if (++updateCounter >= updateInterval)
        {
            updateCounter = 0;
            computeGain();
        }

        advanceCutRamp();
        updateCutFilters();

        for (int ch = 0; ch < channels; ++ch)
        {
            appliedCutDb[(size_t) ch] = currentCutDb[(size_t) ch];
            largestCut = std::max (largestCut, appliedCutDb[(size_t) ch]);
            buffer.setSample (ch, i, filters[(size_t) ch].cut.processSample (buffer.getSample (ch, i)));
        }
    }

    for (auto& f : filters)
    {
        f.detector.flushStatesBelow (1.0e-20f);
        f.cut.flushStatesBelow (1.0e-20f);
    }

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

    for (size_t ch = 0; ch < appliedCutDb.size(); ++ch)
        if (appliedCutDb[ch] > 0.001f || targetCutDb[ch] > 0.001f)
            return true;

    return false;
}
