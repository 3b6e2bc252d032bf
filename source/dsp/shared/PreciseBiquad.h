#pragma once

#include "Biquad.h"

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
