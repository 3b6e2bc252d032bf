#pragma once

#include "Biquad.h"
#include "BiquadLanes.h"
#include "LaneTranspose.h"
#include "LaneWidth.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

/** Runs biquads in series over a block, each then flushed (Biquad::snapToZero), with the
    samples and states of running them one after the other, bit for bit.

    The filters work side by side in the lanes of a batch (BiquadLanes): while the first takes
    sample i, the k-th takes sample i - k, fed by the output its predecessor gave one step before.
    So up to eight filters (four in the baseline build of a dispatched caller, LaneWidth.h) cost
    about one. A filter that would skip its block (flat with a clear state) is left out, as
    Biquad::process leaves it. Audio thread; no allocation. */
class BiquadCascade
{
public:
    static void process (std::initializer_list<Biquad*> filters, float* x, int n) noexcept
    {
        process (filters.begin(), (int) filters.size(), x, n);
    }

    static void process (Biquad* const* filters, int count, float* x, int n) noexcept
    {
        Lanes::atBuildWidthFourOutOfLine ([=] (auto width) { runInSeries<width> (filters, count, x, n); });
    }

private:
    /** The filters that run in series of up to Width. */
    template <int Width>
    static void runInSeries (Biquad* const* filters, int count, float* x, int n) noexcept
    {
        Biquad* running[Width] {};
        int lanes = 0;

        for (int k = 0; k < count; ++k)
        {
            if (filters[k]->skipsBlock())
            {
                filters[k]->snapToZero();
                continue;
            }

            running[lanes++] = filters[k];
            if (lanes == Width)
            {
                runInLanes<Width> (running, Lanes::Width<Width> {}, x, n);
                lanes = 0;
            }
        }
        runSeries<Width> (running, lanes, x, n);
    }

    /** Lane k - 1 in lane k; lane 0 keeps its own. */
    template <typename Floats>
    static Floats shiftedUp (Floats y) noexcept
    {
        if constexpr (Lanes::widthOf<Floats> == 8)
            return __builtin_shufflevector (y, y, 0, 0, 1, 2, 3, 4, 5, 6);
        else
            return __builtin_shufflevector (y, y, 0, 0, 1, 2);
    }

    /** The coefficients and states of up to Width filters, a filter to a lane and zeros beyond:
        each filter's seven floats, its coefficients then its states, read as one row of eight,
        and the rows turned into columns. */
    template <int Width>
    static BiquadLanes<Lanes::Floats<Width>> lanesOf (Biquad* const* filters, int lanes) noexcept
    {
        static_assert (offsetof (Biquad, c) == 0 && sizeof (BiquadCoefficients) == 5 * sizeof (float));
        static_assert (offsetof (Biquad, s1) == 5 * sizeof (float) && offsetof (Biquad, s2) == 6 * sizeof (float));
        static_assert (sizeof (Biquad) >= 8 * sizeof (float));

        using Floats = Lanes::Floats<Width>;
        constexpr int rowLength = 8, halves = rowLength / Width;
        static constexpr float noFilter[rowLength] {};

        // squares[h][k]: row k's columns h * Width on, a square of Width rows to each h.
        Floats squares[halves][Width];
        for (int k = 0; k < Width; ++k)
        {
            const auto* row = k < lanes ? reinterpret_cast<const float*> (filters[k]) : noFilter;
            for (int h = 0; h < halves; ++h)
                squares[h][k] = Lanes::load<Floats> (row + h * Width);
        }
        for (auto& square : squares)
            Lanes::transpose (square);

        const auto column = [&squares] (int c) { return squares[c / Width][c % Width]; };
        return { column (0), column (1), column (2), column (3), column (4), column (5), column (6) };
    }

    template <int Width>
    static void runSeries (Biquad* const* filters, int lanes, float* x, int n) noexcept
    {
        if (lanes <= 1)
        {
            if (lanes == 1)
            {
                filters[0]->process (x, n);
                filters[0]->snapToZero();
            }
            return;
        }

        // The four-lane form, compiled once out of line, has code of its own for each count of
        // filters: its masks and the lane the output comes from are then constants. The eight-lane
        // form is inlined into every caller, where that code would be multiplied by seven.
        if constexpr (Width == 4)
        {
            [=]<int... more> (std::integer_sequence<int, more...>) {
                ((lanes == 2 + more && (runInLanes<Width> (filters, Lanes::Width<2 + more> {}, x, n), true)) || ...);
            }(std::make_integer_sequence<int, Width - 1> {});
        }
        else
        {
            runInLanes<Width> (filters, lanes, x, n);
        }
    }

    /** Two to Width filters in series, as many as lanes says: an int, or a Lanes::Width when the
        count is known when compiling. */
    template <int Width, typename FilterCount>
    static void runInLanes (Biquad* const* filters, FilterCount lanes, float* x, int n) noexcept
    {
        using Floats = Lanes::Floats<Width>;
        auto series = lanesOf<Width> (filters, lanes);

        const int last = lanes - 1;
        const auto steps = n + last;
        const auto lane = Lanes::ramp<Width>();
        Floats y {};

        // Step s: lane k works on sample s - k, if that is one of the block's and k a filter. The
        // lanes that run are given as a mask, or as true for all of them: lanes beyond the last
        // filter may run too, on values no filter reads.
        const auto step = [&] (int s, auto runs)
        {
            auto u = shiftedUp (y);
            u[0] = s < n ? x[s] : 0.0f;
            y = series.step (u, runs);
            if (s >= last)
                x[s - last] = y[last];
        };

        int s = 0;
        if (n > last)
        {
            // While the first filters fill the series no lane has passed the block's end, and
            // while the last ones drain it every lane has begun.
            for (; s < last; ++s)
                step (s, lane <= s);
            for (; s < n; ++s)
                step (s, true);
            for (; s < steps; ++s)
                step (s, lane > s - n);
        }
        else
        {
            for (; s < steps; ++s)
                step (s, lane <= s && lane > s - n);
        }

        series.snapToZero();
        for (int k = 0; k < lanes; ++k)
        {
            filters[k]->s1 = series.s1[k];
            filters[k]->s2 = series.s2[k];
        }
    }
};
