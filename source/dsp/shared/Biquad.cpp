/*
 * Turns the raw arrays of JUCE's ArrayCoefficients makers into normalised BiquadCoefficients. Each
 * design first holds its frequency below Nyquist, calls the matching maker and divides by a0 in
 * fromArray. The gain designs also floor their gain before the call. magnitude reads the response
 * of any result back in double precision.
 */
#include "Biquad.h"

#include "NyquistGuard.h"

#include <complex>

namespace BiquadDesign
{
using Makers = juce::dsp::IIR::ArrayCoefficients<float>;
using NyquistGuard::belowNyquist;

// The six floats are b0, b1, b2, a0, a1, a2; every other term is divided by a0, so the stored form
// has a0 = 1.
BiquadCoefficients fromArray (const std::array<float, 6>& c) noexcept
{
    const auto a0 = c[3];
    return { c[0] / a0, c[1] / a0, c[2] / a0, c[4] / a0, c[5] / a0 };
}

// First-order layout b0, b1, a0, a1: b2 and a2 stay zero, so the biquad runs as a first-order
// section.
BiquadCoefficients fromArray (const std::array<float, 4>& c) noexcept
{
    const auto a0 = c[2];
    return { c[0] / a0, c[1] / a0, 0.0f, c[3] / a0, 0.0f };
}

BiquadCoefficients lowPass (double fs, float hz, float q) noexcept { return fromArray (Makers::makeLowPass (fs, belowNyquist (hz, fs), q)); }
BiquadCoefficients highPass (double fs, float hz, float q) noexcept { return fromArray (Makers::makeHighPass (fs, belowNyquist (hz, fs), q)); }
BiquadCoefficients bandPass (double fs, float hz, float q) noexcept { return fromArray (Makers::makeBandPass (fs, belowNyquist (hz, fs), q)); }
BiquadCoefficients notch (double fs, float hz, float q) noexcept { return fromArray (Makers::makeNotch (fs, belowNyquist (hz, fs), q)); }
BiquadCoefficients allPass (double fs, float hz, float q) noexcept { return fromArray (Makers::makeAllPass (fs, belowNyquist (hz, fs), q)); }

BiquadCoefficients peak (double fs, float hz, float q, float gain) noexcept
{
    return fromArray (Makers::makePeakFilter (fs, belowNyquist (hz, fs), q, std::max (gain, 1.0e-5f)));
}

// The shelves take the same -100 dB gain floor as peak.
BiquadCoefficients lowShelf (double fs, float hz, float q, float gain) noexcept
{
    return fromArray (Makers::makeLowShelf (fs, belowNyquist (hz, fs), q, std::max (gain, 1.0e-5f)));
}

BiquadCoefficients highShelf (double fs, float hz, float q, float gain) noexcept
{
    return fromArray (Makers::makeHighShelf (fs, belowNyquist (hz, fs), q, std::max (gain, 1.0e-5f)));
}

BiquadCoefficients firstOrderLowPass (double fs, float hz) noexcept { return fromArray (Makers::makeFirstOrderLowPass (fs, belowNyquist (hz, fs))); }
BiquadCoefficients firstOrderHighPass (double fs, float hz) noexcept { return fromArray (Makers::makeFirstOrderHighPass (fs, belowNyquist (hz, fs))); }
BiquadCoefficients firstOrderAllPass (double fs, float hz) noexcept { return fromArray (Makers::makeFirstOrderAllPass (fs, belowNyquist (hz, fs))); }

double magnitude (const BiquadCoefficients& c, double fs, double hz) noexcept
{
    // Evaluates H at z = e^{jw}: z1 = e^{-jw}, z2 = e^{-2jw}. For hz = 0, w = 0 and z1 = z2 = 1,
    // giving the DC gain |(b0 + b1 + b2) / (1 + a1 + a2)|.
    const auto w = juce::MathConstants<double>::twoPi * hz / fs;
    const auto z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    const auto num = (double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2;
    const auto den = 1.0 + (double) c.a1 * z1 + (double) c.a2 * z2;
    return std::abs (num / den);
}
} // namespace BiquadDesign
