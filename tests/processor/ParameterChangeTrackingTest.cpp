/*
 * Checks how the processor turns parameter changes into refreshes of its parameter snapshot. It
 * covers which dirty groups each id raises, the sixteen-block refresh countdown that prepare arms
 * and that concurrent consumers share, and how raw writes, voicing constants, the bus layout, tab
 * bypasses and the host tempo reach the snapshot and the rack's delay. Classification cases call
 * parameterChanged directly on an unprepared processor. The fixture prepares at 48 kHz with
 * 64-sample blocks and feeds silent stereo buffers through processBlock. Tests that look up rack,
 * bypass or tempo values skip themselves unless all 169 parameters are present.
 */
#include "processor/GaldrenAudioProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
// Each dirty group gets one bit, so raisedGroups can compare a processor's whole set of raised
// groups with a single expected mask.
enum Group : unsigned
{
    general = 1 << 0,
    toneStack = 1 << 1,
    presenceDepth = 1 << 2,
    cab = 1 << 3,
    eq = 1 << 4,
    rack = 1 << 5,
};

struct ClassificationCase
{
    const char* id;
    // The exact mask the change must raise; tabBypassSfx is the one case that expects two groups.
    unsigned groups;
    // Whether the change must set stateChanged; only the two developer reverb ids expect false.
    bool marksStateChanged;
};

// Lets gtest print the id instead of the struct's raw bytes in a failure message.
void PrintTo (const ClassificationCase& c, std::ostream* os)
{
    *os << c.id;
}

// "EQ60" differs in case from the layout's "eq60" and is still expected in the eq group, while the
// developer prefix is matched case by case.
const ClassificationCase classificationCases[] = {
    { "inputGain", general, true },
    { "channelSwitch", general, true },
    { "gleanVol1", general, true },
    { "unmudOn", general, true },
    { "gleanBass", toneStack, true },
    { "amp7170Treble", toneStack, true },
    { "gleanPresence", presenceDepth, true },
    { "amp7170Depth", presenceDepth, true },
    { "cabBlend", cab, true },
    { "cabBypass", cab, true },
    { "cab1Index", cab, true },
    { "shortRoomMix", cab, true },
    { "cabEqHPF", eq, true },
    { "cabEqBypass", eq, true },
    { "eq1k", eq, true },
    { "EQ60", eq, true },
    { "unmudThresh", eq, true },
    { "delayRackTime", rack, true },
    { "reverbRackMix", rack, true },
    { "chorusRackRate", rack, true },
    { "reverbRackDevLiteWet", rack, false },
    { "reverbRackDevAudibleLengthDebug", rack, false },
    { "ReverbRackDevLiteWet", rack, true }, // the developer prefix is case-sensitive
    { "tabBypassCab", general, true },
    { "tabBypassSfx", general | rack, true }, // the rack takes its bypass on its own refresh
};

class Classification : public ::testing::TestWithParam<ClassificationCase>
{
};

// Builds the mask in the same bit order as Group, so an extra or missing flag shows as a different
// number.
unsigned raisedGroups (GaldrenAudioProcessor& p)
{
    return (p.generalDirty ? general : 0u) | (p.toneStackDirty ? toneStack : 0u) | (p.presenceDepthDirty ? presenceDepth : 0u)
         | (p.cabDirty ? cab : 0u) | (p.eqDirty ? eq : 0u) | (p.rackDirty ? rack : 0u);
}
} // namespace

TEST_P (Classification, RaisesItsGroupOnly)
{
    GaldrenAudioProcessor processor;
    // A fresh processor must start with no group raised, or the check after the change would prove
    // nothing.
    ASSERT_EQ (raisedGroups (processor), 0u);

    // Calls the listener directly, with no block to take the flags, so only the classification is
    // measured.
    processor.parameterChanged (GetParam().id, 0.0f);

    EXPECT_EQ (raisedGroups (processor), GetParam().groups);
    // None of these ids may raise the voicing group.
    EXPECT_FALSE (processor.voicingDirty);
    EXPECT_EQ (processor.stateChanged.load(), GetParam().marksStateChanged);
}

INSTANTIATE_TEST_SUITE_P (ParameterChangeTracking, Classification, ::testing::ValuesIn (classificationCases), [] (const auto& info) { return std::string (info.param.id); });

namespace
{
class ParameterChangeTracking : public ::testing::Test
{
protected:
    // Block length for prepare and the default length for processBlocks; the tempo tests divide
    // sample counts by it.
    static constexpr int blockSize = 64;

    // Preparing arms the sixteen-block countdown, as PrepareForcesSixteenFullRefreshes shows, so
    // the tests that count refreshes drain it first.
    void SetUp() override { processor.prepareToPlay (48000.0, blockSize); }

    void processBlocks (int count, int numSamples = blockSize)
    {
        // Two channels match the default stereo layout; the buffer is cleared before each block,
        // so every block processes silence.
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::MidiBuffer midi;

        for (int i = 0; i < count; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    // Sixteen blocks use up the countdown that prepare armed.
    void drainCountdown() { processBlocks (16); }

    // 169 is the full host parameter count checked in ParameterLayoutTest.
    bool hasFullLayout() const { return processor.getParameters().size() == 169; }

    /** The delay on, synced to the host tempo. */
    void syncTheDelay()
    {
        // Both values are set through the host path, so the listener sees the changes and the next
        // block refreshes the rack.
        processor.valueTreeState.getParameter ("delayRackSync")->setValueNotifyingHost (1.0f);
        processor.valueTreeState.getParameter ("delayRackOn")->setValueNotifyingHost (1.0f);
    }

    GaldrenAudioProcessor processor;
};

class FakePlayHead : public juce::AudioPlayHead
{
public:
    // Reports only the tempo and the play state; every other position field stays unset.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        return info;
    }

    double bpm = 120.0;
    bool playing = false;
};
} // namespace

TEST_F (ParameterChangeTracking, CountdownGivesExactlySixteenAndRearmRestartsIt)
{
    drainCountdown();
    // Once drained, the countdown gives no further refresh.
    EXPECT_FALSE (processor.consumeRefreshCountdown());

    processor.armRefreshCountdown();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (processor.consumeRefreshCountdown());

    // Arming again after ten takes restarts the count at sixteen instead of adding to the six that
    // were left.
    processor.armRefreshCountdown();
    int taken = 0;
    while (processor.consumeRefreshCountdown())
        ++taken;

    EXPECT_EQ (taken, 16);
}

TEST_F (ParameterChangeTracking, ConcurrentConsumersShareSixteenBlocks)
{
    drainCountdown();

    for (int round = 0; round < 50; ++round)
    {
        processor.armRefreshCountdown();
        std::atomic<int> taken { 0 };
        std::vector<std::thread> consumers;

        // Four threads race on the same countdown for fifty rounds, and the total must still be
        // sixteen each round, so no block is taken twice or lost.
        for (int t = 0; t < 4; ++t)
            consumers.emplace_back ([&] {
                while (processor.consumeRefreshCountdown())
                    ++taken;
            });

        for (auto& consumer : consumers)
            consumer.join();

        ASSERT_EQ (taken.load(), 16) << "round " << round;
    }
}

TEST_F (ParameterChangeTracking, PrepareForcesSixteenFullRefreshes)
{
    // A raw write raises no dirty group, so only the countdown brings it into the snapshot.
    auto* inputGain = processor.valueTreeState.getRawParameterValue ("inputGain");
    ASSERT_NE (inputGain, nullptr);

    // Each of the first sixteen blocks after prepare copies the raw value. Block 17 stores 17, but
    // the snapshot keeps 16 because the countdown is spent and no group is raised.
    for (int block = 1; block <= 17; ++block)
    {
        inputGain->store ((float) block);
        processBlocks (1);
        EXPECT_EQ (processor.getSnapshot().inputGain, (float) juce::jmin (block, 16)) << "block " << block;
    }

    inputGain->store (-3.0f);
    // Going through the listener raises the general group, so the next block reads -3 even though
    // the countdown is used up.
    processor.parameterChanged ("inputGain", -3.0f);
    processBlocks (1);
    EXPECT_EQ (processor.getSnapshot().inputGain, -3.0f);
}

TEST_F (ParameterChangeTracking, EmptyBlockTakesNoDirtyGroup)
{
    drainCountdown();
    processor.generalDirty = true;
    // A zero-sample block leaves the flag raised; only a block with samples takes it.
    processBlocks (1, 0);
    EXPECT_TRUE (processor.generalDirty);
    processBlocks (1);
    EXPECT_FALSE (processor.generalDirty);
}

TEST_F (ParameterChangeTracking, VoicingConstantsReachTheSnapshotWhenVoicingIsDirty)
{
    drainCountdown();
    processor.s1Gain = 3.5f;
    processor.midPosition = 1;
    processor.hpfAfterS1 = 5.0f;
    processor.lpfAfterS1 = 1.0e6f;
    processBlocks (1);
    // Voicing fields written directly stay out of the snapshot until voicingDirty is set, so
    // s1Gain still reads 2.3 here.
    EXPECT_EQ (processor.getSnapshot().s1Gain, 2.3f);

    processor.voicingDirty = true;
    processBlocks (1);
    const auto& s = processor.getSnapshot();
    EXPECT_EQ (s.s1Gain, 3.5f);
    EXPECT_EQ (s.midPosition, 1);

    // The 7170 channel (the default) takes its preamp filters from the voicing, clamped.
    ASSERT_TRUE (s.channelSwitch);
    // The voicing's 5 Hz and 1 MHz corners come out clamped to 20 Hz and 20 kHz.
    EXPECT_EQ (s.preampHighPassFreq, 20.0f);
    EXPECT_EQ (s.preampLowPassFreq, 20000.0f);
}

TEST_F (ParameterChangeTracking, MonoInMonoOutHasNoStereoDelay)
{
    // With the default stereo buses, the delay keeps its Stereo default.
    EXPECT_TRUE (processor.getSnapshot().delayRackStereoMode);

    processor.releaseResources();
    // Resources are released before the layout changes, and the second prepare starts the
    // processor again with mono in and mono out.
    ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    processor.prepareToPlay (48000.0, blockSize);
    EXPECT_FALSE (processor.getSnapshot().delayRackStereoMode);

    processor.rackDirty = true;
    // Seventeen blocks cover the rearmed countdown and a rack refresh. Stereo mode stays off
    // throughout, so the mono layout wins over the parameter's Stereo default.
    processBlocks (17);
    EXPECT_FALSE (processor.getSnapshot().delayRackStereoMode);
}

TEST_F (ParameterChangeTracking, TabBypassOverridesTheSnapshotNotTheParameter)
{
    if (! hasFullLayout())
        GTEST_SKIP() << "needs the full parameter layout";

    drainCountdown();
    auto* tabBypassCab = processor.valueTreeState.getParameter ("tabBypassCab");
    auto* tabBypassSfx = processor.valueTreeState.getParameter ("tabBypassSfx");
    processor.valueTreeState.getParameter ("reverbRackOn")->setValueNotifyingHost (1.0f);
    tabBypassCab->setValueNotifyingHost (1.0f);
    tabBypassSfx->setValueNotifyingHost (1.0f);
    // tabBypassSfx also raises the general group, so the next block does a full refresh.
    EXPECT_TRUE (processor.generalDirty);

    processBlocks (1);
    EXPECT_TRUE (processor.getSnapshot().cabBypass);
    EXPECT_FALSE (processor.getSnapshot().reverbRackOn);
    // The override lives only in the snapshot: the cabs show as bypassed while the cabBypass
    // parameter still reads 0.
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("cabBypass")->load(), 0.0f);

    // The rack-only refresh keeps the same overrides.
    processor.valueTreeState.getParameter ("reverbRackMix")->setValueNotifyingHost (0.9f);
    // Only the rack group is raised here, yet the reverb stays off while the new mix still
    // arrives.
    processBlocks (1);
    EXPECT_FALSE (processor.getSnapshot().reverbRackOn);
    EXPECT_NEAR (processor.getSnapshot().reverbRackMix, 0.9f, 1.0e-6f);
}

// A raw write raises no dirty group: while a rack effect is on, each block reads the rack's
// values anyway, also when a full refresh read them in between.
TEST_F (ParameterChangeTracking, WhileTheRackRunsEachBlockReadsItsValues)
{
    if (! hasFullLayout())
        GTEST_SKIP() << "needs the full parameter layout";

    drainCountdown();
    processor.valueTreeState.getParameter ("delayRackOn")->setValueNotifyingHost (1.0f);
    processBlocks (1);
    ASSERT_TRUE (processor.getSnapshot().delayRackOn);

    struct Step
    {
        const char* id;
        float value;
        bool fullRefresh;
        float (*field) (const ParameterSnapshot&);
    };
    const auto delayMix = [] (const ParameterSnapshot& s) { return s.delayRackMix; };
    // The last three steps put a full refresh between two rack-only reads, and each value must
    // still arrive, neither hidden nor frozen by the refresh.
    const Step steps[] = {
        { "delayRackMix", 0.7f, false, delayMix },
        { "reverbRackDevLiteWet", 0.4f, false, [] (const ParameterSnapshot& s) { return s.reverbRackDevLiteWet; } },
        { "chorusRackRate", 2.5f, false, [] (const ParameterSnapshot& s) { return s.chorusRackRate; } },
        { "tabBypassPedals", 1.0f, false, [] (const ParameterSnapshot& s) { return s.tabBypassPedals ? 1.0f : 0.0f; } },
        { "delayRackMix", 0.3f, false, delayMix },
        { "delayRackMix", 0.6f, true, delayMix },
        { "delayRackMix", 0.3f, false, delayMix },
    };

    for (const auto& step : steps)
    {
        // Stores into the atomic behind the parameter without notifying anyone, so no group is
        // raised; only the step's generalDirty forces a full refresh.
        processor.valueTreeState.getRawParameterValue (step.id)->store (step.value);
        processor.generalDirty = step.fullRefresh;
        processBlocks (1);
        EXPECT_EQ (step.field (processor.getSnapshot()), step.value) << step.id << " " << step.value;
    }
}

TEST_F (ParameterChangeTracking, EveryBoundAndCachedIdExists)
{
    if (! hasFullLayout())
        GTEST_SKIP() << "needs the full parameter layout";

    EXPECT_EQ (processor.getSnapshot().countBoundParameters(), ParameterSnapshot::numBoundIds);
    // Both counts must match exactly, so every id named in the snapshot's binding list and in the
    // processor's cache resolves in the layout.
    EXPECT_EQ (processor.countCachedParameters(), 120);
}

TEST_F (ParameterChangeTracking, InvalidHostTemposAreIgnored)
{
    if (! hasFullLayout())
        GTEST_SKIP() << "needs the full parameter layout";

    FakePlayHead playHead;
    processor.setPlayHead (&playHead);
    syncTheDelay();

    // Tempos of 1 BPM, 0.5 BPM, a negative value, NaN and infinity are all refused. The snapshot
    // keeps 120, and the synced quarter stays at 60000 / 120 = 500 ms.
    for (const auto bpm : { 1.0, 0.5, -90.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        playHead.bpm = bpm;
        processBlocks (1);
        EXPECT_EQ (processor.getSnapshot().hostBpm, 120.0f) << bpm;
        EXPECT_EQ (processor.getRack().getDelay().getTimeMsTarget(), 500.0f) << bpm;
    }

    // Detaches the play head before the local playHead is destroyed, which happens before the
    // fixture's processor goes.
    processor.setPlayHead (nullptr);
}

TEST_F (ParameterChangeTracking, HostTempoGlidesOverThreeTenthsOfASecond)
{
    if (! hasFullLayout())
        GTEST_SKIP() << "needs the full parameter layout";

    FakePlayHead playHead;
    processor.setPlayHead (&playHead);
    syncTheDelay();
    processBlocks (2);
    const auto& delay = processor.getRack().getDelay();
    ASSERT_EQ (delay.getTimeMsTarget(), 500.0f); // a quarter at 120 BPM

    // floor (48000 x 0.3f) = 14400 steps; the delay takes the glided tempo every 128 samples
    // from the start of the glide, after that sample's step.
    playHead.bpm = 140.0;
    processBlocks (1);
    // After one 64-sample block, the glide has taken one of its 14400 steps: 120 + 20/14400 BPM.
    EXPECT_NEAR (delay.getTimeMsTarget(), 60000.0f / (120.0f + 20.0f / 14400.0f), 1.0e-3f);
    processBlocks (2);
    // After three blocks (192 samples), the last delay update fell at sample 128, after 129 steps.
    EXPECT_NEAR (delay.getTimeMsTarget(), 60000.0f / (120.0f + 20.0f * 129.0f / 14400.0f), 1.0e-3f);
    // 14400 / 64 = 225 more blocks pass the end of the glide, so the target is exactly the quarter
    // at 140 BPM, about 428.57 ms.
    processBlocks (14400 / blockSize);
    EXPECT_EQ (delay.getTimeMsTarget(), (float) (60000.0 / 140.0));

    // A later invalid tempo keeps the last valid one.
    playHead.bpm = 0.0;
    processBlocks (4);
    EXPECT_EQ (delay.getTimeMsTarget(), (float) (60000.0 / 140.0));

    processor.setPlayHead (nullptr);
}

TEST_F (ParameterChangeTracking, SyncedDelayFollowsHostTempo)
{
    if (! hasFullLayout())
        GTEST_SKIP() << "needs the full parameter layout";

    FakePlayHead playHead;
    playHead.bpm = 90.0;
    processor.setPlayHead (&playHead);
    syncTheDelay();

    // The delay glides from the quarter at 120 BPM (500 ms) to the quarter at 90 BPM.
    processBlocks (1);
    // The snapshot takes the new tempo at once; only the delay's target glides.
    EXPECT_EQ (processor.getSnapshot().hostBpm, 90.0f);
    const auto firstBlock = processor.getRack().getDelay().getTimeMsTarget();
    EXPECT_GT (firstBlock, 500.0f);
    EXPECT_LT (firstBlock, 60000.0f / 90.0f);

    // (14400 + 128) / 64 = 227 more blocks cover the whole glide plus the next delay update.
    processBlocks ((14400 + 128) / blockSize);
    EXPECT_EQ (processor.getRack().getDelay().getTimeMsTarget(), (float) (60000.0 / 90.0));

    processor.setPlayHead (nullptr);
}
