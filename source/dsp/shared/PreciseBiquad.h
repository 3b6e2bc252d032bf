#pragma once

#include "Biquad.h"

#include <array>

/** A transposed direct form II biquad with the designs of Biquad (BiquadDesign) whose states and
    arithmetic are double, for corners far below the sample rate. There the poles sit close to
    z = 1, and the rounding of single-precision states comes back through them as a noise below
    the corner: for a 25 Hz high-pass at 192 kHz near -55 dB of a guitar signal, 9 dB less per
    halving of the rate. Any difference before such a filter, even one of rounding, then comes
    out of it as a different noise at that level. Mono; audio thread. */
class PreciseBiquad
{
public:
    void setCoefficients (const BiquadCoefficients& newCoefficients) noexcept { c = newCoefficients; }
    const BiquadCoefficients& getCoefficients() const noexcept { return c; }

    void process (float* samples, int numSamples) noexcept
    {
        const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
        auto z1 = s1, z2 = s2;

        for (int i = 0; i < numSamples; ++i)
        {
            const double x = samples[i];
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            samples[i] = static_cast<float> (y);
        }

        s1 = z1;
        s2 = z2;
    }

    /** Runs the filters in series over a block in one pass: each sample goes through them all,
        in double from the first to the last, before the next comes. So each filter's recursion
        overlaps the others' instead of waiting for its own over a whole block. */
    template <size_t count>
    static void processInSeries (const std::array<PreciseBiquad*, count>& filters, float* samples, int numSamples) noexcept
    {
        std::array<double, count> b0, b1, b2, a1, a2, z1, z2;

        for (size_t k = 0; k < count; ++k)
        {
            const auto& f = *filters[k];
            b0[k] = f.c.b0;
            b1[k] = f.c.b1;
            b2[k] = f.c.b2;
            a1[k] = f.c.a1;
            a2[k] = f.c.a2;
            z1[k] = f.s1;
            z2[k] = f.s2;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            double x = samples[i];

            for (size_t k = 0; k < count; ++k)
            {
                const auto y = b0[k] * x + z1[k];
                z1[k] = b1[k] * x - a1[k] * y + z2[k];
                z2[k] = b2[k] * x - a2[k] * y;
                x = y;
            }

            samples[i] = static_cast<float> (x);
        }

        for (size_t k = 0; k < count; ++k)
        {
            filters[k]->s1 = z1[k];
            filters[k]->s2 = z2[k];
        }
    }

    void reset() noexcept { s1 = s2 = 0.0; }

    /** Biquad::snapToZero: states within Biquad::flushLevel of zero, or not a number, become 0. */
    void snapToZero() noexcept
    {
        s1 = flushed (s1);
        s2 = flushed (s2);
    }

private:
    static double flushed (double s) noexcept { return s < -Biquad::flushLevel || s > Biquad::flushLevel ? s : 0.0; }

    BiquadCoefficients c;
    double s1 = 0.0, s2 = 0.0;
};
