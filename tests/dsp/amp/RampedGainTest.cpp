#include "dsp/amp/RampedGain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int settled = 2048; // beyond the 23 ms glide

/** The gain a block of ones comes out with after the glide. */
float settledGain (RampedGain& gain)
{
    std::vector<float> ones (settled, 1.0f);
    gain.process (ones.data(), settled);
    return ones.back();
}

struct DecibelCase
{
    std::string name;
    float first, second;
    bool preparedBetween;
};

class RampedGainDecibels : public ::testing::TestWithParam<DecibelCase>
{
};
} // namespace

// The second decibels are where the gain settles, the same as the first ones after a prepare too.
TEST_P (RampedGainDecibels, SettlesAtTheLastDecibels)
{
    const auto& c = GetParam();
    RampedGain gain;
    gain.prepare (sampleRate);
    gain.setGainDecibels (c.first);
    settledGain (gain);

    if (c.preparedBetween)
        gain.prepare (sampleRate);
    gain.setGainDecibels (c.second);

    EXPECT_EQ (settledGain (gain), BlockOps::decibelsToGain (c.second));
}

INSTANTIATE_TEST_SUITE_P (RampedGain, RampedGainDecibels, ::testing::Values (DecibelCase{ "SameAgain", -6.0f, -6.0f, false }, DecibelCase{ "SameAfterPrepare", -6.0f, -6.0f, true }, DecibelCase{ "Changed", -6.0f, 3.0f, false }, DecibelCase{ "ChangedAfterPrepare", -6.0f, 3.0f, true }), [] (const auto& info)
                          { return info.param.name; });
