#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/** The short delay behind a cabinet: a mono line read with linear interpolation, sample for
    sample as juce::dsp::DelayLine<float, Linear> pushes and pops, so that a cab sounds as it
    always has. At a delay of 0 the block passes unchanged and is only stored (the interpolation
    there adds 0 x the step to the sample), which is the cabs' usual setting.

    A reset does not clear the line: samples older than those stored since count as zeros, so
    a reset costs nothing however long the line.

    prepare() allocates; the rest runs on the audio thread. */
class CabDelay
{
public:
    /** Room for delays up to maximumDelay samples (at least 3); clears the line. */
    void prepare (int maximumDelay)
    {
        samples.assign ((size_t) std::max (4, maximumDelay + 1), 0.0f);
        reset();
    }

    void reset() noexcept
    {
        writeIndex = 0;
        stored = 0;
    }

    int getMaximumDelay() const noexcept { return size() - 1; }

    /** Held to 0 .. getMaximumDelay(). */
    void setDelay (float delayInSamples) noexcept
    {
        const auto delay = std::clamp (delayInSamples, 0.0f, (float) getMaximumDelay());
        whole = (int) std::floor (delay);
        fraction = delay - (float) whole;
    }

    /** Stores the block and replaces it with its delayed self. */
    void process (float* x, int n) noexcept
    {
        if (whole == 0 && fraction == 0.0f)
        {
            store (x, n);
            return;
        }

        const auto length = size();
        auto* line = samples.data();

        for (int i = 0; i < n; ++i)
        {
            line[writeIndex] = x[i];
            stored += stored < length ? 1 : 0;
            auto newer = writeIndex - whole;
            newer += newer < 0 ? length : 0;
            const auto older = newer == 0 ? length - 1 : newer - 1;
            const auto newerSample = whole < stored ? line[newer] : 0.0f;
            const auto olderSample = whole + 1 < stored ? line[older] : 0.0f;
            x[i] = newerSample + fraction * (olderSample - newerSample);
            writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
        }
    }

private:
    int size() const noexcept { return (int) samples.size(); }

    void store (const float* x, int n) noexcept
    {
        const auto length = size();
        stored = std::min (length, stored + n);
        const auto skipped = std::max (0, n - length); // overwritten within this block anyway
        writeIndex = (int) (((long long) writeIndex + skipped) % length);

        for (int i = skipped; i < n;)
        {
            const auto run = std::min (n - i, length - writeIndex);
            std::copy (x + i, x + i + run, samples.begin() + writeIndex);
            i += run;
            writeIndex = (writeIndex + run) % length;
        }
    }

    std::vector<float> samples;
    int writeIndex = 0, whole = 0;
    int stored = 0; // samples stored since the reset, up to the line's length
    float fraction = 0.0f;
};
