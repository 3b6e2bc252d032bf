/*
 * Tests RackChorus the way the rack chain drives it. Each block first calls finishPositionSwitch,
 * and process runs only while isActive is true. ChorusRig sends fresh noise, identical on both
 * channels, in one-millisecond blocks at 48 kHz, and records for each block the summed squared
 * difference between output and input. Zero energy therefore means the block came out bit for bit
 * unchanged. The timing tests read the power-on warm-up, the Pre/Post switch, and a double toggle
 * off that per-millisecond curve. Other tests check the width target, the engineSettings table,
 * and equal output across call cuts.
 */
#include "RackTestRig.h"
#include "dsp/rack/RackChorus.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <numeric>

namespace
{
constexpr int blockSize = 48; // one millisecond at 48 kHz

/** A chorus driven one millisecond block at a time, as the chain drives it. */
class ChorusRig
{
public:
    ChorusRig()
    {
        // Powers on in the Pre position (requestPosition(false)), so isPost starts false and only
        // a later request for true changes it.
        chorus.prepare ({ 48000.0, blockSize, 2 });
        chorus.setLevels (0.15f, 0.25f, 1.0f);
        chorus.setEnabled (true);
        chorus.requestPosition (false);
        chorus.start();
    }

    /** Processes milliseconds of noise; returns the energy of (output - input) per millisecond. */
    std::vector<double> run (int milliseconds)
    {
        std::vector<double> energy;

        for (int ms = 0; ms < milliseconds; ++ms)
        {
            // The seed is bumped every block so each millisecond gets new noise. Both channels
            // carry the same block, so the input is mono.
            auto left = noise (blockSize, 0.5f, seed++);
            const auto input = left;
            auto right = left;
            float* channels[] = { left.data(), right.data() };
            juce::dsp::AudioBlock<float> block (channels, 2, blockSize);

            // This is the same per-block order the call-cut render below uses: finish any pending
            // position switch, then process only if the chorus is active.
            chorus.finishPositionSwitch();
            if (chorus.isActive())
                chorus.process (juce::dsp::ProcessContextReplacing<float> (block));

            double sum = 0.0;
            for (int i = 0; i < blockSize; ++i)
                sum += std::pow (left[(size_t) i] - input[(size_t) i], 2.0) + std::pow (right[(size_t) i] - input[(size_t) i], 2.0);
            energy.push_back (sum);
        }

        return energy;
    }

    // Averages the entries in [from, to). to must be greater than from, or the division is by zero
    // or negative.
    static double mean (const std::vector<double>& energy, int from, int to)
    {
        return std::accumulate (energy.begin() + from, energy.begin() + to, 0.0) / (to - from);
    }

    RackChorus chorus;
    unsigned seed = 1;
};
} // namespace

TEST (RackChorus, PowerOnWarmsUpSilentlyThenRisesOverTwentyMilliseconds)
{
    ChorusRig rig;
    const auto energy = rig.run (120);
    // Full strength is measured from 70 to 120 ms, after the rise has ended, and the thresholds
    // below are fractions of it.
    const auto full = ChorusRig::mean (energy, 70, 120);

    // 39 ms warm-up: the output is the input, bit for bit.
    for (int ms = 0; ms < 39; ++ms)
        EXPECT_EQ (energy[(size_t) ms], 0.0) << ms;

    // Millisecond 39 is the first block after the warm-up. It must carry some effect, but less
    // than 5 % of full.
    EXPECT_GT (energy[39], 0.0);
    EXPECT_LT (energy[39], 0.05 * full);
    // Around 50 ms the level sits between 15 % and 60 % of full. By 58 to 61 ms it is above 80 %.
    EXPECT_GT (ChorusRig::mean (energy, 47, 52), 0.15 * full);
    EXPECT_LT (ChorusRig::mean (energy, 47, 52), 0.6 * full);
    EXPECT_GT (ChorusRig::mean (energy, 58, 62), 0.8 * full);
}

TEST (RackChorus, PositionSwitchFadesOutWaitsAndFadesBackIn)
{
    ChorusRig rig;
    // 150 ms takes the chorus past warm-up and fade-in, so the switch below starts from full
    // effect.
    rig.run (150);
    ASSERT_FALSE (rig.chorus.isPost());

    rig.chorus.requestPosition (true);
    const auto energy = rig.run (200);
    // Measured over 150 to 200 ms of the second run, by which point the fade-in has finished.
    const auto full = ChorusRig::mean (energy, 150, 200);

    EXPECT_TRUE (rig.chorus.isPost());
    // The first block after the request is still above half of full, so the fade-out is gradual.
    // By 30 ms it has fallen below 5 %.
    EXPECT_GT (energy[0], 0.5 * full);
    EXPECT_LT (energy[30], 0.05 * full);

    // Silent from the end of the 35 ms fade-out through the 49 ms wait (counted from the
    // sample that completes the switch), then a 35 ms fade-in.
    for (int ms = 35; ms < 35 + 49; ++ms)
        EXPECT_EQ (energy[(size_t) ms], 0.0) << ms;

    // The first non-silent block after the wait is millisecond 84 (35 + 49). Over the next five
    // blocks the level stays under 30 % of full.
    EXPECT_GT (energy[35 + 49], 0.0);
    EXPECT_LT (ChorusRig::mean (energy, 35 + 49, 35 + 54), 0.3 * full);
    // From 119 to 129 ms, after the 35 ms fade-in, the level is back above 80 %.
    EXPECT_GT (ChorusRig::mean (energy, 35 + 49 + 35, 35 + 49 + 45), 0.8 * full);
}

TEST (RackChorus, QuickDoubleToggleSwitchesOnceToTheLastRequest)
{
    ChorusRig rig;
    rig.run (150);

    rig.chorus.requestPosition (true);
    rig.run (10);
    // Pre is requested again 10 ms into the fade-out toward Post. The chorus still goes silent
    // from 30 to 70 ms and ends in Pre.
    rig.chorus.requestPosition (false);
    const auto energy = rig.run (150);

    EXPECT_FALSE (rig.chorus.isPost());
    // One fade-out, then the wait: the chorus was reset and refills before fading back in.
    for (int ms = 30; ms < 70; ++ms)
        EXPECT_EQ (energy[(size_t) ms], 0.0) << ms;
    // Effect has returned by 120 to 150 ms.
    EXPECT_GT (ChorusRig::mean (energy, 120, 150), 0.0);
}

TEST (RackChorus, WidthTargetFollowsTheInputImage)
{
    ChorusRig rig;
    auto mono = noise (blockSize, 0.5f, 9);
    auto monoRight = mono;
    float* monoChannels[] = { mono.data(), monoRight.data() };
    juce::dsp::AudioBlock<float> monoBlock (monoChannels, 2, blockSize);
    // process is called here without finishPositionSwitch or isActive. Only the width target that
    // the input sets is checked.
    rig.chorus.process (juce::dsp::ProcessContextReplacing<float> (monoBlock));
    // Identical channels give 0.05. The independent noises below give 0.2.
    EXPECT_FLOAT_EQ (rig.chorus.getWidthTarget(), 0.05f);

    auto left = noise (blockSize, 0.5f, 10);
    auto right = noise (blockSize, 0.5f, 11);
    float* stereoChannels[] = { left.data(), right.data() };
    juce::dsp::AudioBlock<float> stereoBlock (stereoChannels, 2, blockSize);
    rig.chorus.process (juce::dsp::ProcessContextReplacing<float> (stereoBlock));
    EXPECT_FLOAT_EQ (rig.chorus.getWidthTarget(), 0.2f);
}

struct EngineCase
{
    const char* name;
    float rate, depth;
    RackChorus::EngineSettings expected;
};

class RackChorusEngines : public ::testing::TestWithParam<EngineCase>
{
};

TEST_P (RackChorusEngines, RatesAndDepthsAreScaledAndClamped)
{
    // A static mapping from one rate and one depth to separate left and right engine settings.
    const auto settings = RackChorus::engineSettings (GetParam().rate, GetParam().depth);
    EXPECT_NEAR (settings.leftRate, GetParam().expected.leftRate, 1.0e-5f);
    EXPECT_NEAR (settings.leftDepth, GetParam().expected.leftDepth, 1.0e-5f);
    EXPECT_NEAR (settings.rightRate, GetParam().expected.rightRate, 1.0e-5f);
    EXPECT_NEAR (settings.rightDepth, GetParam().expected.rightDepth, 1.0e-5f);
}

// The rows fit left rate = 1.1 × rate and left depth = 1.35 × depth, with right depth = 1.593 ×
// depth. For example, 0.25 gives 0.3375 and 0.39825. Depths clamp to [0, 1]. Rates clamp to at
// most 10, with floors of 0.02 on the left and 0.0507 on the right at a rate of 0.
INSTANTIATE_TEST_SUITE_P (Table,
                          RackChorusEngines,
                          ::testing::Values (EngineCase { "Defaults", 0.15f, 0.25f, { 0.165f, 0.3375f, 0.200775f, 0.39825f } },
                                             EngineCase { "RateTopClamped", 10.0f, 0.5f, { 10.0f, 0.675f, 10.0f, 0.7965f } },
                                             EngineCase { "RateZeroFloored", 0.0f, 0.0f, { 0.02f, 0.0f, 0.0507f, 0.0f } },
                                             EngineCase { "DepthFullClamped", 1.0f, 1.0f, { 1.1f, 1.0f, 1.1685f, 1.0f } },
                                             EngineCase { "OutOfRangeInputs", 50.0f, -3.0f, { 10.0f, 0.0f, 10.0f, 0.0f } }),
                          [] (const auto& info) { return std::string (info.param.name); });

class RackChorusCalls : public ::testing::TestWithParam<CallCut>
{
};

// Power-on, a knob move, a mono input that turns stereo, a power-off, and a power-on soon after
// the fade-out has ended.
TEST_P (RackChorusCalls, RendersAsCallsOf128)
{
    // Sample positions of the scripted events in a 1.5 s render at 48 kHz.
    constexpr int knobMove = 20000, stereoFrom = 30000, powerOff = 48000, powerOnAgain = 50000, length = 72000;
    auto left = riff (length);
    auto right = left;

    // From 30000 the right channel is the left at half level, so the input image turns from mono
    // to stereo there.
    for (auto i = (size_t) stereoFrom; i < right.size(); ++i)
        right[i] *= 0.5f;

    // Builds a fresh chorus for each cut, prepared for that cut's largest block, so every cut
    // starts from the same state.
    const auto render = [&] (const CallCut& cut) {
        RackChorus chorus;
        chorus.prepare ({ 48000.0, (juce::uint32) cut.prepared(), 2 });

        // Called with a block's start sample. It acts only at 0 and at the listed event positions,
        // so it must also see start 0.
        const auto settings = [&] (int start) {
            if (start == 0 || start == knobMove)
                chorus.setLevels (start == 0 ? 2.0f : 6.0f, start == 0 ? 0.7f : 0.3f, start == 0 ? 0.6f : 0.8f);

            if (start == 0 || start == powerOnAgain)
            {
                chorus.setEnabled (true);
                chorus.requestPosition (false);
                chorus.start();
            }

            // Power-off clears the enabled flag and then begins the fade-out. The process lambda
            // keeps rendering while isActive stays true.
            if (start == powerOff)
            {
                chorus.setEnabled (false);
                chorus.beginFadeOut();
            }
        };

        return renderInCalls (cut, left, right, { knobMove, powerOff, powerOnAgain }, settings, [&] (juce::dsp::AudioBlock<float>& block) {
            chorus.finishPositionSwitch();

            if (chorus.isActive())
                chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
        });
    };

    expectTheSamplesOfCallsOf128 (left, right, GetParam(), render);
}

INSTANTIATE_TEST_SUITE_P (Cuts, RackChorusCalls, ::testing::ValuesIn (callCuts), callCutName);
