#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/** A one-channel circular delay line for the rack, sized in prepare.

    Reads come before the write of the same sample: a delay of d returns the sample pushed d
    pushes ago (d >= 1). clear() zeroes only the samples pushed since the previous clear, so
    clearing a long, briefly used line on the audio thread costs little. Audio thread only
    after prepare; no allocation.
*/
class RackDelayLine
{
public:
    /** Room for delays up to maximumDelay samples, plus the interpolation neighbours. */
    void prepare (int maximumDelay)
    {
        maxDelay = std::max (1, maximumDelay);
        buffer.assign (static_cast<size_t> (maxDelay + 4), 0.0f);
        size = static_cast<int> (buffer.size());
        writeIndex = clearIndex = wraps = 0;
    }

    int getMaximumDelay() const noexcept { return maxDelay; }

    void push (float sample) noexcept
    {
        buffer[static_cast<size_t> (writeIndex)] = sample;

        if (++writeIndex == size)
        {
            writeIndex = 0;
            wraps = std::min (wraps + 1, 2);
        }
    }

    /** A fixed delay over a block: output[i] = read (delay), then push (input[i]), for each i.
        input and output must not overlap. */
    void delayBlock (const float* input, float* output, int numSamples, int delay) noexcept
    {
        auto* data = buffer.data();
        auto from = indexOf (delay), to = writeIndex;

        for (int i = 0; i < numSamples; ++i)
        {
            output[i] = data[from];
            data[to] = input[i];
            from = from + 1 == size ? 0 : from + 1;
            to = to + 1 == size ? 0 : to + 1;
        }

        wraps = std::min (wraps + (writeIndex + numSamples) / size, 2);
        writeIndex = to;
    }

    /** The sample pushed samplesAgo pushes before (1 .. maximumDelay). */
    float read (int samplesAgo) const noexcept { return buffer[static_cast<size_t> (indexOf (samplesAgo))]; }

    /** Linear read at a fractional delay (1 .. maximumDelay - 1), with the same neighbours and
        arithmetic as juce::dsp::DelayLine's Linear read taken after the sample's push. */
    float readLinear (float delay) const noexcept
    {
        const auto whole = static_cast<int> (std::floor (delay));
        const auto frac = delay - static_cast<float> (whole);
        const auto v1 = read (whole);
        const auto v2 = read (whole + 1);
        return v1 + frac * (v2 - v1);
    }

    /** Third-order Lagrange read at a fractional delay (2 .. maximumDelay), with the same
        neighbours and weights as juce::dsp::DelayLine's Lagrange3rd. */
    float readLagrange (float delay) const noexcept
    {
        const auto whole = static_cast<int> (std::floor (delay));
        const auto frac = delay - static_cast<float> (whole) + 1.0f;
        // Unless the four neighbours straddle the start of the buffer, they lie side by side.
        const auto oldest = writeIndex - (whole + 2);
        float v1, v2, v3, v4;

        if (oldest >= 0)
        {
            const auto* side = buffer.data() + oldest;
            v1 = side[3];
            v2 = side[2];
            v3 = side[1];
            v4 = side[0];
        }
        else
        {
            v1 = read (whole - 1);
            v2 = read (whole);
            v3 = read (whole + 1);
            v4 = read (whole + 2);
        }

        const auto d1 = frac - 1.0f, d2 = frac - 2.0f, d3 = frac - 3.0f;
        const auto c1 = -d1 * d2 * d3 / 6.0f;
        const auto c2 = d2 * d3 * 0.5f;
        const auto c3 = -d1 * d3 * 0.5f;
        const auto c4 = d1 * d2 / 6.0f;
        return v1 * c1 + frac * (v2 * c2 + v3 * c3 + v4 * c4);
    }

    void clear() noexcept
    {
        // The samples pushed since the last clear sit just behind the write index, wrapping once.
        const auto written = std::min (wraps * size + writeIndex - clearIndex, size);
        const auto head = std::min (written, writeIndex);
        std::fill_n (buffer.begin() + (writeIndex - head), head, 0.0f);
        std::fill_n (buffer.end() - (written - head), written - head, 0.0f);
        clearIndex = writeIndex;
        wraps = 0;
    }

private:
    int indexOf (int samplesAgo) const noexcept
    {
        const auto index = writeIndex - samplesAgo;
        return index < 0 ? index + size : index;
    }

    std::vector<float> buffer;
    int size = 0, maxDelay = 1, writeIndex = 0;
    // Where the last clear left the write index, and how often it has wrapped since (counted
    // up to 2, which is past a whole line whatever the indices).
    int clearIndex = 0, wraps = 0;
};
