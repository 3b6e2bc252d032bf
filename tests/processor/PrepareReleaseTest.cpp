#include "ProcessorRunner.h"
#include "support/AllocationCounter.h"
#include "support/SettablePlayHead.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

using namespace processorrunner;

namespace
{
const Layout stereo = layouts[2];

struct CapacityCase
{
    double sampleRate;
    int capacity;
};

void PrintTo (const CapacityCase& c, std::ostream* os)
{
    *os << c.sampleRate;
}

class TunerQueue : public ::testing::TestWithParam<CapacityCase>
{
};

/** Feeds a tone through the processor until the tuner shows a note or a generous deadline has
    passed; returns the last reading. */
TunerReading feedUntilReading (GaldrenAudioProcessor& processor, double sampleRate, double hz)
{
    constexpr int blockSize = 256;
    const auto phaseStep = juce::MathConstants<double>::twoPi * hz / sampleRate;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    TunerReading reading;
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    for (juce::int64 start = 0; ! reading.valid && juce::Time::getMillisecondCounter() < deadline; start += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.3f * (float) std::sin (phaseStep * (double) (start + i)));

        processor.processBlock (buffer, midi);
        juce::Thread::sleep (4); // about the pace of a live input: the tuner's queue must not overflow
        reading = processor.getTunerResult().read();
    }

    return reading;
}
} // namespace

TEST_P (TunerQueue, HoldsNearlyHalfASecond)
{
    GaldrenAudioProcessor processor;
    EXPECT_EQ (processor.getTunerFifoCapacity(), 0);

    prepare (processor, stereo, GetParam().sampleRate, 512);
    EXPECT_EQ (processor.getTunerFifoCapacity(), GetParam().capacity);

    processor.releaseResources();
    EXPECT_EQ (processor.getTunerFifoCapacity(), 0);
}

INSTANTIATE_TEST_SUITE_P (PrepareRelease,
                          TunerQueue,
                          ::testing::Values (CapacityCase { 44100.0, 19845 }, CapacityCase { 48000.0, 21600 }),
                          [] (const auto& info) { return std::to_string ((int) info.param.sampleRate); });

TEST (PrepareRelease, ReferencePitchNeedsAnEngineAndIsClamped)
{
    GaldrenAudioProcessor processor;
    EXPECT_EQ (processor.getTunerReferencePitch(), 440.0f);
    processor.setTunerReferencePitch (432.0f);
    EXPECT_EQ (processor.getTunerReferencePitch(), 440.0f);

    prepare (processor, stereo, 48000.0, 512);
    processor.setTunerReferencePitch (380.0f);
    EXPECT_EQ (processor.getTunerReferencePitch(), 390.0f);
    processor.setTunerReferencePitch (500.0f);
    EXPECT_EQ (processor.getTunerReferencePitch(), 470.0f);
}

TEST (PrepareRelease, TunerKeepsRunningAcrossAReprepareWithItsReferencePitch)
{
    GaldrenAudioProcessor processor;
    prepare (processor, stereo, 48000.0, 256);
    processor.setTunerFastMode (true);
    processor.startTuner();
    processor.setTunerReferencePitch (432.0f);

    // A device change while the tuner is open.
    processor.releaseResources();
    EXPECT_FALSE (processor.isTunerRunning());
    processor.startTuner();
    EXPECT_FALSE (processor.isTunerRunning());

    prepare (processor, stereo, 48000.0, 256);
    processor.startTuner();
    processor.setTunerReferencePitch (432.0f);
    prepare (processor, stereo, 44100.0, 256);

    EXPECT_TRUE (processor.isTunerRunning());
    EXPECT_EQ (processor.getTunerReferencePitch(), 432.0f);
    EXPECT_TRUE (processor.getTunerFastMode());

    // The new engine listens: A4 at the carried-over reference reads in tune.
    const auto reading = feedUntilReading (processor, 44100.0, 432.0);
    ASSERT_TRUE (reading.valid);
    EXPECT_EQ (reading.midiNote, 69);
    EXPECT_NEAR (reading.cents, 0.0f, 5.0f);

    processor.stopTuner();
    EXPECT_FALSE (processor.isTunerRunning());
}

TEST (PrepareRelease, ReleaseStopsTheTunerAndEndsTheMute)
{
    GaldrenAudioProcessor processor;
    prepare (processor, stereo, 48000.0, 256);
    processor.startTuner();
    processor.tunerMutesOutput = true;

    processor.releaseResources();
    EXPECT_FALSE (processor.isTunerRunning());
    EXPECT_EQ (processor.getTunerReferencePitch(), 440.0f);

    // After the next prepare the tuner is closed, so the mute flag no longer silences anything.
    prepare (processor, stereo, 48000.0, 256);
    const auto output = render (processor, testsignals::sine (48000.0, 220.0, 4800, 0.3f), 256);
    EXPECT_GT (testsignals::peak (output[0].data() + 2400, 2400), 0.01f);
}

namespace
{
struct RepreparedCase
{
    const char* name;
    const char* presetFile;
    std::vector<std::pair<const char*, float>> changes;
    bool transportPlaying = false;
};

void PrintTo (const RepreparedCase& c, std::ostream* os)
{
    *os << c.name;
}

/** A processor with the case's settings, prepared, that has played the case's riff. */
struct PlayedProcessor
{
    static constexpr double rate = 48000.0;

    explicit PlayedProcessor (const RepreparedCase& c) : transport (c.transportPlaying)
    {
        riff.resize ((size_t) (2.0 * rate), 0.0f);
        const auto preset = findFactoryPreset (c.presetFile);
        processor.setPlayHead (&transport);
        processor.setStateInformation (preset.data, preset.size);
        for (const auto& [id, value] : c.changes)
            setPlain (processor, id, value);

        prepare (processor, layouts[1], rate, 128);
        firstRender = render (processor, Channels { riff }, 128);
    }

    std::vector<float> riff = testsignals::guitarRiff (rate);
    SettablePlayHead transport;
    GaldrenAudioProcessor processor;
    Channels firstRender;
};

const RepreparedCase repreparedCases[] = {
    { "Default", "Default.hux", {} },
    { "HighGain", "HEAVY 1.hux", {} },
    { "QuieterOutputAndReverb", "Default.hux", { { "outputGain", -6.0f }, { "reverbRackOn", 1.0f } } },
    { "Shimmer", "Default.hux", { { "reverbRackOn", 1.0f }, { "reverbRackShimmer", 0.5f } } },
    { "Delay", "Default.hux", { { "delayRackOn", 1.0f } } },
    { "Chorus", "Default.hux", { { "chorusRackOn", 1.0f } } },
    { "ReverbWhilePlaying", "Default.hux", { { "reverbRackOn", 1.0f } }, true },
    { "DelayAndChorusWhilePlaying", "Default.hux", { { "delayRackOn", 1.0f }, { "chorusRackOn", 1.0f } }, true },
    { "RingingDelayAndReverbWhilePlaying", "Default.hux", { { "delayRackOn", 1.0f }, { "delayRackFeedback", 0.9f }, { "delayRackMix", 0.6f }, { "reverbRackOn", 1.0f } }, true },
};

class ReleaseAndPrepareAgain : public ::testing::TestWithParam<RepreparedCase>
{
};

class HostReset : public ::testing::TestWithParam<RepreparedCase>
{
};
} // namespace

// A host that releases and prepares again (a device or rate change, an offline bounce, while its
// transport stands or plays) hears what it heard after the first prepare: every gain starts as it
// did then, and the effects start with the transport again.
TEST_P (ReleaseAndPrepareAgain, RendersAsAfterTheFirstPrepare)
{
    PlayedProcessor played (GetParam());
    played.processor.releaseResources();
    prepare (played.processor, layouts[1], PlayedProcessor::rate, 128);
    const auto again = render (played.processor, Channels { played.riff }, 128);

    EXPECT_LE (testsignals::differenceDb (played.firstRender, again), -100.0);
}

// A host that stops processing and starts it again (VST3 setProcessing, which JUCE turns into
// reset, perhaps on another thread) hears no trace of the tails that rang: silence in gives
// silence out from the first block on, and that block allocates nothing.
TEST_P (HostReset, LeavesNoTail)
{
    PlayedProcessor played (GetParam());
    auto& processor = played.processor;

    std::thread host ([&processor] { processor.reset(); });
    host.join();

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    {
        ScopedAllocationCount allocations;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (allocations.count(), 0u);
    }

    const auto rest = render (processor, Channels { std::vector<float> ((size_t) PlayedProcessor::rate, 0.0f) }, 128);
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    EXPECT_EQ (testsignals::peak (rest[0].data(), (int) rest[0].size()), 0.0f);
    EXPECT_EQ (testsignals::peak (rest[1].data(), (int) rest[1].size()), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (PrepareRelease, ReleaseAndPrepareAgain, ::testing::ValuesIn (repreparedCases), [] (const auto& info) { return std::string (info.param.name); });
INSTANTIATE_TEST_SUITE_P (PrepareRelease, HostReset, ::testing::ValuesIn (repreparedCases), [] (const auto& info) { return std::string (info.param.name); });
