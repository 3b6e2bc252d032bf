#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

/** What a signal path gave from where it stood, on silence, faded out over its length: the
    owner writes the samples into samples(), starts the fade and adds it to the next pieces of
    the path's output, so that a path that starts afresh leaves no click where its old sound
    ends. prepare() allocates; the rest runs on the audio thread. */
class FadingTail
{
public:
    void prepare (int numChannels, int lengthInSamples)
    {
        buffer.setSize (std::max (1, numChannels), std::max (1, lengthInSamples));
        buffer.clear();
        position = buffer.getNumSamples();
    }

    /** Where the owner writes the tail, the whole length, before start(). */
    juce::AudioBuffer<float>& samples() noexcept { return buffer; }

    /** Fades the written samples out linearly, from full level at the first one, and plays them
        from the start. A tail that stays below the smallest step of 24-bit audio is left out: it
        cannot be heard, and what follows is then the path's own output alone. */
    void start() noexcept
    {
        const auto length = buffer.getNumSamples();

        if (! (buffer.getMagnitude (0, length) >= inaudible))
        {
            stop();
            return;
        }

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.applyGainRamp (c, 0, length, 1.0f, 1.0f / (float) length);

        position = 0;
    }

    void stop() noexcept { position = buffer.getNumSamples(); }

    /** Adds the next numSamples of the tail to the first numChannels channels of out; false
        when nothing of it was left to add. */
    bool addTo (juce::AudioBuffer<float>& out, int numChannels, int numSamples) noexcept
    {
        const auto count = std::min (numSamples, buffer.getNumSamples() - position);

        if (count <= 0)
            return false;

        for (int c = 0; c < std::min ({ numChannels, out.getNumChannels(), buffer.getNumChannels() }); ++c)
            out.addFrom (c, 0, buffer, c, position, count);

        position += count;
        return true;
    }

private:
    static constexpr float inaudible = 1.0f / (1 << 24); // half a step of 24-bit audio: it rounds away

    juce::AudioBuffer<float> buffer;
    int position = 0;
};
