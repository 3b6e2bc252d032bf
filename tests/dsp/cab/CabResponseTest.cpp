/*
 * Checks how CabResponse turns raw samples or WAV bytes into an impulse response. fromSamples is
 * expected to trim near-silent edges, zero any non-finite sample, keep the given rate and scale
 * the result so its sum of squares is 0.125 squared. fromWav must keep the file's own rate and
 * return nothing for bytes that are not a readable WAV.
 */
#include "dsp/cab/CabResponse.h"

#include "TestIrs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct ResponseCase
{
    const char* name;
    std::vector<float> samples;
    std::vector<float> shape; // the response expected, before its level gain
};

void PrintTo (const ResponseCase& c, std::ostream* os)
{
    *os << c.name;
}

// Samples this small count as silence when the edges are trimmed.
constexpr float quiet = 0.5e-4f; // below -80 dBFS
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

const ResponseCase responseCases[] = {
    { "AsItIs", { 1.0f, -0.5f, 0.25f }, { 1.0f, -0.5f, 0.25f } },
    { "SilenceAroundIsTrimmed", { 0.0f, quiet, -quiet, 0.8f, 0.0f, 0.4f, quiet, 0.0f }, { 0.8f, 0.0f, 0.4f } },
    { "NonFiniteSamplesAreSilent", { nan, 0.5f, std::numeric_limits<float>::infinity(), 0.5f }, { 0.5f, 0.0f, 0.5f } },
    { "NothingAudibleLeavesOneSilentSample", { quiet, 0.0f, -quiet }, { 0.0f } },
};

class CabResponseSamples : public ::testing::TestWithParam<ResponseCase>
{
};
} // namespace

TEST_P (CabResponseSamples, AreTrimmedAndScaledToOneEnergyAtTheirOwnRate)
{
    juce::AudioBuffer<float> input (1, (int) GetParam().samples.size());
    std::copy (GetParam().samples.begin(), GetParam().samples.end(), input.getWritePointer (0));

    const auto response = CabResponse::fromSamples (input, 44100.0);
    const auto& shape = GetParam().shape;

    EXPECT_EQ (response.sampleRate, 44100.0);
    ASSERT_EQ (response.samples.getNumChannels(), 1);
    ASSERT_EQ (response.samples.getNumSamples(), (int) shape.size());

    double energy = 0.0;
    for (auto x : shape)
        energy += (double) x * x;
    // For AsItIs the energy is 1 + 0.25 + 0.0625 = 1.3125, so the gain is 0.125 / 1.1456 ≈ 0.1091.
    // An all-silent shape has zero energy, so the gain stays 1 and the single sample must be 0.
    const auto gain = energy > 0.0 ? 0.125 / std::sqrt (energy) : 1.0;

    for (size_t i = 0; i < shape.size(); ++i)
        EXPECT_NEAR (response.samples.getSample (0, (int) i), gain * shape[i], 1.0e-6) << i;
}

INSTANTIATE_TEST_SUITE_P (CabResponse, CabResponseSamples, ::testing::ValuesIn (responseCases), [] (const auto& info) { return std::string (info.param.name); });

TEST (CabResponse, ReadsAWavAtItsOwnRateAndRefusesOtherBytes)
{
    const auto wav = testirs::makeWav (96000.0, 0.5f);
    const auto response = CabResponse::fromWav (wav.getData(), wav.getSize());
    ASSERT_TRUE (response.has_value());
    EXPECT_EQ (response->sampleRate, 96000.0);
    EXPECT_EQ (response->samples.getNumSamples(), 2);
    EXPECT_NEAR (response->samples.getSample (0, 0) + response->samples.getSample (0, 1), testirs::factoryLevel (0.5f), 1.0e-6);

    // The RIFF and WAVE tags are present, but no valid chunks follow them, so parsing must fail
    // rather than yield a response.
    const char junk[] = "RIFF....WAVEjunk";
    EXPECT_FALSE (CabResponse::fromWav (junk, sizeof (junk)).has_value());
    EXPECT_FALSE (CabResponse::fromWav (nullptr, 0).has_value());
}
