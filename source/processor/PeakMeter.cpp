#include "PeakMeter.h"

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
    const auto magnitude = buffer.getMagnitude (channel, 0, numSamples);

    if (std::isfinite (magnitude))
        return magnitude;

    // A held Inf or NaN would never fall again: non-finite samples count as silence.
    auto peak = 0.0f;
    const auto* data = buffer.getReadPointer (channel);

    for (int i = 0; i < numSamples; ++i)
        if (std::isfinite (data[i]))
            peak = std::max (peak, std::abs (data[i]));

    return peak;
}
} // namespace

float PeakMeter::update (const juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate, float offsetDb) noexcept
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
    const auto newValue = meterValueFromLevel (peakNow, offsetDb);
    meterValue.store (newValue, std::memory_order_relaxed);
    return newValue;
}

void PeakMeter::decay (float factor) noexcept
{
    const auto decayed = heldPeak.load (std::memory_order_relaxed) * factor;
    heldPeak.store (decayed, std::memory_order_relaxed);
    meterValue.store (meterValueFromLevel (decayed), std::memory_order_relaxed);
}

void PeakMeter::clear() noexcept
{
    heldPeak.store (0.0f, std::memory_order_relaxed);
    meterValue.store (0.0f, std::memory_order_relaxed);
}
