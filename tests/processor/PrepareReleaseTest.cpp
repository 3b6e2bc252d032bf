#include "ProcessorRunner.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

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

/** A host's transport that stands or plays throughout. */
class Transport : public juce::AudioPlayHead
{
public:
    explicit Transport (bool isPlaying) : playing (isPlaying) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }

private:
    const bool playing;
};

void PrintTo (const RepreparedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReleaseAndPrepareAgain : public ::testing::TestWithParam<RepreparedCase>
{
};
} // namespace

// A host that releases and prepares again (a device or rate change, an offline bounce, while its
// transport stands or plays) hears what it heard after the first prepare: every gain starts as it
// did then, and the effects start with the transport again.
TEST_P (ReleaseAndPrepareAgain, RendersAsAfterTheFirstPrepare)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    auto riff = testsignals::guitarRiff (rate);
    riff.resize ((size_t) (2.0 * rate), 0.0f);

    const auto preset = findFactoryPreset (c.presetFile);
    Transport transport (c.transportPlaying);
    GaldrenAudioProcessor processor;
    processor.setPlayHead (&transport);
    processor.setStateInformation (preset.data, preset.size);
    for (const auto& [id, value] : c.changes)
        setPlain (processor, id, value);

    prepare (processor, layouts[1], rate, 128);
    const auto first = render (processor, Channels { riff }, 128);
    processor.releaseResources();
    prepare (processor, layouts[1], rate, 128);
    const auto again = render (processor, Channels { riff }, 128);

    EXPECT_LE (testsignals::differenceDb (first, again), -100.0);
}

INSTANTIATE_TEST_SUITE_P (PrepareRelease,
                          ReleaseAndPrepareAgain,
                          ::testing::Values (RepreparedCase { "Default", "Default.hux", {} },
                                             RepreparedCase { "HighGain", "HEAVY 1.hux", {} },
                                             RepreparedCase { "QuieterOutputAndReverb", "Default.hux", { { "outputGain", -6.0f }, { "reverbRackOn", 1.0f } } },
                                             RepreparedCase { "Shimmer", "Default.hux", { { "reverbRackOn", 1.0f }, { "reverbRackShimmer", 0.5f } } },
                                             RepreparedCase { "Delay", "Default.hux", { { "delayRackOn", 1.0f } } },
                                             RepreparedCase { "Chorus", "Default.hux", { { "chorusRackOn", 1.0f } } },
                                             RepreparedCase { "ReverbWhilePlaying", "Default.hux", { { "reverbRackOn", 1.0f } }, true },
                                             RepreparedCase { "DelayAndChorusWhilePlaying", "Default.hux", { { "delayRackOn", 1.0f }, { "chorusRackOn", 1.0f } }, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
