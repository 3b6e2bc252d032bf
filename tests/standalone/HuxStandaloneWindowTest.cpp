/*
 * Tests the standalone window. It covers where the window restores its position across displays,
 * and how its content stacks a 49-pixel banner above a 992 by 720 editor and keeps both centred in
 * any window size. It also covers the audio settings panel over the content, the recordings-folder
 * question and first-run chooser, and the notices for recording errors. WindowRig moves a
 * HolderRig's holder into a window and swaps the folder chooser for a stub that records where it
 * starts and keeps the answer callback, so a test can answer at once.
 */
#include "standalone/HolderRig.h"

#include "presets/HuxConfirm.h"
#include "presets/HuxOK.h"
#include "standalone/HuxStandaloneWindow.h"
#include "standalone/RecordingFiles.h"
#include "standalone/StandaloneBanner.h"
#include "standalone/StandaloneSettingsComponent.h"
#include "standalone/StandaloneSettingsKeys.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
/** Whether the program's own notice (a card with "OK" over the window's content) shows that
    title and message. */
bool showsAlert (const HuxStandaloneWindow& window, const juce::String& title, const juce::String& message)
{
    // Only a HuxOK counts, so a confirm dialog gives false. A notice that is not inside the
    // content fails as well.
    const auto* notice = dynamic_cast<huxDSP::presets::HuxOK*> (window.messageBox.getDialog());
    return notice != nullptr && notice->isVisible() && notice->getTitleText() == title && notice->getMessage() == message
           && window.getContent().isParentOf (notice);
}

TEST (RestoreWindowPosition, KeepsTheWindowOnItsDisplayOrCentresIt)
{
    struct Case
    {
        const char* name;
        int x, y, width;
        juce::Rectangle<int> expected;
    };

    // The second display sits to the right of the first, from x 1920 to 3200. Its second rectangle
    // starts 24 pixels lower. The first display's second rectangle ends at y 1040.
    const juce::Array<ScreenArea> displays { ScreenArea { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 } },
                                             ScreenArea { { 1920, 0, 1280, 1024 }, { 1920, 24, 1280, 1000 } } };
    // Traced from the displays: x 3000 is pulled in to 3200 - 992 = 2208; x 1500 lies 420 pixels
    // on the first display and 572 on the second, so it moves fully onto the second at 1920; y 900
    // ends at 1040, giving 271. An x or y of -100 centres on the main display, while -400, -30 is
    // clamped to 0, 0. A window wider than its display keeps x 0.
    const Case cases[] = {
        { "inside", 100, 50, 992, { 100, 50, 992, 769 } },
        { "past the right edge", 3000, 50, 992, { 3200 - 992, 50, 992, 769 } },
        { "right edge of the main display", 1000, 50, 992, { 1920 - 992, 50, 992, 769 } },
        { "mostly on the second display", 1500, 50, 992, { 1920, 50, 992, 769 } },
        { "negative", -400, -30, 992, { 0, 0, 992, 769 } },
        { "below the bottom", 100, 900, 992, { 100, 1040 - 769, 992, 769 } },
        { "x unset", -100, 50, 992, { 960 - 496, 520 - 384, 992, 769 } },
        { "y unset", 100, -100, 992, { 960 - 496, 520 - 384, 992, 769 } },
        { "wider than the display", 200, 50, 2500, { 0, 50, 2500, 769 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::PropertySet settings;
        settings.setValue (settingsKeys::windowX, c.x);
        settings.setValue (settingsKeys::windowY, c.y);
        EXPECT_EQ (restoreWindowPosition (&settings, c.width, 769, displays), c.expected);
    }

    // Without settings the window centres on the first display: 464 = 960 - 496 and 136 = 520 -
    // 384. With no displays it goes to the origin.
    EXPECT_EQ (restoreWindowPosition (nullptr, 992, 769, displays), juce::Rectangle<int> (464, 136, 992, 769));
    EXPECT_EQ (restoreWindowPosition (nullptr, 992, 769, {}), juce::Rectangle<int> (0, 0, 992, 769));
}

struct WindowRig
{
    WindowRig()
    {
        // The holder moves out of the HolderRig, so rig.holder is empty from here on; holder()
        // reaches it through the window.
        window = std::make_unique<HuxStandaloneWindow> ("GALDREN", juce::Colours::black, std::move (rig.holder));
        // The stub records the start folder and keeps the answer, so nothing shows until the test
        // calls answerChooser.
        window->launchFolderChooser = [this] (const juce::File& start, std::function<void (const juce::File&)> answer) {
            chooserStart = start;
            answerChooser = std::move (answer);
        };
    }

    HuxStandalonePluginHolder& holder() { return *window->pluginHolder; }
    StandaloneContent& content() { return window->getContent(); }

    // Declared before window, so the settings and temporary HOME outlive the window and its
    // holder, which are destroyed first.
    HolderRig rig;
    std::unique_ptr<HuxStandaloneWindow> window;
    juce::File chooserStart;
    std::function<void (const juce::File&)> answerChooser;
};

TEST (HuxStandaloneWindow, ShowsTheBannerAboveTheEditor)
{
    WindowRig rig;
    auto& content = rig.content();

    EXPECT_EQ (content.getWidth(), 992);
    // The banner's 49 pixels on top of the editor's 720.
    EXPECT_EQ (content.getHeight(), 720 + 49);
    EXPECT_EQ (content.getBanner().getBounds(), juce::Rectangle<int> (0, 0, 992, 49));
    EXPECT_EQ (content.getEditor()->getBounds(), juce::Rectangle<int> (0, 49, 992, 720));
    EXPECT_EQ (rig.holder().processor->getActiveEditor(), content.getEditor());

    // The window follows an editor that resizes itself.
    content.getEditor()->setSize (800, 600);
    // 600 + 49 = 649; the banner keeps the window's width.
    EXPECT_EQ (content.getHeight(), 649);
    EXPECT_EQ (content.getEditor()->getPosition(), juce::Point<int> (0, 49));
}

// A tiling window manager (or xdotool) may give the window any size: the banner and the editor
// keep theirs, whole and centred, and never stretch around their controls.
TEST (HuxStandaloneWindow, AWindowForcedToAnotherSizeKeepsItsContentWholeAndCentred)
{
    struct Case
    {
        const char* name;
        int width, height;
        juce::Point<int> topLeft;
    };

    // The content is centred in the window. In 1400 by 1000, x = (1400 - 992) / 2 = 204 and y =
    // (1000 - 769) / 2 = 115 after rounding down. In 1300 by 769, x = 154 and y = 0. A smaller
    // window pins it at 0, 0.
    const Case cases[] = {
        { "larger", 1400, 1000, { 204, 115 } },
        { "wider", 1300, 769, { 154, 0 } },
        { "smaller", 700, 500, { 0, 0 } },
        { "its own size again", 992, 769, { 0, 0 } },
    };

    WindowRig rig;
    auto& content = rig.content();
    auto& window = *rig.window;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // As the window manager does it: the window takes the size it is given, past its constrainer.
        window.setSize (c.width + window.getWidth() - content.getWidth(), c.height + window.getHeight() - content.getHeight());
        ASSERT_EQ (content.getWidth(), c.width);
        ASSERT_EQ (content.getHeight(), c.height);
        EXPECT_EQ (content.getBanner().getBounds(), juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, 992, 49));
        EXPECT_EQ (content.getEditor()->getBounds(), juce::Rectangle<int> (c.topLeft.x, c.topLeft.y + 49, 992, 720));

        content.openAudioSettings();
        // The settings host covers the banner and editor together at their own size, not the whole
        // window.
        EXPECT_EQ (content.getSettingsHost()->getBounds(), juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, 992, 769));
        content.closeAudioSettings();
    }
}

// The folder question lies inside the main window: as a window of its own it left its picture
// over the editor when it closed, until the pointer moved.
TEST (HuxStandaloneWindow, AsksForTheRecordingsFolderInsideItsWindow)
{
    HolderRig holderRig;
    HuxStandaloneWindow window ("GALDREN", juce::Colours::black, std::move (holderRig.holder));
    window.addToDesktop();
    window.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.isShowing(); }));

    // Comparing the peer count before and after shows the question opened no native window of its
    // own.
    const auto windows = juce::ComponentPeer::getNumPeers();
    auto answered = false;
    window.chooseRecordingsFolder ([&] (bool) { answered = true; }, true);

    auto* question = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (question, nullptr);
    EXPECT_TRUE (window.isParentOf (question));
    EXPECT_EQ (juce::ComponentPeer::getNumPeers(), windows);
    // The question's bounds, converted to window coordinates, must lie within the content.
    EXPECT_TRUE (window.getContent().getBounds().contains (window.getLocalArea (question, question->getLocalBounds())));

    // Dismisses the modal question with result 0, as a cancel.
    question->exitModalState (0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    EXPECT_FALSE (answered) << "a first-run question cancelled sets no folder";
}

TEST (HuxStandaloneWindow, OpensTheSettingsOnceOverTheWholeContent)
{
    WindowRig rig;
    auto& content = rig.content();

    content.openAudioSettings();
    auto* host = content.getSettingsHost();
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (host->getBounds(), content.getLocalBounds());

    content.openAudioSettings();
    // Opening again reuses the same host rather than stacking a second one.
    EXPECT_EQ (content.getSettingsHost(), host);

    // Muting in the panel shows at once in the banner.
    host->getPanel().muteToggle.triggerClick();
    // The panel's toggle flips the mute: the banner's button turns to LIVE and recording becomes
    // available.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return content.getBanner().muteButton.getButtonText() == "LIVE"; }));
    EXPECT_TRUE (content.getBanner().recordButton.isEnabled());

    host->getPanel().closeButton.triggerClick();
    // The host goes away only after messages are pumped.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return content.getSettingsHost() == nullptr; }));
}

TEST (HuxStandaloneWindow, FirstRunChooserMakesTheDefaultFolderAndRemembersTheAnswer)
{
    struct Case
    {
        const char* name;
        bool firstRun;
        bool choose;
        std::vector<bool> expectedCallbacks;
    };

    // A cancelled first-run chooser calls nothing, while a cancelled REC request reports false;
    // every case records that the question was asked.
    for (const auto& c : { Case { "first run, cancelled", true, false, {} },
                           Case { "first run, chosen", true, true, { true } },
                           Case { "REC, cancelled", false, false, { false } },
                           Case { "REC, chosen", false, true, { true } } })
    {
        SCOPED_TRACE (c.name);
        WindowRig rig;
        std::vector<bool> callbacks;
        rig.window->chooseRecordingsFolder ([&callbacks] (bool chosen) { callbacks.push_back (chosen); }, c.firstRun);

        // The default folder under the temporary HOME must already exist when the chooser opens
        // there.
        const auto defaultFolder = rig.rig.home.getFolder().getChildFile ("Documents/GALDREN/Recordings");
        EXPECT_EQ (rig.chooserStart, defaultFolder);
        EXPECT_TRUE (defaultFolder.isDirectory());

        const auto chosen = rig.rig.home.getFolder().getChildFile ("Takes/New");
        // An empty File is treated as a cancel, so no path is stored and the folder stays invalid.
        rig.answerChooser (c.choose ? chosen : juce::File());

        EXPECT_EQ (callbacks, c.expectedCallbacks);
        EXPECT_TRUE (rig.rig.settings.getBoolValue (settingsKeys::recordingsFolderPrompted));
        EXPECT_EQ (rig.rig.settings.getValue (settingsKeys::recordingsFolderPath), c.choose ? chosen.getFullPathName() : juce::String());
        EXPECT_EQ (rig.window->hasValidRecordingsFolder(), c.choose);
    }
}

TEST (HuxStandaloneWindow, RecordingErrorsAndSavedTakesReachTheUser)
{
    WindowRig rig;
    rig.window->startRecordingFromUi (true); // muted: refused
    EXPECT_TRUE (showsAlert (*rig.window, "Recording error", "Input is muted. Switch to LIVE before recording."));

    rig.window->showWarningMessage ("Recording error", "newer");
    EXPECT_TRUE (showsAlert (*rig.window, "Recording error", "newer"));
    // Showing a newer notice removes the older one, leaving the content with three children.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.content().getNumChildComponents() == 3; })) << "the older notice is gone";

    // Setting the path directly skips the folder question.
    rig.rig.settings.setValue (settingsKeys::recordingsFolderPath, rig.rig.folder().getFullPathName());
    rig.holder().shouldMuteInput = false;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! rig.holder().muteInput.load(); }));
    rig.window->startRecordingFromUi (true);
    ASSERT_TRUE (rig.holder().recorder.isTakeRunning());
    // Stopping the take is what makes the banner report it saved.
    rig.holder().recorder.stopRecording (true, {});

    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.content().getBanner().messageLabel.getText() == "Rec 1 DI + Amp saved successfully."; }));
}

// A recordings folder that cannot be written: the player learns why and is offered the folder
// question again; a folder chosen there records.
TEST (HuxStandaloneWindow, AnUnwritableFolderOffersTheFolderQuestionAgain)
{
    WindowRig rig;
    rig.holder().shouldMuteInput = false;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! rig.holder().muteInput.load(); }));
    // A plain file named "plain" makes "plain/Recordings" impossible to create.
    rig.rig.home.getFolder().getChildFile ("plain").replaceWithText ("x");
    rig.rig.settings.setValue (settingsKeys::recordingsFolderPath, rig.rig.home.getFolder().getChildFile ("plain/Recordings").getFullPathName());

    rig.window->startRecordingFromUi (true);
    auto* question = dynamic_cast<huxDSP::presets::HuxConfirm*> (rig.window->messageBox.getDialog());
    ASSERT_NE (question, nullptr);
    EXPECT_TRUE (rig.content().isParentOf (question));
    EXPECT_EQ (question->getTitleText(), "Recording error");
    EXPECT_EQ (question->getMessage(), "Couldn't create the recordings folder.\nA file has the folder's name.\n\nChoose another recordings folder?");
    EXPECT_FALSE (rig.holder().recorder.isTakeRunning());

    // Return confirms the question, which opens the stubbed chooser; answering with a writable
    // folder starts the take at once.
    question->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_NE (rig.answerChooser, nullptr);
    rig.answerChooser (rig.rig.folder());

    EXPECT_TRUE (rig.holder().recorder.isTakeRunning());
    EXPECT_EQ (rig.window->getRecordingsFolder(), rig.rig.folder());
    rig.holder().recorder.stopRecording (true, {});
}

} // namespace
