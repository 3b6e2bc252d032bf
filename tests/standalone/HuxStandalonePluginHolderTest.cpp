/*
 * Tests the standalone plug-in holder on a fake sound card. It must start muted with a standalone
 * processor, write its parameter, mute and device state into the settings and read them back,
 * ignore saved state it cannot parse, and end a running take when destroyed or saved for quitting.
 * Audio reaches the processor only when a test calls process on the fake device. muteInput follows
 * shouldMuteInput only after messages are pumped, so tests pump until the holder catches up.
 */
#include "standalone/HolderRig.h"

#include "standalone/RecordingFiles.h"
#include "standalone/StandaloneSettingsKeys.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
TEST (HuxStandalonePluginHolder, StartsMutedWithAStandaloneProcessorPlayingOnTheDevice)
{
    HolderRig rig;

    EXPECT_EQ (rig.holder->processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_TRUE ((bool) rig.holder->shouldMuteInput.getValue());
    EXPECT_TRUE (rig.holder->muteInput.load());
    EXPECT_EQ (rig.holder->player.getCurrentProcessor(), rig.holder->processor.get());
    EXPECT_EQ (rig.holder->processor->getTotalNumInputChannels(), 1);
    EXPECT_EQ (rig.holder->processor->getTotalNumOutputChannels(), 2);

    // The switch is set through the value; the holder's muteInput flag turns off only once the
    // message loop has run.
    rig.holder->shouldMuteInput = false;
    EXPECT_TRUE (pumpMessagesUntil ([&rig] { return ! rig.holder->muteInput.load(); }));
}

TEST (HuxStandalonePluginHolder, KeepsProcessorAndDeviceStateInTheSettings)
{
    juce::PropertySet saved;
    {
        HolderRig rig;
        rig.holder->processor->valueTreeState.getParameter (ParameterIds::outputGain)->setValueNotifyingHost (0.25f);
        rig.holder->shouldMuteInput = false;
        rig.holder->savePluginState();
        // The holder is gone before the settings are copied, so the copy holds whatever it left
        // there.
        rig.holder.reset();
        saved = rig.settings;
    }

    EXPECT_TRUE (saved.getXmlValue (settingsKeys::audioSetup)->hasTagName ("DEVICESETUP"));
    EXPECT_FALSE (saved.getBoolValue (settingsKeys::shouldMuteInput, true));

    // This rig supplies only a temporary HOME and its settings; its own holder is dropped, so the
    // new holder starts from the saved properties alone.
    HolderRig restored;
    restored.holder.reset();
    restored.settings.addAllPropertiesFrom (saved);
    restored.holder = std::make_unique<HuxStandalonePluginHolder> (&restored.settings, nullptr, [] (juce::AudioDeviceManager& manager) {
        manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Fake", std::vector<FakeSoundCard> { HolderRig::defaultCard() }));
    });

    EXPECT_FALSE ((bool) restored.holder->shouldMuteInput.getValue());
    EXPECT_NEAR (restored.holder->processor->valueTreeState.getParameter (ParameterIds::outputGain)->getValue(), 0.25f, 1.0e-6f);
}

TEST (HuxStandalonePluginHolder, PutsTheMuteSwitchAndTheDevicesInTheSettingsAsSoonAsTheyChange)
{
    HolderRig rig;
    // The device setup reaches the settings without any explicit save call.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.settings.getXmlValue (settingsKeys::audioSetup) != nullptr; })) << "a program killed now keeps its devices";

    rig.holder->shouldMuteInput = false;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! rig.settings.getBoolValue (settingsKeys::shouldMuteInput, true); }));
    rig.holder->shouldMuteInput = true;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.settings.getBoolValue (settingsKeys::shouldMuteInput, false); }));
}

TEST (HuxStandalonePluginHolder, IgnoresForeignSavedState)
{
    struct Case
    {
        const char* name;
        const char* filterState;
        const char* audioSetup;
    };

    // Three kinds of unusable saved state: filter text that is not base-64, an empty filter block
    // with an XML element of another name, and a base-64 block with setup text that is not XML.
    for (const auto& c : { Case { "not base-64", "@@@", "" },
                           Case { "empty block", "", "<OTHER/>" },
                           Case { "not a state", "SGVsbG8=", "not xml" } })
    {
        SCOPED_TRACE (c.name);
        juce::PropertySet settings;
        settings.setValue (settingsKeys::filterState, c.filterState);
        settings.setValue (settingsKeys::audioSetup, c.audioSetup);
        TemporaryHome home;

        HuxStandalonePluginHolder holder (&settings, nullptr, [] (juce::AudioDeviceManager& manager) {
            manager.addAudioDeviceType (std::make_unique<FakeAudioIODeviceType> ("Fake", std::vector<FakeSoundCard> { HolderRig::defaultCard() }));
        });

        // Even with the bad setup a device is opened, and the output gain keeps its default.
        EXPECT_NE (holder.deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (holder.processor->valueTreeState.getParameter (ParameterIds::outputGain)->getValue(),
                   holder.processor->valueTreeState.getParameter (ParameterIds::outputGain)->getDefaultValue());
    }
}

TEST (HuxStandalonePluginHolder, EndsATakeWithoutRestoringTheLimiterWhenDestroyed)
{
    HolderRig rig;
    rig.goLive();
    ASSERT_FALSE (rig.safeModeOn());
    // An empty string means startRecording reported no error.
    ASSERT_EQ (rig.startTake(), "");
    // One 256-sample block reaches the take, which is why the dry file must hold exactly 256
    // samples.
    rig.device().process (256);
    // Saved while the take runs, so the stored safeMode is the one the take forced on.
    rig.holder->savePluginState();

    // Destroying the holder alone must finish the take file.
    rig.holder.reset();

    const auto dry = readWav (recordingFiles::getTakeFile (rig.folder(), 1, true));
    EXPECT_TRUE (dry.finished);
    EXPECT_EQ (dry.length, 256);

    // The state saved during the take has the limiter that the take turned on.
    EXPECT_EQ (savedParameterValue (rig.settings.getValue (settingsKeys::filterState), ParameterIds::safeMode), 1.0);
}
} // namespace

namespace
{
// Quitting during a take must not keep the limiter that the take forced on.
TEST (HuxStandalonePluginHolder, SavingForQuitEndsATakeAndKeepsTheUsersLimiter)
{
    // Unlike plain destruction, saveStateForQuit must end the take before saving, so the stored
    // safeMode is the user's setting (off) and not the take's.
    HolderRig rig;
    rig.goLive();
    ASSERT_EQ (rig.startTake(), "");
    rig.device().process (512);

    rig.holder->saveStateForQuit();

    // The take is over, and its dry file holds the single 512-sample block.
    EXPECT_FALSE (rig.recorder().isTakeRunning());
    EXPECT_EQ (readWav (recordingFiles::getTakeFile (rig.folder(), 1, true)).length, 512);

    EXPECT_EQ (savedParameterValue (rig.settings.getValue (settingsKeys::filterState), ParameterIds::safeMode), 0.0);
}
} // namespace
