/*
 * Models supply sag as a gain pulled down by an envelope and kept above a floor set by the sag
 * amount. A makeup ramp is retargeted at each segment start to offset the loss. processGlean()
 * smooths its gain with a one-pole that recovers in 5 ms and falls in 300 ms, and steers the
 * makeup from a long-term level. process7170() applies the gain at once and sets the makeup from
 * the previous segment's average gain. Each mode feeds every unscaled input sample to the segment
 * peak tracker, and its retarget runs whenever atSegmentStart() reports a boundary.
 */
#include "PowerSag.h"
#include "dsp/shared/CpuDispatch.h"

#include "BlockOps.h"

#include <algorithm>
#include <cmath>

void PowerSag::prepare (double rate) noexcept
{
    const auto coefficient = [rate] (double seconds)
    { return static_cast<float> (std::exp (-1.0 / (seconds * rate))); };
    fastCoefficient = coefficient (0.005);
    slowCoefficient = coefficient (0.3);
    longTermCoefficient = coefficient (1.8);
    envelopeCoefficient = coefficient (0.05);
    makeup.reset (rate, 0.08);
    reset();
}

void PowerSag::reset() noexcept
{
    gainState = 1.0f;
    longTermDb = 0.0f;
    envelope50 = 0.0f;
    quiet = true;
    segment.reset();
    gainSum = floorSum = 0.0f;
    summed = 0;
    makeup.setCurrentAndTargetValue (1.0f);
}

void PowerSag::setSettling (bool shouldSettle) noexcept
{
    makeup.setSettling (shouldSettle);
}

void PowerSag::startGleanSegment() noexcept
{
    // Quiet when the previous segment peaked below -50 dB; the 1e-12 keeps log10 finite on
    // silence.
    quiet = 20.0f * std::log10 (segment.previousPeak() + 1.0e-12f) < -50.0f;

    // The long-term level steps once per segment with the per-sample coefficient: it follows
    // the sag over minutes.
    const auto c = longTermCoefficient;
    longTermDb = 20.0f * std::log10 (std::max (gainState, 1.0e-6f)) * (1.0f - c) + longTermDb * c;
    const auto longTermGain = BlockOps::decibelsToGain (longTermDb);
    // The makeup is the inverse of the long-term gain, clamped to 0.95..1.05; for example, a
    // long-term -0.2 dB gives about 1.023.
    makeup.setTargetValue (longTermGain > 0.0f ? std::clamp (1.0f / longTermGain, 0.95f, 1.05f) : 1.05f);
}

GALDREN_DISPATCHED void PowerSag::processGlean (float* x, int n, const float* env, const float* sag) noexcept
{
    using BlockOps::decibelsToGain;

    const auto ce = envelopeCoefficient;
    for (int i = 0; i < n; ++i)
    {
        if (segment.atSegmentStart())
            startGleanSegment();

        envelope50 = (1.0f - ce) * env[i] + envelope50 * ce;
        const auto s = sag[i];
        // The floor is -1.5 dB for sag 4 or less and -4 dB for 7 or more; 5.5 gives -2.75 dB.
        const auto floor = decibelsToGain (-(1.5f + 2.5f * (std::clamp (s, 4.0f, 7.0f) - 4.0f) / 3.0f));
        const auto pull = std::pow (envelope50, 0.8f) * 2.0f * std::clamp (s / 10.0f, 0.0f, 1.0f);
        const auto target = std::max (floor, std::min (1.0f, 1.0f - pull));
        // Recovery, when the target lies above, uses the 5 ms coefficient; falling uses the 300 ms
        // one.
        gainState = target + (gainState - target) * (target > gainState ? fastCoefficient : slowCoefficient);
        gainState = std::max (gainState, floor);

        // While quiet, each sample moves the gain 0.05 % towards 0.000500023365 / 0.0005, about
        // 1.0000467, the fixed point of this step.
        if (quiet)
            gainState = 0.9995f * gainState + 0.000500023365f;

        // The peak tracker takes the sample before makeup and sag scale it.
        segment.add (x[i]);
        x[i] *= makeup.getNextValue() * gainState;
    }
}

void PowerSag::start7170Segment() noexcept
{
    if (summed > 0)
    {
        const auto count = static_cast<float> (summed);
        const auto averageGain = gainSum / count;
        const auto averageFloor = floorSum / count;
        // The base is the average floor when it exceeds the average gain, else the average gain
        // capped at 1; for example, an average gain of 0.8 targets a makeup of 1.25.
        const auto base = averageFloor > averageGain ? averageFloor : std::min (1.0f, averageGain);
        makeup.setTargetValue (std::clamp (1.0f / base, 0.5f, 2.0f));
    }

    gainSum = floorSum = 0.0f;
    summed = 0;
}

GALDREN_DISPATCHED void PowerSag::process7170 (float* x, int n, const float* env, const float* sag, bool active) noexcept
{
    // Inactive, the segment keeps tracking and the sums restart, so the first active segment
    // averages only sagged samples.
    if (! active)
    {
        segment.add (x, n);
        gainSum = floorSum = 0.0f;
        summed = 0;
        makeup.setTargetValue (1.0f);
        // The makeup may still be gliding back from a sagging block: finish it, never step.
        if (makeup.isSmoothing())
            applyMakeup (x, n);
        return;
    }

    // The makeup follows the average gain of the segment before.
    for (int i = 0; i < n; ++i)
    {
        if (segment.atSegmentStart())
            start7170Segment();

        const auto s = sag[i];
        // The floor runs from 0 dB at sag 0 to -3 dB at 6 and above.
        const auto floor = BlockOps::decibelsToGain (-std::clamp (s, 0.0f, 6.0f) / 2.0f);
        // The pull is zero up to sag 5 and reaches 2 at 10; for example, 7.5 gives 1.
        const auto amount = std::max (0.0f, 4.0f * (std::clamp (s / 10.0f, 0.0f, 1.0f) - 0.5f));
        const auto g = std::max (floor, std::min (1.0f, 1.0f - amount * env[i]));
        segment.add (x[i]);
        x[i] *= g;
        x[i] *= makeup.getNextValue();
        gainSum += g;
        floorSum += floor;
        ++summed;
    }
}

// Steps the makeup ramp once per sample over the block.
void PowerSag::applyMakeup (float* x, int n) noexcept
{
    forEachRampValue (makeup, n, [x] (int i, float g) { x[i] *= g; });
}
