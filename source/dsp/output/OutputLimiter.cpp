#include "OutputLimiter.h"

#include <cmath>

float OutputLimiter::ceiling() noexcept
{
    return std::pow (10.0f, -0.0005f);
}

float OutputLimiter::clipLevel() noexcept
{
    return std::pow (10.0f, -0.0015f);
}

void OutputLimiter::prepare (double sampleRate, int numOutputChannels)
{
    gains.assign ((size_t) juce::jmax (2, numOutputChannels), 1.0f);
    releaseCoeff = (float) std::exp (-1.0 / (sampleRate * 0.05));
}

void OutputLimiter::release()
{
    gains.clear();
}

void OutputLimiter::resetGains() noexcept
{
    std::fill (gains.begin(), gains.end(), 1.0f);
}

void OutputLimiter::process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const auto c = ceiling();
    const auto k = clipLevel();
    const auto r = releaseCoeff;
    numChannels = juce::jmin (numChannels, buffer.getNumChannels(), (int) gains.size());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto g = gains[(size_t) ch];
        auto* data = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            // A non-finite sample would pass any ceiling test; it is silenced instead.
            const auto x = std::isfinite (data[i]) ? data[i] : 0.0f;
            const auto magnitude = std::abs (x);
            const auto need = magnitude > c ? c / magnitude : 1.0f;
            g = need < g ? need : (1.0f - r) * need + r * g;
            data[i] = juce::jlimit (-k, k, x * g);
        }

        gains[(size_t) ch] = g;
    }
}
