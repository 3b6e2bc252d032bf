#pragma once

#include "Biquad.h"
#include "Lanes.h"

#include <type_traits>

/** Biquads side by side in the lanes of a batch (Lanes.h), as coefficients and transposed
    direct form II states: each lane does the arithmetic of Biquad::processSample on its own
    input, so it holds that filter's samples and states bit for bit. Lanes without a filter hold
    zeros. Plain values; audio thread. */
template <typename Floats>
struct BiquadLanes
{
    Floats b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    Floats s1 {}, s2 {};

    /** One sample through every lane; the outputs. The states move in the lanes that run: those
        of a comparison's mask, or all of them for true. */
    template <typename Runs>
    Floats step (Floats x, Runs runs) noexcept
    {
        const auto y = b0 * x + s1;
        const auto nextS1 = b1 * x - a1 * y + s2;
        const auto nextS2 = b2 * x - a2 * y;

        if constexpr (std::is_same_v<Runs, bool>)
        {
            s1 = nextS1;
            s2 = nextS2;
        }
        else
        {
            s1 = Lanes::select (runs, nextS1, s1);
            s2 = Lanes::select (runs, nextS2, s2);
        }
        return y;
    }

    /** Biquad::snapToZero in every lane. */
    void snapToZero() noexcept
    {
        const auto snapped = [] (Floats s) { return Lanes::select ((s < -Biquad::flushLevel) | (s > Biquad::flushLevel), s, Floats {}); };
        s1 = snapped (s1);
        s2 = snapped (s2);
    }
};
