#pragma once

#include "../shared/FixedGrid.h"

#include <algorithm>
#include <cmath>

/** The peak magnitude of a signal over segments of a fixed number of samples, counted from
    reset(). A level-dependent setting taken at each segment's start from the segment before
    changes at the same samples however the caller cuts its blocks, where one taken per call
    would follow the calls. Audio thread. */
class SegmentPeak
{
public:
    static constexpr int length = 128;

    void reset() noexcept
    {
        grid.reset();
        running = previous = 0.0f;
    }

    bool atSegmentStart() const noexcept { return grid.atPoint(); }

    /** Samples left in the running segment, 1 .. length. */
    int remaining() const noexcept { return grid.samplesToNextPoint(); }

    /** The peak of the last whole segment; 0 before the first one ends. */
    float previousPeak() const noexcept { return previous; }

    void add (float x) noexcept { add (&x, 1); }

    void add (const float* x, int n) noexcept
    {
        while (n > 0)
        {
            const auto m = std::min (n, remaining());

            for (int i = 0; i < m; ++i)
                running = std::max (running, std::abs (x[i]));

            grid.advance (m);
            x += m;
            n -= m;

            if (grid.atPoint())
            {
                previous = running;
                running = 0.0f;
            }
        }
    }

private:
    FixedGrid<length> grid;
    float running = 0.0f, previous = 0.0f;
};
