#include "PeakMeter.h"

#include "dsp/shared/Lanes.h"

#include <cmath>

float PeakMeter::meterValueFromLevel (float level, float offsetDb) noexcept
{
    const auto db = 20.0f * std::log10 (std::max (level, 1.0e-7f)) + offsetDb;
    return (juce::jlimit (-60.0f, 0.0f, db) + 60.0f) / 60.0f;
}

namespace
{
float channelPeak (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept
{
    // The processor's own code is built for the baseline instruction set: four lanes.
    using Batch = Lanes::Floats<4>;
    constexpr auto width = Lanes::widthOf<Batch>;
    const auto* data = buffer.getReadPointer (channel);

    // A NaN never wins a comparison.
    auto lanes = Lanes::splat<Batch> (0.0f);
    int i = 0;
    for (; i + width <= numSamples; i += width)
        lanes = Lanes::max (lanes, Lanes::abs (Lanes::load<Batch> (data + i)));

    auto peak = 0.0f;
    for (int k = 0; k < width; ++k)
        peak = std::max (peak, lanes[k]);
    for (; i < numSamples; ++i)
        peak = std::max (peak, std::abs (data[i]));

    if (std::isfinite (peak))
        return peak;

    // A held Inf would never fall again: non-finite samples count as silence.
    peak = 0.0f;

    for (int sample = 0; sample < numSamples; ++sample)
        if (std::isfinite (data[sample]))
            peak = std::max (peak, std::abs (data[sample]));

    return peak;
}
} // namespace

void PeakMeter::update (const juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate, float offsetDb) noexcept
{
    auto peakNow = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peakNow = std::max (peakNow, channelPeak (buffer, c, numSamples));

    if (releaseInputs.changed ({ (double) numSamples, sampleRate }))
        releaseCoefficient = sampleRate > 1.0 ? (float) std::exp (-(numSamples / sampleRate) / 0.1) : 1.0f;

    const auto coeff = releaseCoefficient;
    const auto held = heldPeak.load (std::memory_order_relaxed);

    // A rise is taken at once; a fall releases with a 100 ms time constant.
    if (peakNow < held)
        peakNow = (1.0f - coeff) * peakNow + coeff * held;

    heldPeak.store (peakNow, std::memory_order_relaxed);
    valueOffsetDb.store (offsetDb, std::memory_order_relaxed);
}

void PeakMeter::decay (float factor) noexcept
{
    heldPeak.store (heldPeak.load (std::memory_order_relaxed) * factor, std::memory_order_relaxed);
    valueOffsetDb.store (0.0f, std::memory_order_relaxed);
}

void PeakMeter::clear() noexcept
{
    heldPeak.store (0.0f, std::memory_order_relaxed);
    valueOffsetDb.store (0.0f, std::memory_order_relaxed);
}
