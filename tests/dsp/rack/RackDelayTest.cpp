/*
 * Tests RackDelay on its own and through the shared call-cut harness. DelayRig prepares a stereo
 * delay at 48 kHz, sets its parameters, starts and enables it, then processes buffers in place in
 * 256-sample blocks with process's last argument true. The tests cover the peak ceiling under
 * feedback above one, non-finite input, the equal-power mix law, zero level gain, how a time
 * request waits behind a running crossfade and hold, the stereo offset of the right echo, and
 * equal output across call cuts.
 */
#include "RackTestRig.h"
#include "dsp/rack/RackDelay.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// The highest peak the output may reach. The checks allow 1e-6 above it.
constexpr float wetCeiling = 0.99884937f;

/** A free-running delay switched on with the given settings. */
struct DelayRig
{
    DelayRig (float timeMs, float mix, float feedback, float levelGain = 1.0f)
    {
        delay.prepare ({ sampleRate, blockSize, 2 });
        // Arguments in order: time in ms, mix, feedback, level gain, then two fixed values.
        // levelGain defaults to 1.
        delay.setParameters (timeMs, mix, feedback, levelGain, 0.0f, false);
        delay.start();
        delay.setEnabled (true);
    }

    void run (std::vector<float>& left, std::vector<float>& right)
    {
        // The last block may be shorter than blockSize. right must be at least as long as left.
        for (size_t offset = 0; offset < left.size(); offset += blockSize)
        {
            const auto n = std::min<size_t> (blockSize, left.size() - offset);
            float* channels[] = { left.data() + offset, right.data() + offset };
            juce::dsp::AudioBlock<float> block (channels, 2, n);
            // The last argument switches the stereo voicing.
            // StereoVoicingOffsetsTheRightEchoByEightMilliseconds shows it delays the right echo
            // by 384 samples.
            delay.process (juce::dsp::ProcessContextReplacing<float> (block), false, true);
        }
    }

    RackDelay delay;
};
} // namespace

TEST (RackDelay, FeedbackAboveOneSaturatesBelowTheWetCeiling)
{
    // Feedback 1.5 on five seconds of a 0.9 sine would grow without bound if it were a plain
    // linear loop.
    DelayRig rig (300.0f, 1.0f, 1.5f);
    auto left = testsignals::sine (sampleRate, 220.0, 5 * 48000, 0.9f);
    auto right = left;
    rig.run (left, right);

    ASSERT_TRUE (testsignals::allFinite (left.data(), (int) left.size()));
    ASSERT_TRUE (testsignals::allFinite (right.data(), (int) right.size()));
    // At mix 1 the output is the wet part (plus the dry part at cos (pi/2) in float).
    EXPECT_LE (testsignals::peak (left.data(), (int) left.size()), wetCeiling + 1.0e-6f);
    EXPECT_LE (testsignals::peak (right.data(), (int) right.size()), wetCeiling + 1.0e-6f);
    // Still above 0.5 in the fifth second, so the loop keeps sounding rather than dying out.
    EXPECT_GT (testsignals::peak (left.data() + 4 * 48000, 48000), 0.5f);
}

TEST (RackDelay, NonFiniteInputActsAsSilenceAndNeverReachesTheLoop)
{
    const auto input = testsignals::sine (sampleRate, 330.0, 3 * 48000, 0.5f);
    auto left = input;
    auto right = input;
    // NaN on the left at 1000. On the right, infinity at 1000 and NaN at 1500.
    left[1000] = std::numeric_limits<float>::quiet_NaN();
    right[1000] = std::numeric_limits<float>::infinity();
    right[1500] = std::numeric_limits<float>::quiet_NaN();

    // What the delay must hear instead: 0 on the left, the left sample on the right.
    auto reference = input;
    // Worked through: left 1000 becomes 0. The right copies the left at both bad positions, so
    // right 1000 is 0 and right 1500 is input[1500].
    reference[1000] = 0.0f;
    auto referenceRight = reference;

    DelayRig poisoned (120.0f, 0.5f, 0.8f);
    poisoned.run (left, right);
    DelayRig clean (120.0f, 0.5f, 0.8f);
    clean.run (reference, referenceRight);

    ASSERT_TRUE (testsignals::allFinite (left.data(), (int) left.size()));
    ASSERT_TRUE (testsignals::allFinite (right.data(), (int) right.size()));
    // The whole output must equal the clean run exactly, so nothing of the bad samples leaks into
    // any later echo.
    EXPECT_EQ (left, reference);
    EXPECT_EQ (right, referenceRight);
    EXPECT_GT (testsignals::rms (left.data() + 2 * 48000, 48000), 0.05f);
}

TEST (RackDelay, MixIsAnEqualPowerCrossfade)
{
    // 500 ms is 24000 samples, and the buffer is only 12000 long, so no echo arrives. With
    // feedback 0, only the dry part is heard.
    DelayRig rig (500.0f, 0.25f, 0.0f);
    std::vector<float> left (12000, 0.5f), right (12000, 0.5f);
    rig.run (left, right);

    // Before the first echo only the dry part sounds: cos (pi/8) of it.
    EXPECT_NEAR (left[10000], 0.5f * std::cos (juce::MathConstants<float>::pi / 8.0f), 1.0e-5f);
}

TEST (RackDelay, LevelAtMinusHundredDecibelsSilencesTheWholeOutput)
{
    // Level gain 0 (the test name calls it −100 dB).
    DelayRig rig (200.0f, 0.5f, 0.5f, 0.0f);
    auto left = testsignals::sine (sampleRate, 440.0, 48000, 0.5f);
    auto right = left;
    rig.run (left, right);

    // The first 2000 samples are left out of the check. From there on the peak must be exactly
    // zero.
    EXPECT_EQ (testsignals::peak (left.data() + 2000, 46000), 0.0f);
    EXPECT_EQ (testsignals::peak (right.data() + 2000, 46000), 0.0f);
}

TEST (RackDelay, RequestDuringACrossfadeWaitsForItAndTheHold)
{
    RackDelay delay;
    delay.prepare ({ sampleRate, 32, 2 });
    // 32-sample blocks, so request times are resolved to within 32 samples.
    delay.setParameters (500.0f, 0.5f, 0.3f, 1.0f, 0.0f, true);
    delay.start();
    delay.setEnabled (true);

    std::vector<float> left (32, 0.1f), right (32, 0.1f);
    std::vector<int> fadeStarts;
    auto wasFading = false;

    for (int blockIndex = 0; blockIndex < 600; ++blockIndex)
    {
        // The first request comes at sample 3200. The second comes at 3840, 640 samples later,
        // while the first crossfade is still running.
        if (blockIndex == 100)
            delay.requestTime (12000.0f, RackDelay::divisionChange);
        if (blockIndex == 120)
            delay.requestTime (6000.0f, RackDelay::divisionChange);

        float* channels[] = { left.data(), right.data() };
        juce::dsp::AudioBlock<float> block (channels, 2, 32);
        delay.process (juce::dsp::ProcessContextReplacing<float> (block), false, true);

        // Records the start of each crossfade, to the nearest block.
        if (delay.isCrossfading() && ! wasFading)
            fadeStarts.push_back (blockIndex * 32);
        wasFading = delay.isCrossfading();
    }

    ASSERT_EQ (fadeStarts.size(), 2u);
    // Exactly two crossfades, the second at least 2688 samples after the first: 2400 samples (50
    // ms) of crossfade plus 288 (6 ms) of hold at 48 kHz.
    EXPECT_GE (fadeStarts[1] - fadeStarts[0], 2400 + 288); // 50 ms crossfade, then 6 ms hold
}

TEST (RackDelay, StereoVoicingOffsetsTheRightEchoByEightMilliseconds)
{
    for (const auto stereo : { false, true })
    {
        RackDelay delay;
        delay.prepare ({ sampleRate, blockSize, 2 });
        // 100 ms time, mix 1, feedback 0, so the output holds only single echoes.
        delay.setParameters (100.0f, 1.0f, 0.0f, 1.0f, 0.0f, false);
        delay.start();
        delay.setEnabled (true);

        // The first impulse opens the echo gate; the second one's echo is measured.
        auto left = testsignals::impulse (32000, 0);
        // The second impulse at 24000 should echo at 24000 + 4800 = 28800. In stereo mode the
        // right echo comes a further 384 samples (8 ms) later.
        left[24000] = 1.0f;
        auto right = left;

        for (size_t offset = 0; offset < left.size(); offset += blockSize)
        {
            float* channels[] = { left.data() + offset, right.data() + offset };
            juce::dsp::AudioBlock<float> block (channels, 2, blockSize);
            delay.process (juce::dsp::ProcessContextReplacing<float> (block), false, stereo);
        }

        const auto loudest = [] (const std::vector<float>& x) {
            // Index of the largest absolute sample from 28000 onward, which skips the first
            // impulse and its echo.
            return std::max_element (x.begin() + 28000, x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - x.begin();
        };

        EXPECT_NEAR (loudest (left), 28800, 3) << stereo;
        EXPECT_NEAR (loudest (right) - loudest (left), stereo ? 384 : 0, 2) << stereo;
    }
}

class RackDelayCalls : public ::testing::TestWithParam<CallCut>
{
};

// Power-on (every ramp glides from its prepared value), a jump of the time (the change activity
// and the ducking follow its speed), new mix and level, and a power-off.
TEST_P (RackDelayCalls, RendersAsCallsOf128)
{
    // Sample positions of the scripted events in a 2.5 s render.
    constexpr int timeJump = 30000, newLevels = 60000, powerOff = 90000, length = 120000;
    auto left = riff (length);
    auto right = left;

    const auto render = [&] (const CallCut& cut) {
        RackDelay delay;
        delay.prepare ({ sampleRate, (juce::uint32) cut.prepared(), 2 });

        const auto settings = [&] (int start) {
            if (start == 0)
            {
                // Power-on and the two parameter changes keep feedback and the two trailing values
                // fixed. Only time, then mix and level, move.
                delay.setParameters (380.0f, 0.5f, 0.6f, 0.8f, 0.5f, false);
                delay.start();
                delay.setEnabled (true);
            }

            if (start == timeJump)
                delay.setParameters (140.0f, 0.5f, 0.6f, 0.8f, 0.5f, false);

            if (start == newLevels)
                delay.setParameters (140.0f, 0.3f, 0.6f, 1.2f, 0.5f, false);

            // Unlike the chorus render, the fade-out begins before the enabled flag is cleared.
            if (start == powerOff)
            {
                delay.beginFadeOut();
                delay.setEnabled (false);
            }
        };

        return renderInCalls (cut, left, right, { timeJump, newLevels, powerOff }, settings, [&] (juce::dsp::AudioBlock<float>& block) {
            // Renders only while active, so after power-off the output turns dry once the fade-out
            // ends.
            if (delay.isActive())
                delay.process (juce::dsp::ProcessContextReplacing<float> (block), false, true);
        });
    };

    expectTheSamplesOfCallsOf128 (left, right, GetParam(), render);
}

INSTANTIATE_TEST_SUITE_P (Cuts, RackDelayCalls, ::testing::ValuesIn (callCuts), callCutName);
