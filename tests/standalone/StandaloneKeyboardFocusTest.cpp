#include "standalone/HolderRig.h"
#include "support/ActiveWindow.h"
#include "support/SyntheticMouse.h"

#include "editor/GaldrenAudioProcessorEditor.h"
#include "editor/InfoCard.h"
#include "editor/views/CabSelector.h"
#include "editor/views/CabView.h"
#include "presets/HuxOK.h"
#include "standalone/HoverAnimator.h"
#include "standalone/HuxStandaloneWindow.h"
#include "standalone/StandaloneBanner.h"
#include "standalone/StandaloneSettingsComponent.h"
#include "standalone/StandaloneSettingsKeys.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
/** The program's window, the active one on the display, with a recordings folder set, used
    through its window as a user does: clicks and keys go through the window. */
class FocusedStandaloneWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.folder().createDirectory();
        rig.settings.setValue (settingsKeys::recordingsFolderPath, rig.folder().getFullPathName());
        window = std::make_unique<HuxStandaloneWindow> ("GALDREN", juce::Colours::black, std::move (rig.holder));
        window->setTopLeftPosition (20, 20);
        ASSERT_TRUE (showAsActiveWindow (*window));
        ASSERT_TRUE (pumpMessagesUntil ([this] { return window->hasKeyboardFocus (true); }));
    }

    void TearDown() override
    {
        if (window != nullptr && window->pluginHolder->recorder.isTakeRunning())
            window->pluginHolder->recorder.stopRecording (true, {});
        window.reset();
    }

    StandaloneContent& content() { return window->getContent(); }
    StandaloneContent::Banner& banner() { return content().getBanner(); }
    GaldrenAudioProcessorEditor& editor() { return *dynamic_cast<GaldrenAudioProcessorEditor*> (content().getEditor()); }
    CabSelector& cab (int number) { return editor().getCabView().getCabSelector (number); }

    void click (juce::Component& target, juce::Point<int> point)
    {
        sendMouseThroughPeer (target, point, juce::ModifierKeys::leftButtonModifier);
        sendMouseThroughPeer (target, point, {});
    }

    void click (juce::Component& target) { click (target, target.getLocalBounds().getCentre()); }

    void press (const juce::KeyPress& key) { window->getPeer()->handleKeyPress (key); }

    /** Presses the key of the tab after the current one; whether that tab then shows. */
    bool tabKeyReachesTheEditor()
    {
        const auto wanted = (editor().getActiveTab() + 1) % 4;
        const auto key = juce::String ("pacs")[wanted];
        press (juce::KeyPress (key, {}, key));
        return editor().getActiveTab() == wanted;
    }

    void openSettings()
    {
        click (banner().settingsButton);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return content().getSettingsHost() != nullptr; }));
    }

    void waitForSettingsToClose()
    {
        ASSERT_TRUE (pumpMessagesUntil ([this] { return content().getSettingsHost() == nullptr; }));
    }

    /** Opens cab 1's menu with a click on its box and returns the menu's box. */
    juce::CallOutBox* openCabMenu()
    {
        editor().setActiveTab (2);
        auto& box = cab (1).getComboBox();
        click (box);
        juce::CallOutBox* menu = nullptr;
        pumpMessagesUntil ([&menu] {
            menu = dynamic_cast<juce::CallOutBox*> (juce::Component::getCurrentlyModalComponent());
            return menu != nullptr && menu->isShowing();
        });
        return menu;
    }

    void waitForCabMenuToClose()
    {
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! cab (1).menuOpen && juce::Component::getCurrentlyModalComponent() == nullptr; }));
    }

    HolderRig rig;
    std::unique_ptr<HuxStandaloneWindow> window;
};

// Whatever the user did with the banner, the settings or a menu, the next key reaches the
// editor: a tab key shows its tab.
TEST_F (FocusedStandaloneWindow, KeysReachTheEditorAfterTheBannerTheSettingsAndTheCabMenu)
{
    struct Case
    {
        const char* name;
        std::function<void()> use;
    };

    EXPECT_TRUE (tabKeyReachesTheEditor()) << "at the start";

    const Case cases[] = {
        { "MUTED to LIVE", [&] {
             click (banner().muteButton);
             ASSERT_TRUE (pumpMessagesUntil ([&] { return banner().muteButton.getButtonText() == "LIVE"; }));
         } },
        { "REC", [&] {
             click (banner().recordButton);
             ASSERT_TRUE (pumpMessagesUntil ([&] { return banner().recordButton.getButtonText() == "STOP"; }));
         } },
        { "STOP", [&] {
             click (banner().recordButton);
             ASSERT_TRUE (pumpMessagesUntil ([&] { return banner().recordButton.getButtonText() == "REC"; }));
         } },
        { "LIVE to MUTED", [&] {
             click (banner().muteButton);
             ASSERT_TRUE (pumpMessagesUntil ([&] { return banner().muteButton.getButtonText() == "MUTED"; }));
         } },
        { "SETTINGS closed with CLOSE", [&] {
             ASSERT_NO_FATAL_FAILURE (openSettings());
             click (content().getSettingsHost()->getPanel().closeButton);
             waitForSettingsToClose();
         } },
        { "SETTINGS closed with Escape", [&] {
             ASSERT_NO_FATAL_FAILURE (openSettings());
             press (juce::KeyPress (juce::KeyPress::escapeKey));
             waitForSettingsToClose();
         } },
        { "SETTINGS closed with a click beside the panel", [&] {
             ASSERT_NO_FATAL_FAILURE (openSettings());
             click (*content().getSettingsHost(), { 10, 10 });
             waitForSettingsToClose();
         } },
        { "SETTINGS with the window focused again, closed with Escape", [&] {
             ASSERT_NO_FATAL_FAILURE (openSettings());
             window->grabKeyboardFocus();
             press (juce::KeyPress (juce::KeyPress::escapeKey));
             waitForSettingsToClose();
         } },
        { "SETTINGS after a channel toggle, closed with CLOSE", [&] {
             ASSERT_NO_FATAL_FAILURE (openSettings());
             auto& panel = content().getSettingsHost()->getPanel();
             click (*panel.selector.outputChannels.toggles[0]);
             click (panel.closeButton);
             waitForSettingsToClose();
         } },
        { "cab menu closed with Escape", [&] {
             ASSERT_NE (openCabMenu(), nullptr);
             // The box ignores dismissals in its first 200 ms: press again until it goes.
             ASSERT_TRUE (pumpMessagesUntil ([&] {
                 if (! cab (1).menuOpen)
                     return true;
                 press (juce::KeyPress (juce::KeyPress::escapeKey));
                 return false;
             }));
             waitForCabMenuToClose();
         } },
        { "cab menu closed with a pick", [&] {
             auto* menu = openCabMenu();
             ASSERT_NE (menu, nullptr);
             click (*menu, { 60, 4 + 5 * 28 + 14 });
             waitForCabMenuToClose();
             EXPECT_EQ (cab (1).getSelectedIndex(), 3);
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.use();
        EXPECT_TRUE (tabKeyReachesTheEditor());
        EXPECT_TRUE (tabKeyReachesTheEditor());
    }

    // The tuner key too, after the last banner click.
    click (banner().muteButton);
    press (juce::KeyPress ('t', {}, 't'));
    EXPECT_TRUE (editor().isTunerOpen());
}

// The info card behind the logo leaves the keys to the editor while it is open, and Escape closes
// it; so do a click on the logo and a click beside the card. Afterwards the keys reach the editor.
TEST_F (FocusedStandaloneWindow, TheInfoCardClosesWithEscapeAndLeavesTheKeysToTheEditor)
{
    struct Case
    {
        const char* name;
        std::function<void()> close;
    };

    const Case cases[] = {
        { "Escape", [&] { press (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "a click on the logo", [&] { click (editor().getLogoButton()); } },
        { "a click beside the card", [&] { click (editor(), { 40, 600 }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        click (editor().getLogoButton());
        ASSERT_TRUE (pumpMessagesUntil ([this] { return editor().getInfoCard() != nullptr && editor().getInfoCard()->isShowing(); }));

        EXPECT_TRUE (tabKeyReachesTheEditor()) << "while the card is open";
        ASSERT_NE (editor().getInfoCard(), nullptr);

        c.close();
        EXPECT_TRUE (pumpMessagesUntil ([this] { return editor().getInfoCard() == nullptr; }));
        EXPECT_TRUE (tabKeyReachesTheEditor());
    }
}

// A modal dialog over the window keeps the keys, even when the window is handed the focus
// meanwhile; once the dialog is gone the keys reach the editor again.
TEST_F (FocusedStandaloneWindow, TheRecordingsFolderChooserKeepsTheKeysWhileItIsOpen)
{
    window->chooseRecordingsFolder ({}, false);
    juce::Component* chooser = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&chooser] {
        chooser = juce::Component::getCurrentlyModalComponent();
        return chooser != nullptr && chooser->isShowing() && chooser->hasKeyboardFocus (true);
    }));

    window->focusGained (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (chooser->hasKeyboardFocus (true));

    // The question lies inside the window: once it is gone the keys go back to the editor.
    chooser->exitModalState (0);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return juce::Component::getCurrentlyModalComponent() == nullptr && editor().hasKeyboardFocus (true); }));
    EXPECT_TRUE (tabKeyReachesTheEditor());
}

// While the input is muted, or without a device, REC looks unavailable, yet a click explains why
// nothing starts. The recording error is the program's own dialog over the window: it keeps the
// keys, also when the window is handed the focus meanwhile; Return answers it, and then the keys
// reach the editor.
struct UnavailableRecCase
{
    const char* name;
    bool muted, withDevice;
    const char* message;
};

void PrintTo (const UnavailableRecCase& c, std::ostream* out)
{
    *out << c.name;
}

class FocusedStandaloneWindowRec : public FocusedStandaloneWindow,
                                   public ::testing::WithParamInterface<UnavailableRecCase>
{
};

TEST_P (FocusedStandaloneWindowRec, AClickOnAnUnavailableRecExplainsWhyAndKeepsTheKeysUntilAnswered)
{
    const auto& c = GetParam();
    if (! c.muted)
        click (banner().muteButton);
    if (! c.withDevice)
        window->pluginHolder->deviceManager.closeAudioDevice();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return (bool) banner().recordButton.getProperties()[standaloneProperties::unavailable]; }));

    click (banner().recordButton);
    huxDSP::presets::HuxDialogBase* notice = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        notice = window->messageBox.getDialog();
        return notice != nullptr && notice->isShowing() && notice->hasKeyboardFocus (true);
    }));

    EXPECT_EQ (dynamic_cast<huxDSP::presets::HuxOK&> (*notice).getMessage(), c.message);
    EXPECT_FALSE (window->pluginHolder->recorder.isTakeRunning());

    const auto tab = editor().getActiveTab();
    window->focusGained (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (notice->hasKeyboardFocus (true));
    EXPECT_FALSE (tabKeyReachesTheEditor());
    EXPECT_EQ (editor().getActiveTab(), tab);

    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return window->messageBox.getDialog() == nullptr; }));
    EXPECT_TRUE (tabKeyReachesTheEditor());
}

INSTANTIATE_TEST_SUITE_P (Rec,
                          FocusedStandaloneWindowRec,
                          ::testing::Values (UnavailableRecCase { "muted", true, true, "Input is muted. Switch to LIVE before recording." },
                                             UnavailableRecCase { "noDevice", false, false, "No active audio device is available." }),
                          [] (const ::testing::TestParamInfo<UnavailableRecCase>& info) { return std::string (info.param.name); });
} // namespace
