#pragma once

#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/Lanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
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

    /** The whole parts of a batch of delays (named only for a batch). */
    template <typename T>
    struct BatchWhole
    {
        using type = Lanes::Ints<Lanes::widthOf<T>>;
    };

    /** The neighbours and weights of a Lagrange read at one delay (>= 0, so truncation is its
        floor), for a float or a batch of delays (Lanes.h): each lane holds what the float gives. */
    template <typename T>
    struct LagrangeTaps
    {
        typename std::conditional_t<Lanes::isBatch<T>, BatchWhole<T>, std::type_identity<int>>::type whole {};
        T frac {}, c1 {}, c2 {}, c3 {}, c4 {};

        static LagrangeTaps at (T delay) noexcept
        {
            LagrangeTaps taps;
            if constexpr (Lanes::isBatch<T>)
            {
                taps.whole = Lanes::truncate (delay);
                taps.frac = delay - Lanes::toFloats (taps.whole) + 1.0f;
            }
            else
            {
                taps.whole = static_cast<int> (delay);
                taps.frac = delay - static_cast<float> (taps.whole) + 1.0f;
            }
            const auto d1 = taps.frac - 1.0f, d2 = taps.frac - 2.0f, d3 = taps.frac - 3.0f;
            taps.c1 = -d1 * d2 * d3 / 6.0f;
            taps.c2 = d2 * d3 * 0.5f;
            taps.c3 = -d1 * d3 * 0.5f;
            taps.c4 = d1 * d2 / 6.0f;
            return taps;
        }

        /** v1 is the newest neighbour (whole - 1 pushes back), v4 the oldest. */
        T mix (T v1, T v2, T v3, T v4) const noexcept { return v1 * c1 + frac * (v2 * c2 + v3 * c3 + v4 * c4); }
    };

    /** Third-order Lagrange read at a fractional delay (2 .. maximumDelay), with the same
        neighbours and weights as juce::dsp::DelayLine's Lagrange3rd. */
    float readLagrange (float delay) const noexcept { return readLagrange (LagrangeTaps<float>::at (delay)); }

    /** The same read with its taps worked out beforehand. */
    float readLagrange (const LagrangeTaps<float>& taps) const noexcept
    {
        // Unless the four neighbours straddle the start of the buffer, they lie side by side.
        const auto oldest = writeIndex - (taps.whole + 2);
        if (oldest >= 0)
        {
            const auto* side = buffer.data() + oldest;
            return taps.mix (side[3], side[2], side[1], side[0]);
        }

        return taps.mix (read (taps.whole - 1), read (taps.whole), read (taps.whole + 1), read (taps.whole + 2));
    }

    /** A fixed Lagrange delay over a block, in place: for each sample, y = readLagrange (delay),
        then the sample goes in and comes out as y, or as itself where y is not finite. The
        weights are applied a batch at a time. */
    void lagrangeBlock (float* samples, int numSamples, float delay) noexcept
    {
        const auto taps = LagrangeTaps<float>::at (delay);
        for (int start = 0; start < numSamples; start += lagrangePiece)
            lagrangePieceInPlace (taps, samples + start, std::min (numSamples - start, lagrangePiece));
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
    static constexpr int lagrangePiece = 64;

    void lagrangePieceInPlace (const LagrangeTaps<float>& taps, float* samples, int numSamples) noexcept
    {
        // The sample pushed whole + 2 before each one of the piece and the three after it: sample
        // i's four neighbours, oldest first, are oldest[i] .. oldest[i + 3].
        std::array<float, lagrangePiece + 3> oldest;
        delayBlock (samples, oldest.data(), numSamples, taps.whole + 2);
        for (int k = 0; k < 3; ++k)
            oldest[(size_t) (numSamples + k)] = read (taps.whole + 2 - k);

        Lanes::forEachBatchAtBuildWidth (numSamples, [&]<typename T> (int i) {
            using namespace Lanes;
            LagrangeTaps<T> t;
            t.frac = splat<T> (taps.frac);
            t.c1 = splat<T> (taps.c1);
            t.c2 = splat<T> (taps.c2);
            t.c3 = splat<T> (taps.c3);
            t.c4 = splat<T> (taps.c4);
            const auto* v = oldest.data() + i;
            const auto y = t.mix (load<T> (v + 3), load<T> (v + 2), load<T> (v + 1), load<T> (v));
            store (samples + i, select (isFinite (y), y, load<T> (samples + i)));
        });
    }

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
