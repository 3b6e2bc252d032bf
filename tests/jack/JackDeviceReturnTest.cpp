// The plug-in holder on a real JACK server that stops while the program plays and starts again
// (a crash, a restart with other settings): the program waits, says so, and comes back by
// itself to the same ports, with what the server now runs at.

#include "jack/JackHolder.h"
#include "support/JackServer.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"
#include "support/WavFiles.h"

#include "standalone/RecordingFiles.h"
#include "standalone/StandaloneBanner.h"
#include "standalone/StandaloneSettingsComponent.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
constexpr int serverBlockSize = 256;

/** The program's JACK connections, one text for readable failures. */
juce::String programConnections()
{
    return JackServer::connectionsOf ("GALDREN").joinIntoString (", ");
}

class JackDeviceReturn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (jack.isReady()) << "jackd (Debian's jackd2) must run its dummy driver here";

        holder = makeHolderOnJack (settings);
        ASSERT_FALSE (HasFailure());
        ASSERT_TRUE (soundRuns());

        holder->shouldMuteInput = false;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! holder->muteInput.load(); }));
        ASSERT_TRUE (pumpPostedMessages());

        connectionsBefore = programConnections();
        ASSERT_EQ (JackServer::connectionsOf ("GALDREN").size(), 3) << connectionsBefore;
    }

    /** The device has run the processor for a tenth of a second more. */
    bool soundRuns (int timeoutMs = 20000)
    {
        const auto target = holder->processor->processedSampleCount.load() + 4800;
        return pumpMessagesUntil ([&] { return holder->processor->processedSampleCount.load() >= target; }, timeoutMs);
    }

    juce::String awaitedDevice() const { return holder->deviceReconnector.missingDevice.toString(); }

    /** Stops the server and waits until the program waits for its device. */
    bool stopServer()
    {
        jack.stop();
        return pumpMessagesUntil ([&] { return awaitedDevice() == "system (JACK)"; });
    }

    /** Starts the server again; the milliseconds from when it shows its ports (a loaded machine
        starts it slowly) until the program plays on it, or -1 when it does not. */
    double startServerAndTimeTheReturn (int blockSize)
    {
        if (! jack.start (48000, blockSize))
            return -1;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        if (! pumpMessagesUntil ([&] { return awaitedDevice().isEmpty(); }) || ! soundRuns())
            return -1;

        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    juce::File folder() const { return home.getFolder().getChildFile ("Recordings"); }

    JackServer jack { 48000, serverBlockSize };
    TemporaryHome home;
    juce::PropertySet settings;
    std::unique_ptr<HuxStandalonePluginHolder> holder;
    juce::String connectionsBefore;
};

TEST_F (JackDeviceReturn, ServerStopsDuringATakeAndReturnsToTheSamePorts)
{
    StandaloneContent::Banner banner (holder->shouldMuteInput, holder->recorder.isRecording, holder->deviceReconnector.missingDevice);
    ASSERT_EQ (holder->recorder.startRecording (folder()), "");
    ASSERT_TRUE (soundRuns());

    ASSERT_TRUE (stopServer());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return banner.getDeviceNotice() == juce::String (juce::CharPointer_UTF8 ("Waiting for system (JACK) to return\xe2\x80\xa6")); }))
        << banner.getDeviceNotice();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! (bool) holder->recorder.isRecording.getValue(); }));
    for (auto dry : { true, false })
    {
        const auto take = readWav (recordingFiles::getTakeFile (folder(), 1, dry));
        EXPECT_TRUE (take.finished);
        EXPECT_EQ (take.channels, dry ? 1 : 2);
        EXPECT_GT (take.length, 4800);
    }
    EXPECT_EQ (holder->recorder.startRecording (folder()), "No active audio device is available.");
    EXPECT_TRUE (holder->deviceReconnector.isTimerRunning());

    const auto returnMs = startServerAndTimeTheReturn (serverBlockSize);
    ASSERT_GE (returnMs, 0.0) << "the program did not come back to the server";
    RecordProperty ("returnMs", juce::roundToInt (returnMs));
    EXPECT_LE (returnMs, 5000.0);

    EXPECT_EQ (programConnections(), connectionsBefore);
    EXPECT_FALSE (holder->muteInput.load());
    EXPECT_FALSE (holder->deviceReconnector.isTimerRunning());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return banner.getDeviceNotice().isEmpty(); }));
}

TEST_F (JackDeviceReturn, ServerReturnsWithAnotherBufferSizeThatTheSettingsShow)
{
    StandaloneSettingsComponent panel (*holder, holder->deviceManager, 2);
    auto& selector = panel.selector;
    ASSERT_EQ (selector.bufferSizeBox.getText(), "256 samples");

    ASSERT_TRUE (stopServer());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return selector.bufferSizeBox.getTextWhenNothingSelected() == "256 samples (not running)"; }));
    EXPECT_EQ (selector.sampleRateBox.getTextWhenNothingSelected(), "48000 Hz (not running)");
    EXPECT_EQ (selector.outputDeviceBox.getTextWhenNothingSelected(), "system (not running)");
    EXPECT_TRUE (selector.outputChannelsLabel.isVisible());
    EXPECT_TRUE (selector.inputChannelLabel.isVisible());

    ASSERT_GE (startServerAndTimeTheReturn (512), 0.0);
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 512);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return selector.bufferSizeBox.getText() == "512 samples"; })) << selector.bufferSizeBox.getText();
    EXPECT_EQ (selector.sampleRateBox.getText(), "48000 Hz");
    EXPECT_EQ (programConnections(), connectionsBefore);
}

// jack_bufsize changes the size under the running program without telling it: the open settings
// show the new size, and the program keeps its connections (a restart would drop those it did
// not make itself).
TEST_F (JackDeviceReturn, ServerResizedUnderTheOpenSettingsKeepsTheConnections)
{
    ChildProgram metronome ({ "jack_metro", "-b", "600", "-D", "20" });
    ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("metro:600_bpm"); }));
    ASSERT_EQ (runTool ({ "jack_connect", "metro:600_bpm", "GALDREN:in_1" }).exitCode, 0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return JackServer::connectionsOf ("GALDREN").size() == 4; }));
    const auto connections = programConnections();

    StandaloneSettingsComponent panel (*holder, holder->deviceManager, 2);
    ASSERT_EQ (runTool ({ "jack_bufsize", "1024" }).exitCode, 0);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return panel.selector.bufferSizeBox.getText() == "1024 samples"; })) << panel.selector.bufferSizeBox.getText();
    ASSERT_TRUE (soundRuns());
    EXPECT_EQ (programConnections(), connections);
}
} // namespace
