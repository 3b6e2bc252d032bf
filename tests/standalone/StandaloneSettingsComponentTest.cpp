#include "standalone/HolderRig.h"
#include "support/ActiveWindow.h"
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"

#include "standalone/StandaloneSettingsComponent.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;

namespace
{
std::unique_ptr<StandaloneSettingsComponent> makePanel (HolderRig& rig)
{
    return std::make_unique<StandaloneSettingsComponent> (*rig.holder, rig.holder->deviceManager, 2);
}

TEST (StandaloneSettingsComponent, LaysOutHeaderSelectorAndFooter)
{
    HolderRig rig;
    auto panel = makePanel (rig);

    ASSERT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 644, 608));
    EXPECT_EQ (panel->headerLabel.getY(), 8);
    EXPECT_EQ (panel->titleLabel.getY(), 8);
    EXPECT_EQ (panel->selector.getBounds(), juce::Rectangle<int> (16, 48, 612, 496));
    EXPECT_EQ (panel->closeButton.getBounds(), juce::Rectangle<int> (518, 552, 110, 32));
    EXPECT_EQ (panel->muteToggle.getBounds(), juce::Rectangle<int> (16, 552, 110, 32));
    EXPECT_EQ (panel->resetButton.getBounds(), juce::Rectangle<int> (256, 552, 132, 32));

    panel->selector.setSize (612, 500);
    EXPECT_EQ (panel->getHeight(), 612);
}

TEST (StandaloneSettingsComponent, MuteToggleAndCloseFollowTheHolder)
{
    HolderRig rig;
    auto panel = makePanel (rig);
    int closed = 0;
    panel->onClose = [&closed] { ++closed; };

    EXPECT_EQ (panel->muteToggle.getButtonText(), "MUTED");
    panel->muteToggle.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return panel->muteToggle.getButtonText() == "LIVE"; }));
    EXPECT_FALSE ((bool) rig.holder->shouldMuteInput.getValue());

    panel->closeButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return closed == 1; }));
}

// While the program waits for a device that went away, the settings apply no device rules
// (they would open the spare card) and show the awaited set-up as not running, their rows kept;
// the device returns at another buffer size, and they show that.
TEST (StandaloneSettingsComponent, ShowTheAwaitedDeviceAsNotRunningAndThenItsReturn)
{
    HolderRig rig;
    ASSERT_TRUE (pumpPostedMessages());
    auto panel = makePanel (rig);
    auto& selector = panel->selector;
    auto& type = *findFakeDeviceType (rig.holder->deviceManager);
    auto spare = HolderRig::defaultCard();
    spare.name = "Spare Card";

    type.setSoundCards ({ spare });
    rig.device().stopByItself();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return selector.sampleRateBox.getTextWhenNothingSelected() == "48000 Hz (not running)"; }));
    EXPECT_EQ (selector.bufferSizeBox.getTextWhenNothingSelected(), "128 samples (not running)");
    EXPECT_EQ (selector.outputDeviceBox.getTextWhenNothingSelected(), "Fake Device (not running)");
    EXPECT_EQ (selector.outputDeviceBox.getSelectedId(), 0);
    EXPECT_TRUE (selector.outputChannelsLabel.isVisible());
    EXPECT_TRUE (selector.inputChannelLabel.isVisible());
    EXPECT_EQ (currentFakeDevice (rig.holder->deviceManager)->getName(), "Fake Device");

    auto returned = HolderRig::defaultCard();
    returned.fixedBufferSize = 256;
    type.setSoundCards ({ returned, spare });
    rig.holder->deviceReconnector.timerCallback();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return selector.bufferSizeBox.getText() == "256 samples"; }));
    EXPECT_EQ (selector.sampleRateBox.getText(), "48000 Hz");
    EXPECT_EQ (selector.outputDeviceBox.getText(), "Fake Device");
}

// A driver may change its buffer size without telling (JACK): the open settings show the new
// size at their next look, and the device is not restarted for it.
TEST (StandaloneSettingsComponent, ShowABufferSizeTheDriverChangedWithoutTelling)
{
    HolderRig rig;
    auto panel = makePanel (rig);
    ASSERT_EQ (panel->selector.bufferSizeBox.getText(), "128 samples");
    const auto opens = rig.device().getOpenCount();

    rig.device().resizeFromOutside (512);
    panel->selector.timerCallback();

    EXPECT_EQ (panel->selector.bufferSizeBox.getText(), "512 samples");
    EXPECT_EQ (rig.device().getOpenCount(), opens);
}

/** The dimmed layer in a window of its own, clicked through the window as a user does. */
struct HostRig
{
    HostRig()
    {
        host = makeSettingsHost (makePanel (rig), [this] { ++dismissed; });
        host->setBounds (0, 0, 992, 769);
        host->addToDesktop (0);
        host->setVisible (true);
    }

    ~HostRig() { host.reset(); }

    void press (juce::Point<int> at, juce::Point<int> releaseAt)
    {
        auto* peer = host->getPeer();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, releaseAt.toFloat(), juce::ModifierKeys(), 1.0f, 0.0f, time + 50);
    }

    HolderRig rig;
    std::unique_ptr<StandaloneSettingsHost> host;
    int dismissed = 0;
};

TEST (StandaloneSettingsHost, CentresThePanelAndDismissesOnClicksOutsideItOrEscape)
{
    struct Case
    {
        const char* name;
        juce::Point<int> press, release;
        int dismissals;
    };

    // The panel is 644 x 608 in the middle: (174, 80) to (818, 688).
    const Case cases[] = {
        { "click on the dimmed area", { 100, 30 }, { 100, 30 }, 1 },
        { "press outside, release over the panel", { 100, 30 }, { 400, 300 }, 0 },
        { "press on the panel, release outside", { 400, 100 }, { 100, 30 }, 0 },
        { "click on the panel's background", { 400, 100 }, { 400, 100 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostRig rig;
        ASSERT_EQ (rig.host->getPanel().getBounds(), juce::Rectangle<int> (174, 80, 644, 608));

        rig.press (c.press, c.release);
        EXPECT_EQ (rig.dismissed, c.dismissals);
    }

    HostRig rig;
    EXPECT_FALSE (rig.host->keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (rig.dismissed, 0);
    EXPECT_TRUE (rig.host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (rig.dismissed, 1);
}

/** The dimmed layer with the panel as the active window, clicked through the window. */
class FocusedSettingsPanel : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (showAsActiveWindow (*rig.host)); }

    void click (juce::Component& target)
    {
        const auto centre = target.getLocalBounds().getCentre();
        sendMouseThroughPeer (target, centre, juce::ModifierKeys::leftButtonModifier);
        sendMouseThroughPeer (target, centre, {});
        ASSERT_TRUE (pumpPostedMessages());
    }

    HostRig rig;
};

// Every refresh of the selector (a channel click, even on the input already on, a device change
// message, RESET AUDIO) keeps the layout the panel gave it: the right-hand controls stay 16 px
// inside its right edge and both channel frames keep their right edge.
TEST_F (FocusedSettingsPanel, RefreshesKeepTheSelectorsLayoutAndWholeFrames)
{
    auto& panel = rig.host->getPanel();
    auto& selector = panel.selector;

    const auto expectTheLayoutOfTheOpenedPanel = [&] {
        EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> (16, 48, 612, 496)) << selector.getBounds().toString();
        for (auto* control : std::initializer_list<juce::Component*> { &selector.driverBox, &selector.testButton, &selector.inputMeter })
            EXPECT_EQ (control->getRight(), 596) << control->getBounds().toString();

        // Each frame's right edge looks as its left edge does, halfway down the frame.
        const auto image = renderComponent (panel);
        for (const auto frameMiddle : { 48 + 136 + 72, 48 + 328 + 72 })
            EXPECT_TRUE (pixelNear (image, 16 + 595, frameMiddle, image.getPixelAt (16 + 160, frameMiddle), 2)) << frameMiddle;
    };

    struct Case
    {
        const char* name;
        std::function<void()> refresh;
    };
    const Case cases[] = {
        { "the input toggle already on", [&] { click (*selector.inputChannels.toggles[0]); } },
        { "an output toggle off", [&] { click (*selector.outputChannels.toggles[1]); } },
        { "the output toggle on again", [&] { click (*selector.outputChannels.toggles[1]); } },
        { "a device change message", [&] {
             rig.rig.holder->deviceManager.sendChangeMessage();
             ASSERT_TRUE (pumpPostedMessages());
         } },
        { "RESET AUDIO", [&] { click (panel.resetButton); } },
    };

    {
        SCOPED_TRACE ("opened");
        expectTheLayoutOfTheOpenedPanel();
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.refresh();
        expectTheLayoutOfTheOpenedPanel();
    }
}

TEST (StandaloneInputLevelMeter, ShowsTheCubeRootOfTheLevel)
{
    EXPECT_FLOAT_EQ (StandaloneInputLevelMeter::shapeLevel (0.125f), 0.5f);
    EXPECT_FLOAT_EQ (StandaloneInputLevelMeter::shapeLevel (1.0f), 1.0f);
    EXPECT_NEAR (StandaloneInputLevelMeter::shapeLevel (0.0f), 0.0215443f, 1.0e-6f);

    HolderRig rig;
    StandaloneInputLevelMeter meter (rig.holder->deviceManager);
    meter.refresh();
    EXPECT_EQ (meter.getShownLevel(), 0.0f); // not on screen
}

// The device manager keeps the level it measured last: once the device is gone the meter goes
// dark, however the device went.
TEST (StandaloneInputLevelMeter, GoesDarkWhenTheDeviceGoesAway)
{
    struct Case
    {
        const char* name;
        std::function<void (HolderRig&)> goAway;
    };

    const Case cases[] = {
        { "closed by the program", [] (HolderRig& rig) { rig.holder->deviceManager.closeAudioDevice(); } },
        { "stopped by itself", [] (HolderRig& rig) { rig.device().stopByItself(); } },
        { "no longer calling back", [] (HolderRig& rig) { rig.device().dieSilently(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HolderRig rig;
        StandaloneInputLevelMeter meter (rig.holder->deviceManager);
        meter.setBounds (40, 40, 110, 24);
        meter.addToDesktop (0);
        meter.setVisible (true);
        ASSERT_TRUE (pumpMessagesUntil ([&meter] { return meter.isShowing(); }));

        ASSERT_TRUE (rig.device().process (4800, 0.5f));
        meter.refresh();
        EXPECT_GT (meter.getShownLevel(), 0.1f);

        c.goAway (rig);
        meter.refresh();
        EXPECT_EQ (meter.getShownLevel(), 0.0f);
    }
}
} // namespace
