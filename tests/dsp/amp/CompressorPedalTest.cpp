/*
 * Checks the compressor pedal's static curve on steady levels across compression settings, and
 * that a pedal at the snapshot defaults passes a block unchanged. The curve test runs half a
 * second of DC, then recovers the gain reduction from the last output sample.
 */
#include "dsp/amp/CompressorPedal.h"
#include "processor/ParameterSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct CurveCase
{
    float compression;
    float inputDb;
};

std::string caseName (const ::testing::TestParamInfo<CurveCase>& info)
{
    // For example compression 5 at -40 dB is named comp5_in40dBdown.
    return "comp" + std::to_string ((int) info.param.compression) + "_in" + std::to_string ((int) -info.param.inputDb) + "dBdown";
}

class CompressorStaticCurve : public ::testing::TestWithParam<CurveCase>
{
};
} // namespace

// Steady DC makes the peak detector read the input level; undoing the output stage
// (tanh (1.8 x), -4 dB) and the makeup leaves the gain reduction of the 6:1 curve.
TEST_P (CompressorStaticCurve, ReducesFiveSixthsOfTheExcess)
{
    const auto [compression, inputDb] = GetParam();
    ParameterSnapshot p;
    p.dynaCompMode = true;
    p.compPedalCompression = compression;
    p.compPedalOutput = 0.0f;

    CompressorPedal pedal;
    pedal.prepare (48000.0);
    const auto level = std::pow (10.0f, inputDb / 20.0f);
    // 24000 samples is half a second at 48 kHz, long enough for the last sample to be settled.
    std::vector<float> block (24000, level), dry (block.size());
    pedal.process (block.data(), (int) block.size(), p, dry.data());

    const auto out = block.back();
    const auto beforeShaper = std::atanh (out / 0.63095737f) / 1.8f;
    const auto makeupDb = 3.0f + 0.9f * compression;
    const auto measuredReduction = inputDb + makeupDb - 20.0f * std::log10 (beforeShaper);

    // At compression 5 the threshold is -25 dB; an input of -10 dB is 15 dB over, so 12.5 dB of
    // reduction is expected.
    const auto threshold = -10.0f - 3.0f * compression;
    const auto expected = inputDb > threshold ? (inputDb - threshold) * 5.0f / 6.0f : 0.0f;
    EXPECT_NEAR (measuredReduction, expected, 0.3f);
}

INSTANTIATE_TEST_SUITE_P (Curve, CompressorStaticCurve, ::testing::Values (CurveCase{0.0f, -20.0f}, CurveCase{0.0f, 0.0f}, CurveCase{5.0f, -40.0f}, CurveCase{5.0f, -10.0f}, CurveCase{10.0f, -50.0f}, CurveCase{10.0f, -20.0f}), caseName);

TEST (CompressorPedal, OffAndSettledLeavesTheSignalAlone)
{
    ParameterSnapshot p;
    CompressorPedal pedal;
    pedal.prepare (48000.0);
    std::vector<float> block (512, 0.3f), dry (512);
    pedal.process (block.data(), 512, p, dry.data());
    EXPECT_EQ (block, std::vector<float> (512, 0.3f));
}
