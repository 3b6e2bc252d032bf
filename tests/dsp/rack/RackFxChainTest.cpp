/*
 * Tests RackFxChain, whose ParameterSnapshot switches and sets a delay, a chorus and a reverb,
 * using ChainRig from the shared rig header. Most tests set snapshot fields, run samples through
 * the rig, and read timings, levels or exact sample equality off the output. An inactive chain
 * must leave audio bit-identical. Tempo sync is checked both as a pure computation in delayTimeMs
 * and through updateSettings into the delay's target. The last suites check that output does not
 * depend on how the host cuts its calls. They also check that calling followSettings on unchanged
 * blocks sounds the same as calling updateSettings on every block.
 */
#include "RackTestRig.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

TEST (RackFxChain, InactiveRackPassesAudioBitIdentical)
{
    ChainRig rig;
    std::vector<float> settleLeft (4800, 0.0f), settleRight (4800, 0.0f);
    // 100 ms of silence with the default snapshot, after which the chain must report itself
    // inactive.
    rig.run (settleLeft, settleRight, 0, 4800);
    EXPECT_FALSE (rig.chain.isActive (rig.snapshot));

    const auto input = noise (512, 0.8f, 3);
    auto left = input;
    auto right = input;
    float* channels[] = { left.data(), right.data() };
    // process is called on the first 64 samples even though the chain is inactive, and rig.run
    // then goes over all 512. Both paths must leave the samples as they were.
    juce::dsp::AudioBlock<float> block (channels, 2, 64);
    rig.chain.process (juce::dsp::ProcessContextReplacing<float> (block), rig.spec, rig.snapshot);
    rig.run (left, right, 0, 512);

    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}

struct SyncCase
{
    const char* name;
    float bpm;
    int division;
    double expectedMs;
};

class RackFxChainSync : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P (RackFxChainSync, DivisionAtTempoGivesClampedTime)
{
    ChainRig rig;
    rig.snapshot.delayRackSync = true;
    rig.snapshot.hostBpm = GetParam().bpm;
    rig.snapshot.delayRackDivision = GetParam().division;
    // The pure computation first, then the same value pushed through updateSettings into the
    // delay's time target.
    EXPECT_NEAR (rig.chain.delayTimeMs (rig.snapshot), GetParam().expectedMs, 1.0e-9);

    rig.chain.updateSettings (rig.snapshot, rig.spec);
    EXPECT_FLOAT_EQ (rig.chain.getDelay().getTimeMsTarget(), (float) GetParam().expectedMs);
}

// The rows fit a time clamped to [20, 2000] ms and a division index clamped to 0..13. 0 is a whole
// note, 3 a half triplet, 5 a quarter, 7 a dotted eighth, 13 a thirty-second. For example, a
// quarter at 100 BPM is 600 ms and a dotted eighth is 450. A whole at 60 BPM would be 4000 and
// clamps to 2000. A thirty-second at 400 BPM would be 18.75 and rises to 20.
INSTANTIATE_TEST_SUITE_P (Table,
                          RackFxChainSync,
                          ::testing::Values (SyncCase { "Quarter120", 120.0f, 5, 500.0 },
                                             SyncCase { "DottedEighth100", 100.0f, 7, 450.0 },
                                             SyncCase { "Whole120", 120.0f, 0, 2000.0 },
                                             SyncCase { "Whole60Clamped", 60.0f, 0, 2000.0 },
                                             SyncCase { "HalfTriplet120", 120.0f, 3, 2000.0 / 3.0 },
                                             SyncCase { "IndexAboveTableIsThirtySecond", 120.0f, 20, 62.5 },
                                             SyncCase { "NegativeIndexIsWhole", 240.0f, -4, 1000.0 },
                                             SyncCase { "ThirtySecondAtFastTempoClamped", 400.0f, 13, 20.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (RackFxChain, MissingHostTempoKeepsTheLastValidOne)
{
    ChainRig rig;
    rig.snapshot.delayRackSync = true;
    rig.snapshot.delayRackDivision = 5;
    rig.snapshot.hostBpm = 100.0f;
    // A quarter at 100 BPM is 600 ms. This also becomes the remembered tempo.
    EXPECT_DOUBLE_EQ (rig.chain.delayTimeMs (rig.snapshot), 600.0);

    // 0, 1 and NaN BPM all count as no tempo, and the last valid 100 BPM is kept. At 1 BPM a
    // quarter would otherwise be 60000 ms.
    for (const auto bpm : { 0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        rig.snapshot.hostBpm = bpm;
        EXPECT_DOUBLE_EQ (rig.chain.delayTimeMs (rig.snapshot), 600.0);
    }

    rig.chain.reset();
    // After reset the remembered tempo goes back to one where a quarter is 500 ms, which is 120
    // BPM.
    EXPECT_DOUBLE_EQ (rig.chain.delayTimeMs (rig.snapshot), 500.0);

    rig.snapshot.delayRackSync = false;
    rig.snapshot.delayRackTime = 5000.0f;
    // Unsynced times clamp at 2000 ms too.
    EXPECT_DOUBLE_EQ (rig.chain.delayTimeMs (rig.snapshot), 2000.0);
}

// A host whose tempo moves at every one of its short blocks restarts the glide each time: the
// glide still moves by the samples that have passed, not by its grid.
TEST (RackFxChain, ATempoThatMovesEveryCallGlidesAtThePaceOfTheSamples)
{
    ChainRig rig (32);
    rig.snapshot.delayRackOn = rig.snapshot.delayRackSync = true;
    std::vector<float> left (48000, 0.0f), right (48000, 0.0f);
    rig.run (left, right, 0, 4800);
    // With default division and tempo the target is 500 ms, a quarter at 120 BPM.
    ASSERT_EQ (rig.chain.getDelay().getTimeMsTarget(), 500.0f); // a quarter at 120 BPM

    // Each retarget aims the remaining distance at 14400 samples: after 7200 of them about
    // 20 x e^-0.5 BPM are left to go.
    for (int start = 4800; start < 4800 + 7200; start += rig.blockSize)
    {
        // Alternating 140 and 140.01 changes the tempo on every 32-sample call, so the glide is
        // retargeted each time.
        rig.snapshot.hostBpm = (start / rig.blockSize) % 2 == 0 ? 140.0f : 140.01f;
        rig.run (left, right, start, rig.blockSize);
    }

    // 7200 of 14400 samples gives e^-0.5 of the 20 BPM still to go: 140 − 20 × 0.607 ≈ 127.9 BPM,
    // within 0.3.
    EXPECT_NEAR (60000.0f / rig.chain.getDelay().getTimeMsTarget(), 140.0f - 20.0f * std::exp (-0.5f), 0.3f);
}

class RackFxChainDelay : public ::testing::Test
{
protected:
    RackFxChainDelay()
    {
        // Every test in this fixture starts with the delay on, no modulation, stereo mode off, and
        // level 0. At that level SilentUntilTheFirstEchoThenFadesIn finds the steady echo at the
        // input's own RMS.
        rig.snapshot.delayRackOn = true;
        rig.snapshot.delayRackModDepth = 0.0f;
        rig.snapshot.delayRackStereoMode = false;
        rig.snapshot.delayRackLevel = 0.0f;
    }

    /** Runs seconds of a steady tone and counts the time-jump crossfades that start. */
    int countCrossfades (double seconds)
    {
        auto left = testsignals::sine (48000.0, 220.0, rig.samples (seconds), 0.3f);
        auto right = left;
        auto starts = 0;

        for (int offset = 0; offset < (int) left.size(); offset += rig.blockSize)
        {
            const auto wasFading = rig.chain.getDelay().isCrossfading();
            rig.run (left, right, offset, rig.blockSize);
            starts += rig.chain.getDelay().isCrossfading() && ! wasFading ? 1 : 0;
        }

        return starts;
    }

    ChainRig rig;
};

TEST_F (RackFxChainDelay, EachSyncedDivisionChangeCrossfadesExactlyOnce)
{
    rig.snapshot.delayRackSync = true;
    rig.snapshot.hostBpm = 120.0f;
    rig.snapshot.delayRackDivision = 5;
    // A steady synced time starts no crossfade.
    EXPECT_EQ (countCrossfades (0.2), 0);

    rig.snapshot.delayRackDivision = 8;
    EXPECT_EQ (countCrossfades (0.3), 1);
    // Division 8 at 120 BPM targets 12000 samples, which is 250 ms at 48 kHz.
    EXPECT_FLOAT_EQ (rig.chain.getDelay().getTargetDelay(), 12000.0f);

    rig.snapshot.delayRackDivision = 2;
    EXPECT_EQ (countCrossfades (0.3), 1);

    // Not synced at the previous update: the new time glides in without a jump.
    rig.snapshot.delayRackSync = false;
    // 0.1 s unsynced puts an unsynced update between the two synced ones, so the later division
    // change glides instead of crossfading.
    EXPECT_EQ (countCrossfades (0.1), 0);
    rig.snapshot.delayRackSync = true;
    rig.snapshot.delayRackDivision = 11;
    EXPECT_EQ (countCrossfades (0.3), 0);
}

TEST_F (RackFxChainDelay, SilentUntilTheFirstEchoThenFadesIn)
{
    rig.snapshot.delayRackTime = 500.0f;
    rig.snapshot.delayRackMix = 1.0f;
    rig.snapshot.delayRackFeedback = 0.0f;

    auto left = testsignals::sine (48000.0, 440.0, 36000, 0.5f);
    auto right = left;
    rig.run (left, right, 0, (int) left.size());

    // The dry part is gone once the 23 ms mix ramp has run.
    EXPECT_LT (testsignals::peak (left.data() + 1200, 24000 - 1200), 1.0e-5f);
    // The echo of the tone's start arrives at 500 ms and opens over 10 ms.
    const auto firstHalf = testsignals::rms (left.data() + 24000, 240);
    const auto secondHalf = testsignals::rms (left.data() + 24240, 240);
    const auto steady = testsignals::rms (left.data() + 26000, 9600);
    EXPECT_GT (firstHalf, 0.01f);
    EXPECT_LT (firstHalf, secondHalf);
    EXPECT_LT (secondHalf, steady);
    // The steady echo matches the RMS of a 0.5 sine, 0.5/√2, about −9 dB, within 0.5 dB.
    EXPECT_NEAR (testsignals::rmsDb (left.data() + 26000, 9600), 20.0f * std::log10 (0.5f / std::sqrt (2.0f)), 0.5f);
}

TEST_F (RackFxChainDelay, PowerOffReturnsToDryAndEmptiesTheLines)
{
    rig.snapshot.delayRackTime = 300.0f;
    rig.snapshot.delayRackMix = 0.5f;
    rig.snapshot.delayRackFeedback = 0.9f;

    const auto input = testsignals::sine (48000.0, 330.0, 96000, 0.5f);
    auto left = input;
    auto right = input;
    rig.run (left, right, 0, 48000);
    // With feedback 0.9 the output after one second differs from the dry input.
    EXPECT_NE (left[47000], input[47000]);

    rig.snapshot.delayRackOn = false;
    rig.run (left, right, 48000, 48000);

    // Dry again from 15 ms plus one block after power-off. The extra block allows for the switch
    // landing anywhere inside a block.
    const auto dryFrom = 48000 + rig.samples (0.015) + rig.blockSize;
    EXPECT_TRUE (std::equal (left.begin() + dryFrom, left.end(), input.begin() + dryFrom));
    EXPECT_TRUE (std::equal (right.begin() + dryFrom, right.end(), input.begin() + dryFrom));
    EXPECT_FALSE (rig.chain.isActive (rig.snapshot));

    // Switched on again into silence: no echo of the old tail.
    rig.snapshot.delayRackOn = true;
    std::vector<float> silentLeft (96000, 0.0f), silentRight (96000, 0.0f);
    rig.run (silentLeft, silentRight, 0, 96000);
    // One second after turning back on into silence, nothing of the old tail may come out, not
    // even a tiny value.
    EXPECT_EQ (testsignals::peak (silentLeft.data(), 96000), 0.0f);
    EXPECT_EQ (testsignals::peak (silentRight.data(), 96000), 0.0f);
}

TEST (RackFxChain, ReverbPowerOffReturnsToDryAndForgetsTheTail)
{
    ChainRig rig;
    rig.snapshot.reverbRackOn = true;
    rig.snapshot.reverbRackDecay = 1.0f;
    rig.snapshot.reverbRackMix = 0.5f;
    rig.snapshot.reverbRackShimmer = 0.8f;

    const auto input = testsignals::sine (48000.0, 330.0, 96000, 0.5f);
    auto left = input;
    auto right = input;
    rig.run (left, right, 0, 48000);
    EXPECT_NE (left[47000], input[47000]);

    rig.snapshot.reverbRackOn = false;
    rig.run (left, right, 48000, 48000);

    // The reverb gives 10 ms plus one block to return to dry.
    const auto dryFrom = 48000 + rig.samples (0.01) + rig.blockSize;
    EXPECT_TRUE (std::equal (left.begin() + dryFrom, left.end(), input.begin() + dryFrom));
    EXPECT_TRUE (std::equal (right.begin() + dryFrom, right.end(), input.begin() + dryFrom));
    EXPECT_FALSE (rig.chain.isActive (rig.snapshot));

    // Switched on again into silence: the ten-second tail of the tone is gone.
    rig.snapshot.reverbRackOn = true;
    std::vector<float> silentLeft (48000, 0.0f), silentRight (48000, 0.0f);
    rig.run (silentLeft, silentRight, 0, 48000);
    EXPECT_EQ (testsignals::peak (silentLeft.data(), 48000), 0.0f);
    EXPECT_EQ (testsignals::peak (silentRight.data(), 48000), 0.0f);
}

TEST_F (RackFxChainDelay, TabBypassFadesToDryWithinTenMilliseconds)
{
    rig.snapshot.delayRackFeedback = 0.7f;
    const auto input = testsignals::sine (48000.0, 330.0, 96000, 0.5f);
    auto left = input;
    auto right = input;
    rig.run (left, right, 0, 48000);

    // The snapshot forces the power flags off while the tab is bypassed.
    rig.snapshot.tabBypassSfx = true;
    rig.snapshot.delayRackOn = false;
    rig.run (left, right, 48000, 24000);

    const auto dryFrom = 48000 + rig.samples (0.01) + rig.blockSize;
    EXPECT_TRUE (std::equal (left.begin() + dryFrom, left.begin() + 72000, input.begin() + dryFrom));
    // Even with the output dry, the chain still reports itself active while the tab is bypassed.
    EXPECT_TRUE (rig.chain.isActive (rig.snapshot));

    rig.snapshot.tabBypassSfx = false;
    rig.run (left, right, 72000, 24000);
    // With the bypass released and the delay still off, the chain goes inactive, and from 10 ms on
    // the output equals the input.
    EXPECT_FALSE (rig.chain.isActive (rig.snapshot));
    EXPECT_TRUE (std::equal (left.begin() + 72000 + rig.samples (0.01), left.end(), input.begin() + 72000 + rig.samples (0.01)));
}

struct RackConfiguration
{
    const char* name;
    bool delayOn, chorusOn, chorusPost, reverbOn;
    float shimmer;
};

class RackEffectsSweep : public ::testing::TestWithParam<RackConfiguration>
{
};

TEST_P (RackEffectsSweep, FiniteAllocationFreeAndQuietAfterSwitchingOff)
{
    ChainRig rig (128);
    rig.snapshot.delayRackOn = GetParam().delayOn;
    rig.snapshot.chorusRackOn = GetParam().chorusOn;
    rig.snapshot.chorusRackPrePost = GetParam().chorusPost;
    rig.snapshot.reverbRackOn = GetParam().reverbOn;
    rig.snapshot.reverbRackShimmer = GetParam().shimmer;
    // Feedback 1.2 adds a loop gain above one to every configuration.
    rig.snapshot.delayRackFeedback = 1.2f;

    auto left = testsignals::pluckedString (48000.0, 110.0, rig.samples (2.0), 0.8f);
    auto right = testsignals::pluckedString (48000.0, 165.0, rig.samples (2.0), 0.8f);
    // A NaN on the left at 5000 and −infinity on the right at 7000 test that bad input stays out
    // of every effect.
    left[5000] = std::numeric_limits<float>::quiet_NaN();
    right[7000] = -std::numeric_limits<float>::infinity();

    {
        // Allocations are counted over 1.5 s of processing, including the toggles in the middle.
        ScopedAllocationCount allocations;
        rig.run (left, right, 0, rig.samples (1.0));
        // Toggling modes and positions while running must not allocate either.
        rig.snapshot.delayRackStereoMode = ! rig.snapshot.delayRackStereoMode;
        rig.snapshot.chorusRackPrePost = ! rig.snapshot.chorusRackPrePost;
        rig.snapshot.reverbRackDecay = 0.9f;
        rig.snapshot.reverbRackPredelay = 120.0f;
        rig.run (left, right, rig.samples (1.0), rig.samples (0.5));
        EXPECT_EQ (allocations.count(), 0u);
    }

    ASSERT_TRUE (testsignals::allFinite (left.data(), rig.samples (1.5)));
    ASSERT_TRUE (testsignals::allFinite (right.data(), rig.samples (1.5)));
    // Between 1 and 1.5 s the left channel must still carry signal.
    EXPECT_GT (testsignals::rms (left.data() + rig.samples (1.0), rig.samples (0.5)), 1.0e-3f);

    rig.snapshot.delayRackOn = rig.snapshot.chorusRackOn = rig.snapshot.reverbRackOn = false;
    // Half a second after every effect is switched off, the chain must be inactive.
    rig.run (left, right, rig.samples (1.5), rig.samples (0.5));
    EXPECT_FALSE (rig.chain.isActive (rig.snapshot));
}

INSTANTIATE_TEST_SUITE_P (Effects,
                          RackEffectsSweep,
                          ::testing::Values (RackConfiguration { "Delay", true, false, false, false, 0.0f },
                                             RackConfiguration { "ChorusPre", false, true, false, false, 0.0f },
                                             RackConfiguration { "ChorusPost", false, true, true, false, 0.0f },
                                             RackConfiguration { "Reverb", false, false, false, true, 0.0f },
                                             RackConfiguration { "ReverbWithShimmer", false, false, false, true, 0.8f },
                                             RackConfiguration { "Everything", true, true, true, true, 0.8f }),
                          [] (const auto& info) { return std::string (info.param.name); });

class RackFxChainCalls : public ::testing::TestWithParam<CallCut>
{
};

// A synced delay and the chorus: a host tempo change, a chorus switch from Pre to Post, and the
// effects tab bypassed and back.
TEST_P (RackFxChainCalls, RendersAsCallsOf128)
{
    constexpr int tempoChange = 20000, chorusToPost = 45000, tabBypassed = 70000, tabBack = 85000, length = 110000;
    auto left = riff (length);
    auto right = left;

    const auto render = [&] (const CallCut& cut) {
        // One rig per cut, prepared for that cut's largest block.
        ChainRig rig (cut.prepared());
        auto& s = rig.snapshot;
        s.delayRackOn = s.delayRackSync = true;
        s.delayRackDivision = 8;
        s.delayRackMix = 0.4f;
        s.delayRackFeedback = 0.5f;
        s.chorusRackOn = true;
        s.chorusRackRate = 1.5f;
        s.chorusRackDepth = 0.5f;
        s.chorusRackMix = 0.5f;

        const auto settings = [&] (int start) {
            // 90 BPM from 120 moves the synced eighth (division 8) while it plays.
            if (start == tempoChange)
                s.hostBpm = 90.0f;

            if (start == chorusToPost)
                s.chorusRackPrePost = true;

            if (start == tabBypassed || start == tabBack)
                s.tabBypassSfx = start == tabBypassed;
        };

        return renderInCalls (cut, left, right, { tempoChange, chorusToPost, tabBypassed, tabBack }, settings, [&] (juce::dsp::AudioBlock<float>& block) {
            // isActive is read before updateSettings, so the block that applies a power-off change
            // is still processed while the effects fade.
            const auto active = rig.chain.isActive (s);
            rig.chain.updateSettings (s, rig.spec);

            if (active)
                rig.chain.process (juce::dsp::ProcessContextReplacing<float> (block), rig.spec, s);
        });
    };

    expectTheSamplesOfCallsOf128 (left, right, GetParam(), render);
}

INSTANTIATE_TEST_SUITE_P (Cuts, RackFxChainCalls, ::testing::ValuesIn (callCuts), callCutName);

/** A rack given its settings again every block, against one given them only when they change
    and followed otherwise: each step changes the snapshot at its sample (host tempo and
    transport alone count as no change of the settings). */
struct FollowStep
{
    int at;
    // False for steps that change only host tempo or nothing. On those blocks the followed side
    // calls followSettings.
    bool settingsChange;
    void (*apply) (ParameterSnapshot&);
    // When true, both chains are reset as this step is applied.
    bool resets = false;
};

struct FollowCase
{
    const char* name;
    void (*start) (ParameterSnapshot&);
    std::vector<FollowStep> steps;
};

class RackFxChainFollow : public ::testing::TestWithParam<FollowCase>
{
};

TEST_P (RackFxChainFollow, SoundsAsSettingsPushedEveryBlock)
{
    // 16-sample blocks over four seconds.
    constexpr int blockSize = 16, length = 4 * 48000;
    const auto& test = GetParam();
    const auto input = riff (length);
    const juce::dsp::ProcessSpec spec { 48000.0, blockSize, 2 };

    struct Side
    {
        RackFxChain chain;
        ParameterSnapshot snapshot;
        std::vector<float> left, right;
    };
    Side pushed, followed;

    for (auto* side : { &pushed, &followed })
    {
        test.start (side->snapshot);
        side->chain.prepare (spec);
        side->chain.updateSettings (side->snapshot, spec);
        side->left = side->right = input;
    }

    size_t next = 0;

    for (int offset = 0; offset < length; offset += blockSize)
    {
        auto settingsChanged = false;

        // Every step whose sample has been reached is applied before this block, on both sides
        // alike.
        for (; next < test.steps.size() && test.steps[next].at <= offset; ++next)
        {
            const auto& step = test.steps[next];
            // One settings-change step is enough for the followed side to take updateSettings on
            // this block.
            settingsChanged = settingsChanged || step.settingsChange;

            for (auto* side : { &pushed, &followed })
            {
                step.apply (side->snapshot);
                if (step.resets)
                    side->chain.reset();
            }
        }

        for (auto* side : { &pushed, &followed })
        {
            float* channels[] = { side->left.data() + offset, side->right.data() + offset };
            juce::dsp::AudioBlock<float> block (channels, 2, blockSize);
            // Activity is read before any settings call, in the same order as the call-cut render
            // above.
            const auto active = side->chain.isActive (side->snapshot);

            // The pushed side always calls updateSettings. The followed side calls it only on
            // blocks with a settings change, so tempo-only steps and resets must sound the same
            // through followSettings.
            if (side == &pushed || settingsChanged)
                side->chain.updateSettings (side->snapshot, spec);
            else
                side->chain.followSettings (side->snapshot, spec);

            if (active)
                side->chain.process (juce::dsp::ProcessContextReplacing<float> (block), spec, side->snapshot);
        }
    }

    for (int i = 0; i < length; ++i)
    {
        // Left and right must match exactly at every sample.
        ASSERT_EQ (followed.left[(size_t) i], pushed.left[(size_t) i]) << "left, sample " << i;
        ASSERT_EQ (followed.right[(size_t) i], pushed.right[(size_t) i]) << "right, sample " << i;
    }
}

namespace
{
// Turns all three effects on, with moderate mix, feedback and chorus settings plus some shimmer.
void allOn (ParameterSnapshot& s)
{
    s.delayRackOn = s.chorusRackOn = s.reverbRackOn = true;
    s.delayRackMix = 0.4f;
    s.delayRackFeedback = 0.5f;
    s.chorusRackRate = 1.5f;
    s.chorusRackDepth = 0.5f;
    s.chorusRackMix = 0.5f;
    s.reverbRackMix = 0.4f;
    s.reverbRackShimmer = 0.6f;
}

void syncedDelay (ParameterSnapshot& s)
{
    allOn (s);
    s.delayRackSync = true;
    // Synced at division 6, so the host-tempo steps move the delay time.
    s.delayRackDivision = 6;
}

// Sample positions are multiples of the 16-sample block, so each step lands exactly at the start
// of a block.
const FollowCase followCases[] = {
    { "EffectsOffUntilTheyClearThenOnAgain",
      allOn,
      { { 24000, true, [] (ParameterSnapshot& s) { s.reverbRackOn = s.chorusRackOn = s.delayRackOn = false; } },
        { 96000, true, [] (ParameterSnapshot& s) { s.reverbRackOn = s.chorusRackOn = s.delayRackOn = true; } },
        { 120000, true, [] (ParameterSnapshot& s) { s.reverbRackShimmer = 0.0f; } } } },
    { "EachEffectOffAndOnInTurn",
      allOn,
      { { 12000, true, [] (ParameterSnapshot& s) { s.chorusRackOn = false; } },
        { 60000, true, [] (ParameterSnapshot& s) { s.chorusRackOn = true; s.reverbRackOn = false; } },
        { 110000, true, [] (ParameterSnapshot& s) { s.reverbRackOn = true; s.delayRackOn = false; } },
        { 160000, true, [] (ParameterSnapshot& s) { s.delayRackOn = true; } } } },
    { "HostTempoMovesWhileTheSyncedDelayPlaysAndRests",
      syncedDelay,
      { { 10000, false, [] (ParameterSnapshot& s) { s.hostBpm = 90.0f; } },
        { 30000, true, [] (ParameterSnapshot& s) { s.delayRackOn = false; } },
        { 40000, false, [] (ParameterSnapshot& s) { s.hostBpm = 140.0f; } },
        { 100000, false, [] (ParameterSnapshot& s) { s.hostBpm = 100.0f; } },
        { 120000, true, [] (ParameterSnapshot& s) { s.delayRackOn = true; } },
        { 150000, false, [] (ParameterSnapshot& s) { s.hostBpm = 75.0f; } } } },
    { "TabBypassedAndBack",
      allOn,
      { { 30000, true, [] (ParameterSnapshot& s) { s.tabBypassSfx = true; } },
        { 130000, true, [] (ParameterSnapshot& s) { s.tabBypassSfx = false; } } } },
    { "ResetWhilePlaying",
      allOn,
      { { 50000, false, [] (ParameterSnapshot&) {}, true },
        { 120000, false, [] (ParameterSnapshot& s) { s.hostBpm = 60.0f; }, true } } },
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Scripts, RackFxChainFollow, ::testing::ValuesIn (followCases), [] (const auto& info) { return std::string (info.param.name); });
