#pragma once

/** Points every Interval samples, counted from reset(). Work done only at the points (a filter
    design, a settings hand-over, a decision on the segment before) happens at the same samples
    however the caller cuts its blocks, where work done once per call would follow the calls: a
    caller ends its pieces at the points and does the work when a piece starts on one. Audio
    thread; plain value. */
template <int Interval>
class FixedGrid
{
public:
    static_assert (Interval > 0);
    static constexpr int interval = Interval;

    void reset() noexcept { position = 0; }

    bool atPoint() const noexcept { return position == 0; }

    /** Samples from here to the next point, 1 .. interval. */
    int samplesToNextPoint() const noexcept { return interval - position; }

    void advance (int numSamples) noexcept { position = (position + numSamples % interval) % interval; }

private:
    int position = 0; // samples since the last point
};
