/*
 * Tests the power sag on both paths. On the glean path, three seconds of full-scale envelope then
 * three of silence must pull the gain state down to a floor set by the amount and back to unity,
 * with the makeup ramp held within 5 %. On the 7170 path, an inactive call must leave the block
 * alone, and switching sag off after a long active stretch must continue from the makeup reached.
 */
#include "dsp/amp/PowerSag.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double fs = 48000.0;

float gainFromDb (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

struct SagCase
{
    const char* name;
    float amount;
    float floorDb;
};

class GleanSagBounds : public ::testing::TestWithParam<SagCase>
{
};
} // namespace

// Full-scale playing for 3 s, then quiet for 3 s: the sag pulls down to its floor and never
// below it, and the makeup stays within +-5 %.
TEST_P (GleanSagBounds, StayAboveTheFloorWithMakeupWithinFivePercent)
{
    PowerSag sag;
    sag.prepare (fs);
    const auto [name, amount, floorDb] = GetParam();
    const auto floor = gainFromDb (floorDb);

    constexpr int n = 256;
    std::vector<float> block (n), loudEnvelope (n, 1.0f), quietEnvelope (n, 0.0f), amounts (n, amount);
    float lowest = 1.0f;
    // Six seconds at 48 kHz in blocks of 256 is 1125 blocks, of which the first 562 are loud.
    for (int b = 0; b < (int) (6.0 * fs / n); ++b)
    {
        const bool loud = b < (int) (3.0 * fs / n);
        std::fill (block.begin(), block.end(), loud ? 1.0f : 0.0f);
        sag.processGlean (block.data(), n, loud ? loudEnvelope.data() : quietEnvelope.data(), amounts.data());

        // The lowest state seen must land within 1e-3 of the floor, so the sag has to reach the
        // floor, not just stay above it.
        lowest = std::min (lowest, sag.getGainState());
        // The 0.9999 factor allows for rounding; sagOn's -4 dB floor is a gain of about 0.631.
        ASSERT_GE (sag.getGainState(), floor * 0.9999f);
        ASSERT_GE (sag.getMakeup().getCurrentValue(), 0.95f);
        ASSERT_LE (sag.getMakeup().getCurrentValue(), 1.05f);
    }
    EXPECT_NEAR (lowest, floor, 1.0e-3f);
    EXPECT_NEAR (sag.getGainState(), 1.0f, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Amounts, GleanSagBounds, ::testing::Values (SagCase{"sagOn", 7.0f, -4.0f}, SagCase{"sagOff", 4.0f, -1.5f}), [] (const auto& info)
                          { return std::string (info.param.name); });

TEST (PowerSag, InactiveOn7170LeavesTheBlockUnchanged)
{
    PowerSag sag;
    sag.prepare (fs);
    std::vector<float> block (512, 0.8f), envelope (512, 1.0f), amounts (512, 0.0f);
    sag.process7170 (block.data(), 512, envelope.data(), amounts.data(), false);
    EXPECT_EQ (block, std::vector<float> (512, 0.8f));
}

TEST (PowerSag, MakeupGlidesBackWhen7170SagStops)
{
    PowerSag sag;
    sag.prepare (fs);
    std::vector<float> block (512, 0.5f), envelope (512, 1.0f), amounts (512, 6.0f);
    for (int b = 0; b < 20; ++b)
        sag.process7170 (block.data(), 512, envelope.data(), amounts.data(), true);
    const auto makeupBefore = sag.getMakeup().getCurrentValue();
    // Twenty blocks at amount 6 must first lift the makeup above 1.2, or the no-step check below
    // would compare nearly equal values.
    ASSERT_GT (makeupBefore, 1.2f);

    // With a block of ones, each output sample is the gain applied, so the first sample reads the
    // makeup at switch-off.
    std::fill (block.begin(), block.end(), 1.0f);
    sag.process7170 (block.data(), 512, envelope.data(), amounts.data(), false);
    EXPECT_NEAR (block.front(), makeupBefore, 0.01f); // no step at the switch-off
}
