/*
 * Checks MagnitudeSpectrum against a directly summed DFT for bins 0 to 100 of a 1024-sample sine
 * plus noise. The signal is written through input() and copied before transform, and each
 * magnitude must match |Σ x[i]·e^(−2πi·k·i/N)|.
 */
#include "dsp/tuner/MagnitudeSpectrum.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
// Against the transform summed directly, over the bins asked for.
TEST (TunerSpectrum, MagnitudesMatchTheDirectTransformUpToTheLastBinAskedFor)
{
    constexpr int size = 1024;
    MagnitudeSpectrum spectrum;
    spectrum.prepare (size);

    auto x = testsignals::sine (48000.0, 1000.0, size, 0.5f);
    const auto noise = testsignals::noise (size, 11, 0.1f);
    for (int i = 0; i < size; ++i)
        spectrum.input()[i] = x[(size_t) i] + noise[(size_t) i];

    std::vector<float> input (spectrum.input(), spectrum.input() + size);
    constexpr int lastBin = 100;
    const auto* const magnitude = spectrum.transform (lastBin);

    for (int k = 0; k <= lastBin; ++k)
    {
        std::complex<double> sum;
        for (int i = 0; i < size; ++i)
            sum += (double) input[(size_t) i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * k * i / size);
        // The tolerance of 1e-4 × size is about 0.1.
        ASSERT_NEAR (magnitude[k], std::abs (sum), 1.0e-4 * size) << "bin " << k;
    }
}
} // namespace
