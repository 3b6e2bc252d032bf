#include "OutputLimiter.h"
#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/LaneWidth.h"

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
    // Switched on it holds the ceiling from its first sample: only switching off fades.
    if (enabled)
        mix.setCurrentAndTargetValue (1.0f);
    else
        mix.setTargetValue (0.0f);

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

void OutputLimiter::holdUnderClip (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const auto k = clipLevel();
    numChannels = juce::jmin (numChannels, buffer.getNumChannels());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            data[i] = std::isfinite (data[i]) ? juce::jlimit (-k, k, data[i]) : 0.0f;
    }
}

void OutputLimiter::resetGains() noexcept
{
    std::fill (gains.begin(), gains.end(), 1.0f);
}

namespace
{
/** The limiter over one channel's samples from gain g on; returns the gain after them. Each
    sample x (0 when not finite) asks for need = c / |x| above the ceiling c, else 1; the gain
    takes a lower need at once and else releases towards it, and x times the gain is held to
    -k .. k. Runs of Width samples work out their needs and outputs as batches; only the gain's
    recursion goes sample by sample, with the same operations as the lone samples at the end. */
template <int Width>
float limitChannel (float* data, int numSamples, float g, float c, float k, float r) noexcept
{
    using namespace Lanes;
    using Batch = Floats<Width>;
    constexpr auto size = widthOf<Batch>;
    const auto sanitise = [] (float x) { return std::isfinite (x) ? x : 0.0f; };
    const auto needFor = [c] (float x) {
        const auto magnitude = std::abs (x);
        return magnitude > c ? c / magnitude : 1.0f;
    };
    const auto nextGain = [r] (float need, float gain) { return need < gain ? need : (1.0f - r) * need + r * gain; };

    int i = 0;

    for (; i + size <= numSamples; i += size)
    {
        const auto v = load<Batch> (data + i);
        const auto x = select (isFinite (v), v, splat<Batch> (0.0f));
        const auto magnitude = select (x < 0.0f, -x, x); // a sign on 0 reaches neither test nor quotient
        const auto over = magnitude > c;
        const auto need = select (over, splat<Batch> (c) / magnitude, splat<Batch> (1.0f));

        // No sample asks for less, and the gain is where its release rests (in floats it comes
        // to rest just below 1): it stays for the whole batch.
        if (! anyOf (over) && nextGain (need[0], g) == g)
        {
            store (data + i, clamp (x * g, -k, k));
            continue;
        }

        Batch gains;
        for (int lane = 0; lane < size; ++lane)
        {
            g = nextGain (need[lane], g);
            gains[lane] = g;
        }

        store (data + i, clamp (x * gains, -k, k));
    }

    for (; i < numSamples; ++i)
    {
        const auto x = sanitise (data[i]);
        g = nextGain (needFor (x), g);
        data[i] = juce::jlimit (-k, k, x * g);
    }

    return g;
}
} // namespace

void OutputLimiter::limit (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const auto c = ceilingLevel;
    const auto k = clip;
    numChannels = juce::jmin (numChannels, buffer.getNumChannels(), (int) gains.size());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    // A non-finite sample would pass any ceiling test; it is silenced instead.
    Lanes::atBuildWidth ([&] (auto width) {
        for (int ch = 0; ch < numChannels; ++ch)
            gains[(size_t) ch] = limitChannel<width> (buffer.getWritePointer (ch), numSamples, gains[(size_t) ch], c, k, releaseCoeff);
    });
}
