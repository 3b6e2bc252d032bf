#include "OutputLimiter.h"
#include "dsp/shared/CpuDispatch.h"

#include <cmath>

float OutputLimiter::ceiling() noexcept
{
    return std::pow (10.0f, -0.0005f);
}

float OutputLimiter::clipLevel() noexcept
{
    return std::pow (10.0f, -0.0015f);
}

void OutputLimiter::prepare (double sampleRate, int numOutputChannels, int maximumBlockSize, bool enabled)
{
    gains.assign ((size_t) juce::jmax (2, numOutputChannels), 1.0f);
    releaseCoeff = (float) std::exp (-1.0 / (sampleRate * 0.05));
    mix.reset (sampleRate, 0.023);
    mix.setCurrentAndTargetValue (enabled ? 1.0f : 0.0f);
    dryCopy.setSize (2, juce::jmax (1, maximumBlockSize), false, false, true);
}

void OutputLimiter::release()
{
    gains.clear();
}

GALDREN_DISPATCHED void OutputLimiter::process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool enabled) noexcept
{
    mix.setTargetValue (enabled ? 1.0f : 0.0f);
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    // More than two channels switch at once: the dry copy holds two.
    if (! mix.isSmoothing() || numChannels > 2 || numSamples > dryCopy.getNumSamples())
    {
        if (mix.getTargetValue() > 0.5f)
            limit (buffer, numChannels, numSamples);
        else
            resetGains();

        mix.skip (numSamples);
        return;
    }

    for (int c = 0; c < numChannels; ++c)
        dryCopy.copyFrom (c, 0, buffer, c, 0, numSamples);

    limit (buffer, numChannels, numSamples);

    crossfadeFromDry (buffer, dryCopy, numChannels, numSamples, mix);
}

void OutputLimiter::resetGains() noexcept
{
    std::fill (gains.begin(), gains.end(), 1.0f);
}

void OutputLimiter::limit (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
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
