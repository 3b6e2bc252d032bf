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

    float processSample (float sample) noexcept
    {
        const double x = sample;
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return static_cast<float> (y);
    }

    void process (float* samples, int numSamples) noexcept { processInSeries<1> ({ this }, samples, numSamples); }

    /** Runs the filters in series over a block in one pass: each sample goes through them all,
        in double from the first to the last, before the next comes. So each filter's recursion
        overlaps the others' instead of waiting for its own over a whole block. A filter that
        would leave the block as it is (skipsBlock) is left out. */
    template <size_t count>
    static void processInSeries (const std::array<PreciseBiquad*, count>& filters, float* samples, int numSamples) noexcept
    {
        std::array<PreciseBiquad*, count> running {};
        size_t used = 0;

        for (auto* f : filters)
            if (! f->skipsBlock())
                running[used++] = f;

        runFirst<count> (running, used, samples, numSamples);
    }

    /** With b = a and a clear state every finite sample comes out unchanged and the state stays
        clear (as Biquad::skipsBlock). */
    bool skipsBlock() const noexcept { return c.b0 == 1.0f && c.b1 == c.a1 && c.b2 == c.a2 && s1 == 0.0 && s2 == 0.0; }

    void reset() noexcept { s1 = s2 = 0.0; }

    /** Biquad::snapToZero: states within Biquad::flushLevel of zero, or not a number, become 0. */
    void snapToZero() noexcept
    {
        s1 = flushed (s1);
        s2 = flushed (s2);
    }

private:
    /** The first `used` of the filters in series, for a count known when compiled. */
    template <size_t used, size_t count>
    static void runFirst (const std::array<PreciseBiquad*, count>& filters, size_t actuallyUsed, float* samples, int numSamples) noexcept
    {
        if constexpr (used > 0)
        {
            if (actuallyUsed < used)
                return runFirst<used - 1> (filters, actuallyUsed, samples, numSamples);

            std::array<double, used> b0, b1, b2, a1, a2, z1, z2;

            for (size_t k = 0; k < used; ++k)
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

                for (size_t k = 0; k < used; ++k)
                {
                    const auto y = b0[k] * x + z1[k];
                    z1[k] = b1[k] * x - a1[k] * y + z2[k];
                    z2[k] = b2[k] * x - a2[k] * y;
                    x = y;
                }

                samples[i] = static_cast<float> (x);
            }

            for (size_t k = 0; k < used; ++k)
            {
                filters[k]->s1 = z1[k];
                filters[k]->s2 = z2[k];
            }
        }
    }

    static double flushed (double s) noexcept { return s < -Biquad::flushLevel || s > Biquad::flushLevel ? s : 0.0; }

    BiquadCoefficients c;
    double s1 = 0.0, s2 = 0.0;
};
