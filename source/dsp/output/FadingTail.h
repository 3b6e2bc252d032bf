#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

/** The end of a path's old sound, for a path that starts afresh: the owner has it remember the
    path's output as it goes, and at the restart the last samples it gave play on backwards from
    the newest one, faded out over their length, beside the new output. The old sound so ends
    with no step larger than one between its own samples, at the cost of a copy of each piece:
    nothing of the path is run again. prepare() allocates; the rest runs on the audio thread. */
class FadingTail
{
public:
    void prepare (int numChannels, int lengthInSamples)
    {
        for (auto* buffer : { &history, &faded })
        {
            buffer->setSize (std::max (1, numChannels), std::max (1, lengthInSamples));
            buffer->clear();
        }

        written = 0;
        stop();
    }

    /** Remembers numSamples of the first numChannels channels of the path's output. */
    void remember (const juce::AudioBuffer<float>& out, int numChannels, int numSamples) noexcept
    {
        const auto length = history.getNumSamples();
        const auto skipped = std::max (0, numSamples - length);
        numChannels = std::min ({ numChannels, out.getNumChannels(), history.getNumChannels() });

        for (int done = skipped; done < numSamples;)
        {
            const auto count = std::min (numSamples - done, length - written);

            for (int c = 0; c < numChannels; ++c)
                history.copyFrom (c, written, out, c, done, count);

            done += count;
            written = (written + count) % length;
        }
    }

    /** The path's output was silent: nothing of it to end. */
    void forget() noexcept { history.clear(); }

    /** Plays what was remembered backwards from its newest sample, fading out linearly from full
        level. An old sound that stays below the smallest step of 24-bit audio is left out: it
        cannot be heard, and what follows is then the path's own output alone. */
    void start() noexcept
    {
        const auto length = history.getNumSamples();

        if (! (history.getMagnitude (0, length) >= inaudible))
        {
            stop();
            return;
        }

        for (int c = 0; c < faded.getNumChannels(); ++c)
        {
            const auto* from = history.getReadPointer (c);
            auto* to = faded.getWritePointer (c);

            // Newest first: from written - 1 down to the ring's start, then from its end down.
            std::reverse_copy (from, from + written, to);
            std::reverse_copy (from + written, from + length, to + written);

            faded.applyGainRamp (c, 0, length, 1.0f, 1.0f / (float) length);
        }

        history.clear();
        position = 0;
    }

    void stop() noexcept { position = faded.getNumSamples(); }

    /** Adds the next numSamples of the old sound to the first numChannels channels of out; false
        when nothing of it was left to add. */
    bool addTo (juce::AudioBuffer<float>& out, int numChannels, int numSamples) noexcept
    {
        const auto count = std::min (numSamples, faded.getNumSamples() - position);

        if (count <= 0)
            return false;

        for (int c = 0; c < std::min ({ numChannels, out.getNumChannels(), faded.getNumChannels() }); ++c)
            out.addFrom (c, 0, faded, c, position, count);

        position += count;
        return true;
    }

private:
    static constexpr float inaudible = 1.0f / (1 << 24); // half a step of 24-bit audio: it rounds away

    juce::AudioBuffer<float> history, faded;
    int written = 0; // where the next remembered sample goes in history, a ring
    int position = 0;
};
