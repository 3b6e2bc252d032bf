// The plug-in holder on a real JACK server (the dummy driver, paced in real time): takes of a
// metronome on the input, and JACK's buffer size growing under a running device, which JUCE's
// JACK device passes on as longer callbacks without announcing them.

#include "jack/JackHolder.h"
#include "support/ChildProgram.h"
#include "support/JackServer.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"
#include "support/WavFiles.h"

#include "standalone/RecordingFiles.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
constexpr double sampleRate = 48000.0;

bool setJackBufferSize (int size)
{
    return runTool ({ "jack_bufsize", juce::String (size) }).exitCode == 0;
}

class JackTake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (jack.isReady()) << "jackd (Debian's jackd2) must run its dummy driver here";

        holder = makeHolderOnJack (settings);
        ASSERT_FALSE (HasFailure());
        device = holder->deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        ASSERT_EQ (device->getCurrentSampleRate(), sampleRate);
        ASSERT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 1);
        ASSERT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

        ASSERT_TRUE (metronome.started());
        ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("metro:600_bpm"); }));
        ASSERT_EQ (runTool ({ "jack_connect", "metro:600_bpm", "GALDREN:in_1" }).exitCode, 0);
    }

    void setMuted (bool muted)
    {
        holder->shouldMuteInput = muted;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return holder->muteInput.load() == muted; }));
    }

    /** Waits until the device has run the processor for that many more samples. */
    bool runFor (juce::int64 samples)
    {
        const auto target = holder->processor->processedSampleCount.load() + samples;
        return pumpMessagesUntil ([&] { return holder->processor->processedSampleCount.load() >= target; });
    }

    /** What a take lasted: by the wall clock, by the samples the device delivered, and the
        device's overruns meanwhile (cycles a loaded machine lost, which the wall clock still counts). */
    struct Timing
    {
        double wallSeconds = 0, deliveredSeconds = 0;
        int overruns = 0;
    };

    /** Records two seconds of the device's samples, however long a loaded machine takes to
        deliver them, running `during` half-way. */
    Timing recordTake (const std::function<void()>& during = {})
    {
        const auto overrunsBefore = device->getXRunCount();
        const auto samplesBefore = holder->processor->processedSampleCount.load();
        EXPECT_EQ (holder->recorder.startRecording (folder()), "");
        const auto start = juce::Time::getMillisecondCounterHiRes();

        runFor ((juce::int64) sampleRate);
        if (during != nullptr)
            during();
        pumpMessagesUntil ([&] { return holder->processor->processedSampleCount.load() - samplesBefore >= 2 * (juce::int64) sampleRate; }, 30000);

        holder->recorder.stopRecording (true, {});
        return { (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0,
                 (double) (holder->processor->processedSampleCount.load() - samplesBefore) / sampleRate,
                 device->getXRunCount() - overrunsBefore };
    }

    void expectCompleteTake (int n, const Timing& timing, int blockSize)
    {
        SCOPED_TRACE ("take " + juce::String (n));
        const auto dry = readWav (recordingFiles::getTakeFile (folder(), n, true));
        const auto amp = readWav (recordingFiles::getTakeFile (folder(), n, false));
        EXPECT_TRUE (dry.finished && amp.finished);
        EXPECT_EQ (dry.channels, 1);
        EXPECT_EQ (amp.channels, 2);
        EXPECT_EQ (dry.bitsPerSample, 24);
        EXPECT_EQ (amp.sampleRate, sampleRate);
        EXPECT_LE (std::abs (dry.length - amp.length), blockSize);
        EXPECT_GT (dry.peak, 0.05f); // the metronome's clicks

        // Every delivered sample is in the files; and, when JACK lost no cycle, so is every
        // moment of the wall clock.
        for (const auto& file : { dry, amp })
        {
            EXPECT_NEAR (file.seconds(), timing.deliveredSeconds, 0.05);
            if (timing.overruns == 0)
            {
                EXPECT_NEAR (file.seconds(), timing.wallSeconds, 0.05);
            }
        }

        if (timing.overruns > 0)
            RecordProperty ("overruns", timing.overruns);
    }

    juce::File folder() const { return home.getFolder().getChildFile ("Recordings"); }

    JackServer jack;
    TemporaryHome home;
    juce::PropertySet settings;
    std::unique_ptr<HuxStandalonePluginHolder> holder;
    juce::AudioIODevice* device = nullptr;
    ChildProgram metronome { { "jack_metro", "-b", "600", "-D", "20" } };
};

TEST_F (JackTake, RecordsTheInputAndTheOutputInStep)
{
    setMuted (false);
    expectCompleteTake (1, recordTake(), 256);
}

// JUCE's JACK device keeps calling back after a buffer size change without a new start, with
// blocks four times the announced size: the processor and a running take must take them in
// pieces of the size they were set up for (an ASan build catches any read past a buffer).
TEST_F (JackTake, LongerBlocksAfterABufferSizeChangeWhileMutedAndDuringATake)
{
    ASSERT_TRUE (runFor (4800));
    ASSERT_TRUE (setJackBufferSize (1024));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return device->getCurrentBufferSizeSamples() == 1024; }));
    ASSERT_TRUE (runFor ((juce::int64) sampleRate / 2));
    ASSERT_TRUE (setJackBufferSize (256));

    setMuted (false);
    const auto timing = recordTake ([&] {
        ASSERT_TRUE (setJackBufferSize (1024));
        ASSERT_TRUE (runFor (4 * 1024));
    });
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 1024);
    expectCompleteTake (1, timing, 1024);
}

// While a take runs in real time, its headers follow it: a crash then loses seconds, not the take.
TEST_F (JackTake, HeadersFollowARunningTake)
{
    setMuted (false);
    ASSERT_EQ (holder->recorder.startRecording (folder()), "");

    for (auto dry : { true, false })
    {
        SCOPED_TRACE (dry ? "DI" : "Amp");
        const auto file = recordingFiles::getTakeFile (folder(), 1, dry);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return readWav (file).length >= (juce::int64) (2 * sampleRate); }, 30000))
            << readWav (file).length << " samples after " << holder->processor->processedSampleCount.load();

        const auto take = readWav (file);
        EXPECT_GE (file.getSize(), 44 + take.length * take.channels * 3) << "no more audio claimed than the file holds";
        EXPECT_TRUE (holder->recorder.isTakeRunning());
    }

    holder->recorder.stopRecording (true, {});
}

// The server goes away during a take: the take ends, and the player learns that it was kept,
// how long it is and where; REC then shows that no device runs.
TEST_F (JackTake, AServerThatStopsKeepsTheTakeAndSaysWhere)
{
    juce::String reported;
    holder->recorder.onRecordingError = [&reported] (const juce::String& text) { reported = text; };
    setMuted (false);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (bool) holder->recorder.isDeviceRunning.getValue(); }));
    ASSERT_EQ (holder->recorder.startRecording (folder()), "");
    ASSERT_TRUE (runFor ((juce::int64) sampleRate));

    jack.stop();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reported.isNotEmpty(); }));
    EXPECT_FALSE ((bool) holder->recorder.isDeviceRunning.getValue());

    const auto dry = readWav (recordingFiles::getTakeFile (folder(), 1, true));
    const auto amp = readWav (recordingFiles::getTakeFile (folder(), 1, false));
    EXPECT_TRUE (dry.finished && amp.finished);
    const auto seconds = juce::String ((double) juce::jmin (dry.length, amp.length) / sampleRate, 1);
    EXPECT_EQ (reported, "Recording stopped because the active audio device became unavailable.\nThe take (" + seconds + " s) was kept in:\n" + folder().getFullPathName());
}
} // namespace
