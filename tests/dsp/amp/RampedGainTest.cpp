#include "dsp/amp/RampedGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

namespace
{
struct InTurnCase
{
    std::string name;
    float first, second; // linear gains set after both have settled at 0.5
};

class RampedGainInTurn : public ::testing::TestWithParam<InTurnCase>
{
};

/** Both gains settled at 0.5, then given the case's targets: glides where they differ. */
void setUp (RampedGain& first, RampedGain& second, const InTurnCase& c)
{
    for (auto* g : { &first, &second })
    {
        g->prepare (sampleRate);
        g->setGainLinear (0.5f);
        settledGain (*g);
    }
    first.setGainLinear (c.first);
    second.setGainLinear (c.second);
}
} // namespace

// One pass gives the samples of the two gains in turn, bit for bit, gliding or holding.
TEST_P (RampedGainInTurn, MatchesTheGainsInTurn)
{
    const auto& c = GetParam();
    RampedGain a1, a2, b1, b2;
    setUp (a1, a2, c);
    setUp (b1, b2, c);

    std::vector<float> inTurn (64), separately (64);
    for (size_t i = 0; i < inTurn.size(); ++i)
        inTurn[i] = separately[i] = std::sin (0.37f * (float) i) * 1.7f;

    for (int block = 0; block < 40; ++block) // the glides end on the way
    {
        RampedGain::processInTurn (a1, a2, inTurn.data(), (int) inTurn.size());
        b1.process (separately.data(), (int) separately.size());
        b2.process (separately.data(), (int) separately.size());
        ASSERT_EQ (std::memcmp (inTurn.data(), separately.data(), inTurn.size() * sizeof (float)), 0) << "block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P (RampedGain, RampedGainInTurn, ::testing::Values (InTurnCase{ "BothHold", 0.5f, 0.5f }, InTurnCase{ "FirstGlides", 1.0f, 0.5f }, InTurnCase{ "SecondGlides", 0.5f, 1.0f }, InTurnCase{ "BothGlide", 0.3f, 2.0f }, InTurnCase{ "FirstToOne", 1.0f, 0.316f }, InTurnCase{ "SecondToOne", 0.7f, 1.0f }), [] (const auto& info)
                          { return info.param.name; });
