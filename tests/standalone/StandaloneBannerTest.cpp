/*
 * Checks the standalone banner's layout, its button texts and message line, where its clicks go,
 * and its timed fades and blinks. A rig owns the four juce::Value objects the banner is built on
 * and a fake UI clock. Each test changes a value and pumps messages until the banner has caught
 * up. It then advances fake time while calling the banner's step, so animation states are sampled
 * at exact milliseconds. Pixel checks render the banner to an image to see what is really drawn.
 */
#include "support/ImageRendering.h"
#include "support/MessagePump.h"
#include "support/PixelChecks.h"

#include "standalone/ButtonLookAndFeel.h"
#include "standalone/StandaloneBanner.h"
#include "standalone/HoverAnimator.h"
#include "standalone/StandalonePalette.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

using namespace juce::galdren_standalone;
using Banner = StandaloneContent::Banner;

namespace
{
// Members are built in declaration order, so the fake clock exists before the banner and the
// banner is destroyed before the values it was handed.
struct BannerRig
{
    // By default the input is muted and a device is running. An empty missing-device string means
    // no notice, as the missing-device test shows.
    explicit BannerRig (bool muted = true)
        : mute (muted), recording (false), missingDevice (juce::String()), deviceRunning (true), banner (mute, recording, missingDevice, deviceRunning)
    {
        // The width of 992 is the widest layout case checked below.
        banner.setSize (992, Banner::height);
    }

    // The banner follows its values asynchronously. Reading its buttons right after the assignment
    // would show the old state, so the call pumps messages until both toggles match their values.
    void set (juce::Value& value, bool on)
    {
        value = on;
        pumpMessagesUntil ([&] { return banner.recordButton.getToggleState() == (bool) recording.getValue()
                                        && banner.muteButton.getToggleState() == (bool) mute.getValue(); });
    }

    /** Runs the banner's timer at fake times from now until `ms` later, in 16 ms steps. */
    void runFor (int ms)
    {
        // Time advances in whole 16 ms ticks and ends with a shorter tick, so the clock lands
        // exactly on the requested span. For example, runFor (75) advances 16, 16, 16, 16 and 11
        // ms, calling step after each.
        for (int t = 0; t < ms; t += 16)
        {
            clock.advanceMs (juce::jmin (16, ms - t));
            banner.step();
        }
    }

    double dangerAlpha() const { return (double) banner.recordButton.getProperties()[standaloneProperties::dangerAlpha]; }

    UiClock::ScopedFake clock;
    juce::Value mute, recording, missingDevice, deviceRunning;
    Banner banner;
};

TEST (StandaloneBanner, LaysOutItsButtonsAndMessage)
{
    struct Case
    {
        int width, height;
        int buttonY, settingsX, recordX, labelX, labelWidth;
    };

    // The button row holds mute at x 16, then settings 16 px from the right edge, then record 8 px
    // left of settings. The label fills the gap from 136 up to 8 px before record. At 400 wide
    // that is 272, 152 and a width of 152 - 8 - 136 = 8. At 380 the gap would be -12, so the width
    // stops at 0. At 992 it is 600.
    for (const auto& c : { Case { 400, 49, 8, 272, 152, 136, 8 },
                           Case { 380, 49, 8, 252, 132, 136, 0 },
                           Case { 400, 100, 33, 272, 152, 136, 8 },
                           Case { 992, 49, 8, 864, 744, 136, 600 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        BannerRig rig;
        rig.banner.setSize (c.width, c.height);

        EXPECT_EQ (rig.banner.muteButton.getBounds(), juce::Rectangle<int> (16, c.buttonY, 112, 32));
        EXPECT_EQ (rig.banner.settingsButton.getBounds(), juce::Rectangle<int> (c.settingsX, c.buttonY, 112, 32));
        EXPECT_EQ (rig.banner.recordButton.getBounds(), juce::Rectangle<int> (c.recordX, c.buttonY, 112, 32));
        EXPECT_EQ (rig.banner.messageLabel.getBounds(), juce::Rectangle<int> (c.labelX, c.buttonY, c.labelWidth, 32));
    }
}

TEST (StandaloneBanner, ShowsTheMuteAndRecordStates)
{
    BannerRig rig;
    EXPECT_EQ (rig.banner.muteButton.getButtonText(), "MUTED");
    // While muted, REC is marked unavailable but stays enabled, so a click still reaches it.
    EXPECT_TRUE ((bool) rig.banner.recordButton.getProperties()[standaloneProperties::unavailable]);
    EXPECT_TRUE (rig.banner.recordButton.isEnabled()) << "a click explains why nothing starts";
    EXPECT_EQ (rig.banner.messageLabel.getText(), "Check your audio settings before unmuting.");
    EXPECT_TRUE (rig.banner.messageLabel.isVisible());

    // Unmuting clears the unavailable mark and hides the warning line.
    rig.set (rig.mute, false);
    EXPECT_EQ (rig.banner.muteButton.getButtonText(), "LIVE");
    EXPECT_FALSE ((bool) rig.banner.recordButton.getProperties()[standaloneProperties::unavailable]);
    EXPECT_FALSE (rig.banner.messageLabel.isVisible());

    // A running take disables the settings button until recording stops.
    rig.set (rig.recording, true);
    EXPECT_EQ (rig.banner.recordButton.getButtonText(), "STOP");
    EXPECT_FALSE (rig.banner.settingsButton.isEnabled());

    rig.set (rig.recording, false);
    EXPECT_EQ (rig.banner.recordButton.getButtonText(), "REC");
    EXPECT_TRUE (rig.banner.settingsButton.isEnabled());
}

TEST (StandaloneBanner, ClicksGoToTheCallbacksOrFlipTheMuteValue)
{
    // Without a parent the banner has no click actions yet, so a mute click flips the mute value
    // itself.
    BannerRig rig (false);
    rig.banner.muteButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return (bool) rig.mute.getValue(); }));

    juce::Component parent;
    parent.addAndMakeVisible (rig.banner); // installs the click actions
    int settings = 0, records = 0;
    bool wanted = false;
    rig.banner.onSettings = [&] { ++settings; };
    rig.banner.onRecord = [&] { ++records; };
    // The callback gets the requested state. Mute is true here, so a click asks for false and
    // wanted becomes true.
    rig.banner.onMuteChanged = [&] (bool muted) { wanted = ! muted; };

    rig.banner.settingsButton.triggerClick();
    rig.banner.muteButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return settings == 1 && wanted; }));
    // With the callbacks installed the banner only asks, and the mute value stays unchanged.
    EXPECT_TRUE ((bool) rig.mute.getValue()); // the callback decides
    parent.removeChildComponent (&rig.banner);
}

// The REC button's danger colours fade over 150 ms whenever it is enabled or disabled; at start,
// muted, from 1 to 0.
TEST (StandaloneBanner, DangerColoursOfRecFadeWithItsEnabledState)
{
    BannerRig rig;
    // At start the fade runs from 1 to 0 over 150 ms, so halfway through, at 75 ms, it reads 0.5.
    // The next 80 ms pass the end and leave exactly 0.
    rig.runFor (75);
    EXPECT_NEAR (rig.dangerAlpha(), 0.5, 0.01);
    rig.runFor (80);
    EXPECT_EQ (rig.dangerAlpha(), 0.0);

    rig.set (rig.mute, false);
    rig.runFor (150);
    EXPECT_EQ (rig.dangerAlpha(), 1.0);

    rig.set (rig.mute, true);
    // The fade back runs at 1/150 per ms, so 30 ms takes it from 1 to 1 - 30/150 = 0.8.
    rig.runFor (30);
    EXPECT_NEAR (rig.dangerAlpha(), 0.8, 0.01);
}

// Without a running device REC is drawn as unavailable, like a disabled button, yet a click still
// reaches it (the recorder then explains why nothing starts); its danger colours fade out.
TEST (StandaloneBanner, RecLooksUnavailableWhileNoDeviceRunsYetAClickStillExplains)
{
    BannerRig rig (false);
    juce::Component parent;
    parent.addAndMakeVisible (rig.banner); // installs the click actions
    int records = 0;
    rig.banner.onRecord = [&] { ++records; };
    // The run covers the start-up fade, so REC shows its full danger colours before the checks.
    rig.runFor (200);

    const auto& rec = rig.banner.recordButton;
    const auto drawnFill = [&] {
        // Samples 4 px inside REC's left edge at its middle row, drawn over the banner's own
        // background.
        return renderComponent (rig.banner, StandalonePalette::bannerBackground).getPixelAt (rec.getX() + 4, rec.getBounds().getCentreY());
    };
    const auto available = drawnFill();
    EXPECT_TRUE (pixelNear (renderComponent (rig.banner), rec.getX() + 4, rec.getBounds().getCentreY(), StandalonePalette::danger, 8));

    // The banner learns of the device change from posted messages, so they are pumped before time
    // runs.
    rig.deviceRunning = false;
    ASSERT_TRUE (pumpPostedMessages());
    rig.runFor (150);
    EXPECT_EQ (rig.dangerAlpha(), 0.0);
    // 115 of 255 is the same dimmed alpha, 0x73, that the disabled case in the look-and-feel test
    // expects.
    EXPECT_EQ (ButtonLookAndFeel::getButtonFill (rec, false, false).getAlpha(), 115);
    EXPECT_NE (drawnFill(), available);
    EXPECT_TRUE (rec.isEnabled());

    rig.banner.recordButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return records == 1; }));

    rig.deviceRunning = true;
    ASSERT_TRUE (pumpPostedMessages());
    rig.runFor (150);
    EXPECT_EQ (rig.dangerAlpha(), 1.0);
    // A click makes the button flash, so the fill is polled until it matches the available colour
    // again.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return drawnFill() == available; })) << "once the click's flash is over";
    parent.removeChildComponent (&rig.banner);
}

// 150 ms in, 1500 ms held, 150 ms out (each step ends on the timer's next tick).
TEST (StandaloneBanner, SavedMessageReplacesTheWarningFor1800Ms)
{
    BannerRig rig;
    // Start-up fade finished, nothing else runs. Step times below are measured from start.
    rig.runFor (200); // the start-up fade ends; nothing else runs
    const auto start = rig.clock.getMs();

    // The take number given here appears in the message as "Rec 3".
    rig.banner.showRecordingSaved (3);
    struct Step
    {
        int atMs;
        float alpha;
        const char* text;
    };

    // The fade in lasts 0 to 150 ms, the hold runs to 1650 and the fade out ends at 1800. The
    // checks come at 75 (half in), 160 (fully in), 1600 (held) and 1850 (the warning back).
    for (const auto& step : { Step { 75, 0.5f, "Rec 3 DI + Amp saved successfully." },
                              Step { 160, 1.0f, "Rec 3 DI + Amp saved successfully." },
                              Step { 1600, 1.0f, "Rec 3 DI + Amp saved successfully." },
                              Step { 1850, 1.0f, "Check your audio settings before unmuting." } })
    {
        // Only the time left since the previous step is run. Each runFor lands exactly, so after
        // 75 ms the next call runs 85.
        rig.runFor (UiClock::elapsedMs (rig.clock.getMs(), start + (juce::uint32) step.atMs));
        SCOPED_TRACE (step.atMs);
        EXPECT_EQ (rig.banner.messageLabel.getText(), step.text);
        // Ticks fall on a 16 ms grid, so the tolerance allows for a fade sampled between ticks.
        EXPECT_NEAR (rig.banner.messageLabel.getAlpha(), step.alpha, 0.12f);
    }

    EXPECT_TRUE (rig.banner.messageLabel.isVisible());
    rig.runFor (50);
    // The banner reports no animation left only after another 50 ms.
    EXPECT_FALSE (rig.banner.isAnimating());
}

TEST (StandaloneBanner, RecordIndicatorBlinksEveryHalfSecondDuringATake)
{
    BannerRig rig (false);
    // Unmuted, so REC is available. The run lets the start-up fade settle.
    rig.runFor (200);

    // The indicator is drawn in white over the red button: a 12 px ring at x + 22, a 9 px dot inside.
    const auto isWhite = [] (juce::Colour c) { return juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) > 150; };
    // The dot's centre lies 6 px right of the ring's left edge, inside the 9 px dot.
    const auto dotLit = [&] {
        const auto& button = rig.banner.recordButton;
        return isWhite (renderComponent (rig.banner).getPixelAt (button.getX() + 28, button.getBounds().getCentreY()));
    };
    const auto ringDrawn = [&] {
        const auto& button = rig.banner.recordButton;
        // The sampling square is 2 px wider than the 12 px ring, so antialiased edges still count.
        const juce::Rectangle<int> ring (button.getX() + 21, button.getBounds().getCentreY() - 7, 14, 14);
        return countPixels (renderComponent (rig.banner), ring, isWhite) > 0;
    };

    EXPECT_FALSE (ringDrawn());
    rig.set (rig.recording, true);
    EXPECT_TRUE (rig.banner.isAnimating());
    EXPECT_TRUE (ringDrawn());
    EXPECT_TRUE (dotLit());

    std::vector<bool> dots;
    // The ticks fall at 16, 500, 516, 1000 and 1016 ms. The dot turns off at 16 and on at 516. At
    // 500 only 484 ms have passed since it last turned, so nothing changes. It turns off again at
    // 1016.
    for (int step : { 16, 484, 16, 484, 16 })
    {
        rig.runFor (step);
        dots.push_back (dotLit());
    }
    // The first tick finds the last blink long past; then the dot turns every 500 ms.
    EXPECT_EQ (dots, (std::vector<bool> { false, false, true, true, false }));

    rig.set (rig.recording, false);
    // Stopping the take removes the ring at once. One tick later the animation ends.
    EXPECT_FALSE (ringDrawn());
    rig.runFor (16);
    EXPECT_FALSE (rig.banner.isAnimating());
}

// While the device is missing, the message line holds a red "NO AUDIO DEVICE" badge and the
// device awaited, over the muted warning and a saved take's message alike; then they return.
TEST (StandaloneBanner, NoticeOfAMissingDeviceHoldsTheMessageLine)
{
    BannerRig rig;
    rig.runFor (200);
    const auto badgeShown = [&] {
        const auto& line = rig.banner.messageLabel.getBounds();
        // The badge starts at the message line's left edge, so its danger colour shows 4 px in.
        return pixelNear (renderComponent (rig.banner), line.getX() + 4, line.getCentreY(), StandalonePalette::danger, 20);
    };
    EXPECT_EQ (rig.banner.getDeviceNotice(), "");
    EXPECT_FALSE (badgeShown());

    // A non-empty name means the device is missing. The banner picks it up from posted messages.
    rig.missingDevice = "system (JACK)";
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_EQ (rig.banner.getDeviceNotice(), juce::String (juce::CharPointer_UTF8 ("Waiting for system (JACK) to return\xe2\x80\xa6")));
    EXPECT_FALSE (rig.banner.messageLabel.isVisible());
    EXPECT_TRUE (badgeShown());

    const auto& line = rig.banner.messageLabel.getBounds();
    const auto isText = [] (juce::Colour c) { return c.getBrightness() > 0.5f; };
    // More than 100 bright pixels past the first 180 px of the line show the device name drawn
    // beside the badge.
    EXPECT_GT (countPixels (renderComponent (rig.banner), line.withTrimmedLeft (180), isText), 100) << "the device's name beside the badge";

    rig.banner.showRecordingSaved (2);
    // The saved message arrives while the notice holds the line, so the label stays hidden.
    rig.runFor (300);
    EXPECT_FALSE (rig.banner.messageLabel.isVisible());

    rig.missingDevice = juce::String();
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_EQ (rig.banner.getDeviceNotice(), "");
    EXPECT_TRUE (rig.banner.messageLabel.isVisible());
    // After 300 ms the saved message is still within its 1800 ms window, so it returns rather than
    // the warning.
    EXPECT_EQ (rig.banner.messageLabel.getText(), "Rec 2 DI + Amp saved successfully.");
    EXPECT_FALSE (badgeShown());
}
} // namespace
