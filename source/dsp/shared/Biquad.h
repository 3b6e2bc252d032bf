#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

/** Normalised biquad coefficients (a0 = 1). */
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

/** RBJ designs exactly as JUCE's IIR::ArrayCoefficients makers write them, without heap use.
    Gains are linear amplitudes; every frequency is held below Nyquist (NyquistGuard). */
namespace BiquadDesign
{
BiquadCoefficients fromArray (const std::array<float, 6>& c) noexcept;
BiquadCoefficients fromArray (const std::array<float, 4>& c) noexcept;

BiquadCoefficients lowPass (double fs, float hz, float q) noexcept;
BiquadCoefficients highPass (double fs, float hz, float q) noexcept;
BiquadCoefficients bandPass (double fs, float hz, float q) noexcept;
BiquadCoefficients notch (double fs, float hz, float q) noexcept;
BiquadCoefficients allPass (double fs, float hz, float q) noexcept;
/** Gain is floored at -100 dB: JUCE's design turns a gain of 0 into NaN. */
BiquadCoefficients peak (double fs, float hz, float q, float gain) noexcept;
BiquadCoefficients lowShelf (double fs, float hz, float q, float gain) noexcept;
BiquadCoefficients highShelf (double fs, float hz, float q, float gain) noexcept;
BiquadCoefficients firstOrderLowPass (double fs, float hz) noexcept;
BiquadCoefficients firstOrderHighPass (double fs, float hz) noexcept;
BiquadCoefficients firstOrderAllPass (double fs, float hz) noexcept;

/** Magnitude of the response at hz, for tests and analysis. */
double magnitude (const BiquadCoefficients& c, double fs, double hz) noexcept;
} // namespace BiquadDesign

/** Transposed direct form II biquad state, single precision, as JUCE's IIR::Filter runs it. */
class Biquad
{
public:
    void setCoefficients (const BiquadCoefficients& newCoefficients) noexcept
    {
        c = newCoefficients;
        // A peak or shelf at 0 dB comes out of its design as exactly this.
        passesThrough = c.b0 == 1.0f && c.b1 == c.a1 && c.b2 == c.a2;
    }

    const BiquadCoefficients& getCoefficients() const noexcept { return c; }

    float processSample (float x) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void process (float* samples, int numSamples) noexcept { process (samples, samples, numSamples); }

    /** process() from in to out, which may be in: a filtered copy costs no copying pass. */
    void process (const float* in, float* out, int numSamples) noexcept
    {
        if (skipsBlock())
        {
            if (out != in)
                std::copy (in, in + numSamples, out);
            return;
        }

        // The same arithmetic as processSample, on copies: the compiler must assume that the
        // samples may alias the members, and would otherwise load and store them on every sample.
        const auto [b0, b1, b2, a1, a2] = c;
        auto z1 = s1, z2 = s2;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = in[i];
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            out[i] = y;
        }

        s1 = z1;
        s2 = z2;
    }

    /** With b = a and a clear state every finite sample comes out unchanged and the state stays
        clear, so process() leaves the block as it is. */
    bool skipsBlock() const noexcept { return passesThrough && s1 == 0.0f && s2 == 0.0f; }

    void reset() noexcept { s1 = s2 = 0.0f; }

    /** States within this of zero (or not a number) are flushed after a block: far below what
        any gain brings to the output, so that a flush after every sample sounds as one after
        every thousand. (JUCE's 1e-8 is not: a low note that the high-passes bring down there
        and the gains back up would follow the host's block size.) */
    static constexpr float flushLevel = 1.0e-20f;

    /** Flushes tiny states to zero; call after each block. */
    void snapToZero() noexcept
    {
        s1 = flushed (s1);
        s2 = flushed (s2);
    }

    static float flushed (float s) noexcept { return s < -flushLevel || s > flushLevel ? s : 0.0f; }

    /** Sets each state whose magnitude is below threshold to zero. */
    void flushStatesBelow (float threshold) noexcept
    {
        if (std::abs (s1) < threshold)
            s1 = 0.0f;
        if (std::abs (s2) < threshold)
            s2 = 0.0f;
    }

private:
    friend class BiquadCascade;

    BiquadCoefficients c;
    float s1 = 0.0f, s2 = 0.0f;
    bool passesThrough = true;
};
