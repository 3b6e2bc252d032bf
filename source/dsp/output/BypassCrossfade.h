#pragma once

#include "dsp/shared/Crossfade.h"
#include "dsp/shared/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

/** The host's bypass as a short crossfade, both ways, between the dry input and the processed
    output (which has no latency, so the two line up sample for sample). The dry side of an output
    without an input of its own is the first input, as the processed path spreads a mono input
    over every output.

    While it fades, the owner keeps each piece's dry input with keepDry() before processing it
    and mixes the result with apply(); once it rests on the dry side the owner passes each piece
    through with passDry() and processes nothing. A fade to the dry side ends at the same sample
    however the host cuts its blocks: the owner processes up to samplesBeforeRest() and passes
    the rest through. prepare() allocates; the rest runs on the audio thread. */
class BypassCrossfade
{
public:
    void prepare (double sampleRate, int maximumBlockSize, int numChannels)
    {
        dry.setSize (std::max (1, numChannels), std::max (1, maximumBlockSize));
        dry.clear();
        mix.reset (sampleRate, fadeSeconds);
        mix.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f);
    }

    /** The side to fade to: the dry input when bypassed, else the processed output. */
    void setBypassed (bool shouldBeBypassed) noexcept
    {
        bypassed = shouldBeBypassed;
        mix.setTargetValue (bypassed ? 0.0f : 1.0f);
    }

    /** Resting on the dry side. */
    bool isResting() const noexcept { return bypassed && ! mix.isSmoothing(); }

    /** Of the next numSamples, those before a fade to the dry side ends; all while none runs. */
    int samplesBeforeRest (int numSamples) const noexcept { return samplesBeforeOff (mix, numSamples, 0.5f); }

    /** Keeps the dry side of a piece's outputs, while a fade runs. Before the processing writes
        to the buffer. */
    void keepDry (const juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs, int numSamples) noexcept
    {
        if (! mix.isSmoothing())
            return;

        for (int c = 0; c < channelsOf (numOutputs); ++c)
            dry.copyFrom (c, 0, buffer, dryInputFor (c, numInputs), 0, numSamples);
    }

    /** Gives the outputs without an input of their own their dry side. */
    static void passDry (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs) noexcept
    {
        for (int c = 0; c < std::min (numOutputs, buffer.getNumChannels()); ++c)
            if (const auto input = dryInputFor (c, numInputs); input != c)
                buffer.copyFrom (c, 0, buffer, input, 0, buffer.getNumSamples());
    }

    /** Moves the processed piece towards or away from the dry copy that keepDry() took. */
    void apply (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
    {
        if (mix.isSmoothing())
            crossfadeFromDry (buffer, dry, channelsOf (numChannels), numSamples, mix);
    }

private:
    static constexpr double fadeSeconds = 0.005;

    int channelsOf (int numChannels) const noexcept { return std::min (numChannels, dry.getNumChannels()); }

    /** The input whose samples an output's dry side carries. */
    static int dryInputFor (int output, int numInputs) noexcept { return std::min (output, std::max (1, numInputs) - 1); }

    LinearRamp mix; // 0 dry, 1 processed
    bool bypassed = false;
    juce::AudioBuffer<float> dry;
};
