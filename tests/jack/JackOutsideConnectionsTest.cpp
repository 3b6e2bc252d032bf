// Other JACK clients connect to the program's ports and disconnect them: the channels the program
// processes and records, and the set-up it saves and reopens, stay those it chose.

#include "jack/JackHolder.h"
#include "support/ChildProgram.h"
#include "support/JackServer.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"
#include "support/WavFiles.h"

#include "standalone/RecordingFiles.h"
#include "standalone/StandaloneSettingsKeys.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
class JackOutsideConnections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (jack.isReady()) << "jackd (Debian's jackd2) must run its dummy driver here";

        holder = makeHolderOnJack (settings);
        ASSERT_FALSE (HasFailure());
        holder->shouldMuteInput = false;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! holder->muteInput.load(); }));

        connectionsBefore = JackServer::connectionsOf ("GALDREN");
        ASSERT_EQ (connectionsBefore.joinIntoString (", "), "GALDREN:in_1 > system:capture_1, GALDREN:out_1 > system:playback_1, GALDREN:out_2 > system:playback_2");
    }

    /** Waits until the server shows the program's connections so, then until the device has run
        another half second: time enough for the program to hear of them. */
    bool connectionsBecome (const juce::StringArray& connections)
    {
        if (! pumpMessagesUntil ([&] { return JackServer::connectionsOf ("GALDREN") == connections; }))
            return false;

        const auto target = holder->processor->processedSampleCount.load() + 24000;
        return pumpMessagesUntil ([&] { return holder->processor->processedSampleCount.load() >= target; }) && pumpPostedMessages();
    }

    juce::String setupChannels (bool input) const
    {
        const auto setup = holder->deviceManager.getAudioDeviceSetup();
        return (input ? setup.inputChannels : setup.outputChannels).toString (2);
    }

    juce::File folder() const { return home.getFolder().getChildFile ("Recordings"); }

    JackServer jack { 48000, 256 };
    TemporaryHome home;
    juce::PropertySet settings;
    std::unique_ptr<HuxStandalonePluginHolder> holder;
    juce::StringArray connectionsBefore;
};

TEST_F (JackOutsideConnections, ASecondSourceOnTheSecondInputLeavesOneInputAndAOneChannelDi)
{
    ChildProgram metronome ({ "jack_metro", "-b", "600", "-D", "20" });
    ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("metro:600_bpm"); }));
    ASSERT_EQ (runTool ({ "jack_connect", "metro:600_bpm", "GALDREN:in_2" }).exitCode, 0);

    auto connections = connectionsBefore;
    connections.add ("GALDREN:in_2 > metro:600_bpm");
    connections.sort (false);
    ASSERT_TRUE (connectionsBecome (connections)) << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");

    EXPECT_EQ (setupChannels (true), "1");
    EXPECT_EQ (holder->processor->getTotalNumInputChannels(), 1);
    EXPECT_EQ (holder->processor->getTotalNumOutputChannels(), 2);

    ASSERT_EQ (holder->recorder.startRecording (folder()), "");
    const auto target = holder->processor->processedSampleCount.load() + 4800;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return holder->processor->processedSampleCount.load() >= target; }));
    holder->recorder.stopRecording (true, {});

    const auto dry = readWav (recordingFiles::getTakeFile (folder(), 1, true));
    EXPECT_TRUE (dry.finished);
    EXPECT_EQ (dry.channels, 1);
    EXPECT_EQ (readWav (recordingFiles::getTakeFile (folder(), 1, false)).channels, 2);
}

// A change of the output channels reopens the device: the connections that other programs made
// to the input and from the outputs it keeps stay, and the guitar goes on sounding.
TEST_F (JackOutsideConnections, OtherProgramsConnectionsOutliveAnOutputChange)
{
    ChildProgram metronome ({ "jack_metro", "-b", "600", "-D", "20" });
    ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("metro:600_bpm"); }));
    ASSERT_EQ (runTool ({ "jack_connect", "metro:600_bpm", "GALDREN:in_1" }).exitCode, 0);
    ASSERT_EQ (runTool ({ "jack_connect", "GALDREN:out_2", "system:playback_1" }).exitCode, 0);

    auto connections = connectionsBefore;
    connections.addArray ({ "GALDREN:in_1 > metro:600_bpm", "GALDREN:out_2 > system:playback_1" });
    connections.sort (false);
    ASSERT_TRUE (connectionsBecome (connections)) << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");

    auto setup = holder->deviceManager.getAudioDeviceSetup();
    setup.outputChannels = 2; // the second output alone
    ASSERT_EQ (holder->deviceManager.setAudioDeviceSetup (setup, true), "");

    connections.removeString ("GALDREN:out_1 > system:playback_1");
    EXPECT_TRUE (connectionsBecome (connections)) << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");
    EXPECT_EQ (setupChannels (false), "10");
}

// An output switched off and on again gets back what it was connected to, other programs'
// connections too, as do the channels that stayed on.
TEST_F (JackOutsideConnections, AnOutputSwitchedOffAndOnAgainKeepsOtherProgramsConnections)
{
    ChildProgram client ({ "jack_rec", "-f", home.getFolder().getChildFile ("client.wav").getFullPathName(), "-d", "60", "GALDREN:out_1", "GALDREN:out_2" });
    ChildProgram metronome ({ "jack_metro", "-b", "600", "-D", "20" });
    ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("metro:600_bpm"); }));
    ASSERT_EQ (runTool ({ "jack_connect", "metro:600_bpm", "GALDREN:in_1" }).exitCode, 0);

    ASSERT_TRUE (pollUntil ([&] { return JackServer::connectionsOf ("GALDREN").size() == 6; }))
        << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");
    const auto connections = JackServer::connectionsOf ("GALDREN");
    ASSERT_TRUE (connections.joinIntoString (", ").contains ("GALDREN:out_2 > jackrec:input2")) << connections.joinIntoString (", ");

    const auto reopen = [this] (int inputs, int outputs) {
        auto setup = holder->deviceManager.getAudioDeviceSetup();
        setup.inputChannels = inputs;
        setup.outputChannels = outputs;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        return holder->deviceManager.setAudioDeviceSetup (setup, true);
    };

    ASSERT_EQ (reopen (1, 1), "");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! JackServer::connectionsOf ("GALDREN").joinIntoString (", ").contains ("out_2"); }))
        << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");
    // Reopened again while it is off, on the other input: neither forgets anything.
    ASSERT_EQ (reopen (2, 1), "");

    ASSERT_EQ (reopen (1, 3), "");
    EXPECT_TRUE (connectionsBecome (connections)) << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");
    EXPECT_EQ (setupChannels (false), "11");
}

// The program's outputs stay as chosen, and when the server restarts it reconnects them all.
TEST_F (JackOutsideConnections, AnOutputDisconnectedFromOutsideStaysInTheSavedSetUp)
{
    ASSERT_EQ (runTool ({ "jack_disconnect", "GALDREN:out_1", "system:playback_1" }).exitCode, 0);
    auto connections = connectionsBefore;
    connections.removeString ("GALDREN:out_1 > system:playback_1");
    ASSERT_TRUE (connectionsBecome (connections)) << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");

    EXPECT_EQ (setupChannels (false), "11");
    EXPECT_EQ (holder->processor->getTotalNumOutputChannels(), 2);

    jack.stop();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return holder->deviceReconnector.missingDevice.toString().isNotEmpty(); }));
    ASSERT_TRUE (jack.start (48000, 256));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return JackServer::connectionsOf ("GALDREN") == connectionsBefore; }))
        << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");

    holder.reset();
    const auto saved = settings.getXmlValue (settingsKeys::audioSetup);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("audioDeviceOutChans"), "11");
    EXPECT_EQ (saved->getStringAttribute ("audioDeviceInChans"), "1");
}
} // namespace
