#include "DualChorus.h"
#include "dsp/shared/BlockSine.h"
#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/LaneWidth.h"

#include <cstring>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float maximumModulationMs = 20.0f;
constexpr float longestCentreMs = 100.0f;
constexpr double rampSeconds = 0.05;

/** The delay times go in batches of the build's lanes (LaneWidth.h); the buffers have room for a
    last partial batch of the widest. */
constexpr int widestBatch = 8;

/** A moving smoothed value's next numSamples values, one per sample. A copy runs the ramp so
    that it lives in registers. */
void fillSmoothed (juce::SmoothedValue<float>& value, float* destination, int numSamples) noexcept
{
    auto local = value;

    for (int i = 0; i < numSamples; ++i)
        destination[i] = local.getNextValue();

    value = local;
}
} // namespace

void DualChorus::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = std::max (1, newMaximumBlockSize);

    // Room for the longest centre delay plus the deepest swing, as many samples as it spans.
    const auto longestMs = maximumModulationMs * 1.0f * 0.5f + longestCentreMs;
    lineLength = std::max (4, static_cast<int> (std::ceil (longestMs * sampleRate / 1000.0)) + 1);

    for (auto& lane : lanes)
    {
        lane.line.assign (static_cast<size_t> (2 * lineLength), 0.0f);
        lane.delayFraction.assign (static_cast<size_t> (Lanes::roundedUpToBatches<widestBatch> (maximumBlockSize)), 0.0f);
        lane.wet.assign (static_cast<size_t> (Lanes::roundedUpToBatches<widestBatch> (maximumBlockSize)), 0.0f);
        lane.delayWhole.assign (static_cast<size_t> (Lanes::roundedUpToBatches<widestBatch> (maximumBlockSize)), 0);
        updateTargets (lane);
    }

    // The last lane's row, too, has room for a last partial batch.
    modulationRow.assign (static_cast<size_t> ((numLanes - 1) * maximumBlockSize + Lanes::roundedUpToBatches<widestBatch> (maximumBlockSize)), 0.0f);

    reset();
}

void DualChorus::reset() noexcept
{
    for (auto& lane : lanes)
    {
        lane.phase = lane.lastOutput = 0.0f;
        lane.writeIndex = 0;

        // Lines that nothing was written to since they were last cleared hold zeros already.
        if (linesWritten)
            std::fill (lane.line.begin(), lane.line.end(), 0.0f);

        // The LFO counts its ramp in samples of a float rate.
        lane.frequency.reset (static_cast<float> (sampleRate), rampSeconds);

        for (auto* value : { &lane.oscVolume, &lane.feedbackVolume, &lane.dryVolume, &lane.wetVolume })
            value->reset (sampleRate, rampSeconds);
    }

    linesWritten = false;
}

void DualChorus::updateTargets (Lane& lane) noexcept
{
    lane.frequency.setTargetValue (lane.rate);
    lane.oscVolume.setTargetValue (lane.depth * 0.5f);
    lane.feedbackVolume.setTargetValue (lane.feedback);

    const auto wetShare = juce::jlimit (0.0f, 1.0f, lane.mix);
    lane.dryVolume.setTargetValue (1.0f - wetShare);
    lane.wetVolume.setTargetValue (wetShare);
}

void DualChorus::setAndRetarget (int lane, float Lane::*setting, float value) noexcept
{
    auto& chosen = lanes[(size_t) lane];
    chosen.*setting = value;
    updateTargets (chosen);
}

void DualChorus::setRate (int lane, float hz) noexcept
{
    setAndRetarget (lane, &Lane::rate, hz);
}

void DualChorus::setDepth (int lane, float depth) noexcept
{
    setAndRetarget (lane, &Lane::depth, depth);
}

void DualChorus::setFeedback (int lane, float feedback) noexcept
{
    setAndRetarget (lane, &Lane::feedback, feedback);
}

void DualChorus::setMix (int lane, float mix) noexcept
{
    setAndRetarget (lane, &Lane::mix, mix);
}

void DualChorus::setCentreDelay (int lane, float ms) noexcept
{
    lanes[(size_t) lane].centreDelay = juce::jlimit (1.0f, longestCentreMs, ms);
}

GALDREN_DISPATCHED void DualChorus::process (const std::array<const float*, numLanes>& input, const std::array<float*, numLanes>& output, int n) noexcept
{
    jassert (n <= maximumBlockSize);
    linesWritten = true;

    const auto oscRate = static_cast<float> (sampleRate);
    const auto baseIncrement = twoPi / oscRate;
    const auto longestDelay = static_cast<float> (lineLength - 1);

    // The LFOs: their phases, lane after lane in one row, then their sines as one block.
    auto* modulations = modulationRow.data();

    for (size_t k = 0; k < numLanes; ++k)
    {
        auto& lane = lanes[k];
        auto* modulation = modulations + k * (size_t) n;
        auto frequency = lane.frequency;
        auto phase = lane.phase;

        for (int i = 0; i < n; ++i)
        {
            const auto last = phase;
            auto next = last + baseIncrement * frequency.getNextValue();

            while (next >= twoPi)
                next -= twoPi;

            phase = next;
            modulation[i] = last - pi;
        }

        lane.frequency = frequency;
        lane.phase = phase;
    }

    BlockSine::compute (modulations, modulations, numLanes * n);

    for (size_t k = 0; k < numLanes; ++k)
    {
        auto& lane = lanes[k];
        auto* whole = lane.delayWhole.data();
        auto* fraction = lane.delayFraction.data();
        const auto* modulation = modulations + k * (size_t) n;

        // A moving depth goes through the fraction buffer, a held one is a constant.
        const auto depthMoves = lane.oscVolume.isSmoothing();
        const auto depth = lane.oscVolume.getTargetValue();

        if (depthMoves)
            fillSmoothed (lane.oscVolume, fraction, n);

        // Delay times in samples, split into the whole part and the fraction, the sines scaled by
        // the depth. They are at least a millisecond, so truncation is the floor.
        const auto centre = lane.centreDelay;

        // A batch at a time: the buffers have room for a last partial batch, whose extra lanes
        // hold stale values and go unused. The selects are std::max and juce::jlimit for the
        // values used, which are never NaN.
        Lanes::atBuildWidth ([&] (auto width) {
            using Floats = Lanes::Floats<width>;
            for (int i = 0; i < n; i += width)
            {
                const auto depths = depthMoves ? Lanes::load<Floats> (fraction + i) : Lanes::splat<Floats> (depth);
                const auto swing = maximumModulationMs * (Lanes::load<Floats> (modulation + i) * depths) + centre;
                const auto ms = Lanes::max (Lanes::splat<Floats> (1.0f), swing);
                const auto samples = Lanes::clamp (Lanes::toFloats (Lanes::toDoubles (ms) * sampleRate / 1000.0), 0.0f, longestDelay);
                const auto truncated = Lanes::truncate (samples);
                std::memcpy (whole + i, &truncated, sizeof (truncated));
                Lanes::store (fraction + i, samples - Lanes::toFloats (truncated));
            }
        });
    }

    for (size_t k = 0; k < numLanes; ++k)
    {
        auto& lane = lanes[k];
        const auto* in = input[k];
        const auto* whole = lane.delayWhole.data();
        const auto* fraction = lane.delayFraction.data();
        auto* wet = lane.wet.data();
        auto* line = lane.line.data();
        auto feedbackVolume = lane.feedbackVolume;
        auto lastOutput = lane.lastOutput;
        auto writeIndex = lane.writeIndex;

        // The newest sample sits at writeIndex, older ones above it.
        for (int i = 0; i < n; ++i)
        {
            const auto x = in[i] - lastOutput;
            line[writeIndex] = x;
            line[writeIndex + lineLength] = x;
            const auto* read = line + writeIndex + whole[i];
            const auto y = read[0] + fraction[i] * (read[1] - read[0]);
            writeIndex = (writeIndex == 0 ? lineLength : writeIndex) - 1;
            wet[i] = y;
            lastOutput = y * feedbackVolume.getNextValue();
        }

        lane.feedbackVolume = feedbackVolume;
        lane.lastOutput = lastOutput;
        lane.writeIndex = writeIndex;

        // The dry/wet gains: a moving dry gain goes through the fraction buffer, which is free
        // again, a held one is a constant.
        auto* out = output[k];
        auto* gains = lane.delayFraction.data();
        const auto dryMoves = lane.dryVolume.isSmoothing();
        const auto dryGain = lane.dryVolume.getTargetValue();

        if (dryMoves)
            fillSmoothed (lane.dryVolume, gains, n);

        if (lane.wetVolume.isSmoothing())
        {
            auto wetVolume = lane.wetVolume;

            for (int i = 0; i < n; ++i)
                out[i] = wet[i] * wetVolume.getNextValue() + (dryMoves ? gains[i] : dryGain) * in[i];

            lane.wetVolume = wetVolume;
        }
        else
        {
            const auto wetGain = lane.wetVolume.getTargetValue();

            Lanes::forEachBatchAtBuildWidth (n, [&]<typename T> (int i) {
                const auto dry = dryMoves ? Lanes::load<T> (gains + i) : Lanes::splat<T> (dryGain);
                Lanes::store (out + i, Lanes::load<T> (wet + i) * wetGain + dry * Lanes::load<T> (in + i));
            });
        }
    }
}
