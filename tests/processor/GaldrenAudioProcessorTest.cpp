/*
 * Tests the processor's host-facing behaviour: which bus layouts it accepts, its single-program
 * interface, and how getTailLengthSeconds follows the rack and room parameters. The layout and
 * tail tests are table-driven: each row carries a name for gtest and for PrintTo, and the TEST_P
 * builds a fresh processor, applies the row and compares. Tail rows are written straight into the
 * value tree's raw atomics; the test then checks the reported tail and that those values were left
 * as written.
 */
#include "dsp/shared/NormalisedMapping.h"
#include "processor/GaldrenAudioProcessor.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Set = juce::AudioChannelSet;

// One input bus, one output bus, and whether the processor is expected to accept that pair.
struct LayoutCase
{
    const char* name;
    Set input;
    Set output;
    bool accepted;
};

// gtest calls PrintTo when it shows a failing parameter, so only the row's name is printed instead
// of the struct's raw bytes.
void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class BusLayouts : public ::testing::TestWithParam<LayoutCase>
{
};

const LayoutCase layoutCases[] = {
    { "MonoToMono", Set::mono(), Set::mono(), true },
    { "StereoToStereo", Set::stereo(), Set::stereo(), true },
    { "MonoToStereo", Set::mono(), Set::stereo(), true },
    { "StereoToMono", Set::stereo(), Set::mono(), false },
    { "NoInputToStereo", Set::disabled(), Set::stereo(), false },
    { "NoInputToMono", Set::disabled(), Set::mono(), false },
    { "StereoToNoOutput", Set::stereo(), Set::disabled(), false },
    { "QuadToQuad", Set::quadraphonic(), Set::quadraphonic(), false },
    { "MonoToQuad", Set::mono(), Set::quadraphonic(), false },
};
} // namespace

// Each layout has exactly one input and one output bus; in the table only mono to mono, stereo to
// stereo and mono to stereo are accepted.
TEST_P (BusLayouts, AcceptsOnlyMatchingOrMonoToStereo)
{
    GaldrenAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (GetParam().input);
    layout.outputBuses.add (GetParam().output);

    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P (GaldrenAudioProcessor, BusLayouts, ::testing::ValuesIn (layoutCases), [] (const auto& info) { return std::string (info.param.name); });

TEST (GaldrenAudioProcessorHost, SingleProgramHasAName)
{
    GaldrenAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "GALDREN");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    // Index 3 lies beyond the single program, and the current program must still read 0
    // afterwards.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

namespace
{
// Raw parameter values to write before asking for the tail, and the expected length in seconds,
// which may be infinity.
struct TailCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> rawValues;
    double expectedSeconds;
};

void PrintTo (const TailCase& c, std::ostream* os)
{
    *os << c.name;
}

// Reverb at defaults apart from the listed values: decay range 0.1 / 3 / 10 s, predelay 22 ms,
// tail extension send 0.45, mix 0.77, Rt60 4.5; the reverb's formula counts twice. Delay at
// 250 ms and feedback 0.5: each echo comes back at 0.49 (6.2 dB down), so the echoes fall 60 dB
// below the first after 9.68 more delay times.
const double delayEchoes = 1.0 + 60.0 / (-20.0 * std::log10 ((double) 0.49f));

// Worked values: DelayAndRoom expects 0.25 × 10.68 ≈ 2.67 s, SyncedDelay 2 × 10.68 ≈ 21.4 s,
// ReverbFullExtension 2 × 15.7 = 31.4 s; a switch at exactly 0.5 counts as off, and a NaN decay is
// read as if it were 0.5.
const TailCase tailCases[] = {
    { "EverythingOff", {}, 0.0 },
    { "RoomOnly", { { "shortRoomMix", 0.3f } }, 1.0 },
    { "DelayAndRoom", { { "delayRackOn", 1.0f }, { "shortRoomMix", 1.0f } }, 0.25 * delayEchoes },
    { "ShortDelayKeepsItsFloor", { { "delayRackOn", 1.0f }, { "delayRackTime", 20.0f }, { "delayRackFeedback", 0.01f } }, 2.2 },
    { "SyncedDelayTakesItsLongestTime", { { "delayRackOn", 1.0f }, { "delayRackSync", 1.0f }, { "delayRackTime", 100.0f } }, 2.0 * delayEchoes },
    { "FeedbackThatKeepsEchoesAliveNeverEnds", { { "delayRackOn", 1.0f }, { "delayRackFeedback", 1.2f } }, std::numeric_limits<double>::infinity() },
    { "SwitchAtOneHalfIsOff", { { "delayRackOn", 0.5f }, { "reverbRackOn", 0.5f } }, 0.0 },
    { "ReverbDecayAtExtensionThreshold",
      { { "reverbRackOn", 1.0f }, { "reverbRackDecay", 0.35f }, { "reverbRackPredelay", 0.0f }, { "reverbRackDevLiteTailExtSend", 1.0f }, { "reverbRackDevLiteTailExtMix", 1.0f } },
      2.0 * (0.2 + mapNormalisedWithMidpoint (0.35f, 0.1f, 3.0f, 10.0f)) },
    { "ReverbFullExtension",
      { { "reverbRackOn", 1.0f }, { "reverbRackDecay", 1.0f }, { "reverbRackPredelay", 100.0f }, { "reverbRackShimmer", 1.0f }, { "reverbRackDevLiteTailExtSend", 1.0f }, { "reverbRackDevLiteTailExtMix", 1.0f }, { "reverbRackDevLiteTailExtRt60", 10.0f } },
      2.0 * (0.9 + 0.2 + 0.1 + 10.0 + 4.5) },
    { "ShimmerBloomOutlastsAShortReverb",
      { { "reverbRackOn", 1.0f }, { "reverbRackDecay", 0.0f }, { "reverbRackPredelay", 50.0f }, { "reverbRackShimmer", 0.1f } },
      0.05 + 3.0 },
    { "DelayOutlastsShortReverb",
      { { "delayRackOn", 1.0f }, { "reverbRackOn", 1.0f }, { "reverbRackDecay", 0.0f }, { "reverbRackPredelay", 0.0f } },
      0.25 * delayEchoes },
    { "MidBelowMinIsLiftedForTheTail",
      { { "reverbRackOn", 1.0f }, { "reverbRackDecay", 0.2f }, { "reverbRackDevLiteDecayMinSeconds", 2.0f }, { "reverbRackDevLiteDecayMidSeconds", 1.0f } },
      2.0 * (0.2 + 0.022 + mapNormalisedWithMidpoint (0.2f, 2.0f, 2.01f, 10.0f)) },
    { "NonFiniteDecayReadsAsDefault",
      { { "reverbRackOn", 1.0f }, { "reverbRackDecay", std::numeric_limits<float>::quiet_NaN() }, { "reverbRackPredelay", 0.0f }, { "reverbRackDevLiteTailExtSend", 0.0f } },
      2.0 * (0.2 + mapNormalisedWithMidpoint (0.5f, 0.1f, 3.0f, 10.0f)) },
};

class TailLength : public ::testing::TestWithParam<TailCase>
{
};
} // namespace

TEST_P (TailLength, FollowsRackAndRoomSettings)
{
    GaldrenAudioProcessor processor;

    // The table assumes a layout with the delay, the reverb and the room; without any of them the
    // test is skipped, not failed.
    for (auto* id : { "delayRackOn", "reverbRackOn", "shortRoomMix" })
        if (processor.valueTreeState.getParameter (id) == nullptr)
            GTEST_SKIP() << "layout without " << id;

    for (const auto& [id, value] : GetParam().rawValues)
    {
        auto* raw = processor.valueTreeState.getRawParameterValue (id);
        ASSERT_NE (raw, nullptr) << id;
        // Storing to the raw atomic skips the parameter's normalisation and range, so values such
        // as feedback 1.2 or NaN reach the tail code exactly as given.
        raw->store (value);
    }

    const auto expected = GetParam().expectedSeconds;
    // EXPECT_NEAR cannot handle infinity, because infinity minus infinity is NaN, so an endless
    // tail is compared for equality.
    if (std::isinf (expected))
    {
        EXPECT_EQ (processor.getTailLengthSeconds(), expected);
    }
    else
    {
        // The tolerance grows with the tail: for 31.4 s it is 1e-5 × 31.4 ≈ 0.3 ms, and for any
        // tail up to 1 s it stays at 10 µs.
        EXPECT_NEAR (processor.getTailLengthSeconds(), expected, 1.0e-5 * std::max (1.0, expected));
    }

    // The tail reads the values; it never writes them back.
    for (const auto& [id, value] : GetParam().rawValues)
    {
        // NaN never compares equal to itself, so the NaN row is left out of this check.
        if (! std::isnan (value))
        {
            EXPECT_EQ (processor.valueTreeState.getRawParameterValue (id)->load(), value) << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (GaldrenAudioProcessor, TailLength, ::testing::ValuesIn (tailCases), [] (const auto& info) { return std::string (info.param.name); });
