// The output toggles of the program's settings on a real JACK server: an output switched off,
// in this session or before a restart, can always be switched on again, and RESET AUDIO brings
// both back.

#include "jack/JackHolder.h"
#include "support/JackServer.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include "standalone/HuxStandaloneWindow.h"
#include "standalone/StandaloneSettingsComponent.h"
#include "standalone/StandaloneSettingsKeys.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
// The lists are compared with == against JackServer::connectionsOf, so they hold every connection
// of GALDREN's ports, in the order that call gives them; with the first output off, only the out_1
// connection is missing.
const juce::StringArray bothOutputs { "GALDREN:in_1 > system:capture_1", "GALDREN:out_1 > system:playback_1", "GALDREN:out_2 > system:playback_2" };
const juce::StringArray secondOutputOnly { "GALDREN:in_1 > system:capture_1", "GALDREN:out_2 > system:playback_2" };

// The bool parameter is the restart flag passed to switchTheFirstOutputOff.
class JackSettingsOutputs : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (jack.isReady()) << "jackd (Debian's jackd2) must run its dummy driver here";
        openWindow();
        // An ASSERT inside openWindow only returns from openWindow; this check ends SetUp as well.
        ASSERT_FALSE (HasFailure());
    }

    void openWindow()
    {
        // Every window is built on the fixture's settings, so a window opened after a reset reads
        // what the previous one saved.
        window = std::make_unique<HuxStandaloneWindow> ("GALDREN", juce::Colours::black, makeHolderOnJack (settings));
        // Waits for at least two connections rather than three, because after a restart with the
        // first output off only two exist.
        ASSERT_TRUE (pumpMessagesUntil ([] { return JackServer::connectionsOf ("GALDREN").size() >= 2; }));
    }

    StandaloneSettingsComponent& openSettings()
    {
        auto& content = window->getContent();
        content.openAudioSettings();
        return content.getSettingsHost()->getPanel();
    }

    void closeSettings()
    {
        auto& content = window->getContent();
        content.getSettingsHost()->getPanel().closeButton.triggerClick();
        // Closing is complete only once the settings host is gone.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return content.getSettingsHost() == nullptr; }));
    }

    /** Clicks an output toggle as the user does; its click is posted. */
    void clickOutput (StandaloneSettingsComponent& panel, int index)
    {
        panel.selector.outputChannels.toggles[index]->triggerClick();
        // Without pumping, the posted click would not have reached the device setup before the
        // checks.
        ASSERT_TRUE (pumpPostedMessages());
    }

    bool connectionsBecome (const juce::StringArray& connections)
    {
        return pumpMessagesUntil ([&] { return JackServer::connectionsOf ("GALDREN") == connections; });
    }

    // Output channel mask in base 2, highest bit first: "10" is channel 1 on and channel 0 off,
    // and "11" is both on.
    juce::String outputs() const { return window->pluginHolder->deviceManager.getAudioDeviceSetup().outputChannels.toString (2); }

    /** Switches the first output off in the settings and closes them; with a restart, the
        program then quits and starts again on the saved settings. */
    void switchTheFirstOutputOff (bool restart)
    {
        clickOutput (openSettings(), 0);
        ASSERT_EQ (outputs(), "10");
        ASSERT_TRUE (connectionsBecome (secondOutputOnly)) << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");
        closeSettings();

        if (restart)
        {
            // Destroying the window writes its audio setup into settings, which the next line
            // reads back.
            window.reset();
            ASSERT_EQ (settings.getXmlValue (settingsKeys::audioSetup)->getStringAttribute ("audioDeviceOutChans"), "10");
            openWindow();
            ASSERT_EQ (outputs(), "10");
        }
    }

    // Members are destroyed in reverse order, so the window goes before the home and the server it
    // runs on.
    JackServer jack { 48000, 256 };
    TemporaryHome home;
    juce::PropertySet settings;
    std::unique_ptr<HuxStandaloneWindow> window;
};

TEST_P (JackSettingsOutputs, AnOutputSwitchedOffCanBeSwitchedOnAgain)
{
    switchTheFirstOutputOff (GetParam());
    ASSERT_FALSE (HasFailure());

    auto& panel = openSettings();
    // The reopened panel has to show the saved off state before the click turns the output on
    // again.
    ASSERT_FALSE (panel.selector.outputChannels.toggles[0]->getToggleState());
    clickOutput (panel, 0);

    EXPECT_TRUE (panel.selector.outputChannels.toggles[0]->getToggleState());
    EXPECT_TRUE (panel.selector.outputChannels.toggles[1]->getToggleState());
    EXPECT_EQ (outputs(), "11");
    EXPECT_TRUE (connectionsBecome (bothOutputs)) << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");
}

TEST_P (JackSettingsOutputs, ResetAudioSwitchesBothOutputsOn)
{
    switchTheFirstOutputOff (GetParam());
    ASSERT_FALSE (HasFailure());

    auto& panel = openSettings();
    // The reset click is posted like the toggle clicks, so the posted messages are run before the
    // checks.
    panel.resetButton.triggerClick();
    ASSERT_TRUE (pumpPostedMessages());

    EXPECT_EQ (outputs(), "11");
    EXPECT_TRUE (panel.selector.outputChannels.toggles[0]->getToggleState());
    EXPECT_TRUE (connectionsBecome (bothOutputs)) << JackServer::connectionsOf ("GALDREN").joinIntoString (", ");
}

INSTANTIATE_TEST_SUITE_P (When,
                          JackSettingsOutputs,
                          ::testing::Bool(),
                          [] (const auto& info) { return std::string (info.param ? "AfterARestart" : "InTheSameSession"); });
} // namespace
