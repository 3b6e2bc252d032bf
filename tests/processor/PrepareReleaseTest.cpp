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

/** Feeds a tone through the processor at about the pace of a live input until the tuner shows
    a note (or a few seconds have passed); returns the last reading. */
TunerReading feedUntilReading (GaldrenAudioProcessor& processor, double sampleRate, double hz)
{
    constexpr int blockSize = 256;
    const auto input = testsignals::sine (sampleRate, hz, blockSize * 1000, 0.3f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    TunerReading reading;

    for (int start = 0; start + blockSize <= (int) input.size() && ! reading.valid; start += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input.data() + start, blockSize);

        processor.processBlock (buffer, midi);
        juce::Thread::sleep (4);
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
