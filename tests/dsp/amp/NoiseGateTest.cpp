#include "dsp/amp/NoiseGate.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 48000.0;

/** What the gate went through before the measurement: nothing, or a run at another sample rate
    or with the other channel's release and another threshold, then a rate change and a reset. */
enum class History
{
    none,
    anotherRate,
    otherChannel
};

struct GateCase
{
    const char* name;
    float releaseSeconds;
    History history;
};

class NoiseGateTiming : public ::testing::TestWithParam<GateCase>
{
};

int ms (double milliseconds)
{
    return (int) std::lround (milliseconds * fs / 1000.0);
}
} // namespace

// A -40 dB tone burst against a gate knob of -40: the envelope (10 ms mean square) of a sine of
// amplitude 0.01 settles at 5e-5 and, after the burst, decays to the close level 10^-6.6
// after 10 ms x ln (5e-5 / 10^-6.6) = 52.9 ms; then the 20 ms hold, then the release.
TEST_P (NoiseGateTiming, OpensHoldsAndReleasesAtTheChannelRate)
{
    const auto anotherRate = GetParam().history == History::anotherRate;
    NoiseGate gate;
    gate.prepare (anotherRate ? 2.0 * fs : fs);

    if (GetParam().history != History::none)
    {
        gate.setThreshold (-70.0f);
        auto noise = testsignals::sine (fs, 300.0, ms (100), 0.5f);
        gate.process (noise.data(), (int) noise.size(), anotherRate ? GetParam().releaseSeconds : 0.075f - GetParam().releaseSeconds);
        gate.setTimeConstants (fs);
        gate.reset();
    }

    gate.setThreshold (-40.0f);

    const auto burstLength = ms (200);
    auto signal = testsignals::sine (fs, 1000.0, burstLength, 0.01f);
    signal.resize ((size_t) (burstLength + ms (400)), 0.0f);

    std::vector<float> gain (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
    {
        gate.process (&signal[i], 1, GetParam().releaseSeconds);
        gain[i] = gate.getGain();
    }

    // Open within a millisecond: the envelope passes the open level, then the 0.1 ms attack.
    EXPECT_GT (gain[(size_t) ms (1.5)], 0.99f);
    EXPECT_GT (gain[(size_t) (burstLength - 1)], 0.9999f);

    // Still fully open through the envelope decay and most of the hold.
    EXPECT_GT (gain[(size_t) (burstLength + ms (70))], 0.9999f);

    size_t closing = (size_t) burstLength;
    while (closing < gain.size() && gain[closing] >= 0.9999f)
        ++closing;
    EXPECT_NEAR ((double) (closing - (size_t) burstLength), (double) ms (52.9 + 20.0), (double) ms (1.5));

    // Exponential release with the channel's time constant.
    const auto oneTimeConstant = closing + (size_t) ms (GetParam().releaseSeconds * 1000.0);
    EXPECT_NEAR (gain[oneTimeConstant], std::exp (-1.0f), 0.02f);
    EXPECT_LT (gain.back(), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Channels,
                          NoiseGateTiming,
                          ::testing::Values (GateCase{"glean", 0.05f, History::none},
                                             GateCase{"amp7170", 0.025f, History::none},
                                             GateCase{"gleanAfterAnotherRate", 0.05f, History::anotherRate},
                                             GateCase{"amp7170AfterAnotherRate", 0.025f, History::anotherRate},
                                             GateCase{"gleanAfterTheOtherChannel", 0.05f, History::otherChannel},
                                             GateCase{"amp7170AfterTheOtherChannel", 0.025f, History::otherChannel}),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (NoiseGate, OffPassesTheSignalUnchangedOnceItsMixHasFallen)
{
    NoiseGate gate;
    gate.prepare (fs);
    gate.setThreshold (-40.0f);
    gate.setThreshold (0.0f); // switched off: the mix glides out over 23 ms

    auto fade = testsignals::sine (fs, 100.0, ms (30), 1.0e-5f);
    gate.process (fade.data(), (int) fade.size(), 0.05f);

    const auto input = testsignals::sine (fs, 100.0, 512, 1.0e-5f);
    auto output = input;
    gate.process (output.data(), (int) output.size(), 0.05f);
    EXPECT_EQ (output, input);
}
