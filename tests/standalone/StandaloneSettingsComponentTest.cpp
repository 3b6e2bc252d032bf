#include "standalone/HolderRig.h"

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

TEST (StandaloneInputLevelMeter, ShowsTheCubeRootOfTheLevel)
{
    EXPECT_FLOAT_EQ (StandaloneInputLevelMeter::shapeLevel (0.125f), 0.5f);
    EXPECT_FLOAT_EQ (StandaloneInputLevelMeter::shapeLevel (1.0f), 1.0f);
    EXPECT_NEAR (StandaloneInputLevelMeter::shapeLevel (0.0f), 0.0215443f, 1.0e-6f);

    HolderRig rig;
    StandaloneInputLevelMeter meter (rig.holder->deviceManager);
    meter.timerCallback();
    EXPECT_EQ (meter.getShownLevel(), 0.0f); // not on screen
}
} // namespace
