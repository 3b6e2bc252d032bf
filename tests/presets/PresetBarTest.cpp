/*
 * Tests the preset bar that a Controller builds over a FakePresetProvider: the split of its four
 * buttons into width units, what clicks on the arrows and the display do, how button text is
 * fitted and centred, the button fill, the hover fade while a popup is open, and the timing of the
 * flash overlay. BarFixture gives each test a host 20 px wider and taller than the bar, with the
 * bar at (10, 10). Effects that arrive through the message loop are awaited with pumpMessagesUntil
 * before they are checked.
 */
#include "presets/PresetBar.h"
#include "presets/PresetFlashOverlay.h"
#include "presets/PresetHoverFader.h"
#include "presets/PresetPopup.h"
#include "support/ImageRendering.h"
#include "support/FakePresetProvider.h"
#include "support/MessagePump.h"
#include "support/PixelChecks.h"
#include "ui/lookandfeel/Fonts.h"

#include <gtest/gtest.h>

using huxDSP::presets::Controller;

namespace
{
/** A host with the controller's bar laid out at the given width, 40 high. */
struct BarFixture
{
    explicit BarFixture (int barWidth = 448)
    {
        host.setSize (barWidth + 20, 60);
        bar.setBounds (10, 10, barWidth, 40);
    }

    juce::Component host;
    FakePresetProvider store;
    // Members are built in declaration order, so the host and the store exist before the
    // controller is given them.
    Controller controller{ store, host, Controller::Style{} };
    // This reference depends on the controller, so it must stay declared after it.
    Controller::Bar& bar = controller.getBar();
};

// Both widths give a 10 px unit: 2 units for save, 22 for the display, 2 for each arrow, which
// makes 28 units or 280 px. The 300 px bar leaves its last 20 px empty.
TEST (PresetBar, SplitsItsWidthIntoTwentyEightUnits)
{
    for (const auto width : { 280, 300 })
    {
        SCOPED_TRACE (width);
        BarFixture fixture (width);
        auto& bar = fixture.bar;

        EXPECT_EQ (bar.saveButton.getBounds(), juce::Rectangle<int> (0, 0, 20, 40));
        EXPECT_EQ (bar.displayButton.getBounds(), juce::Rectangle<int> (20, 0, 220, 40));
        EXPECT_EQ (bar.prevButton.getBounds(), juce::Rectangle<int> (240, 0, 20, 40));
        EXPECT_EQ (bar.nextButton.getBounds(), juce::Rectangle<int> (260, 0, 20, 40));

        if (width > 280)
        {
            // What is left over at the right shows the bar's own fill.
            const auto image = renderComponent (bar);
            // x = 290 falls inside the 20 px beyond the last button.
            EXPECT_TRUE (pixelNear (image, 290, 20, juce::Colour (0xff383838)));
        }
    }
}

TEST (PresetBar, ArrowsStepThroughThePresetsAndTheDisplayOpensTheList)
{
    BarFixture fixture;
    fixture.store.addPresets ({ "Factory/Default", "Factory/Clean" });
    fixture.controller.reloadList();
    auto& bar = fixture.bar;

    bar.nextButton.triggerClick();
    // Waiting for each load before the next click keeps the two recorded loads in click order.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.store.calls.size() == 1; }));
    bar.prevButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.store.calls.size() == 2; }));
    EXPECT_EQ (fixture.store.calls, juce::StringArray ({ "load Factory/Clean", "load Factory/Default" }));

    bar.displayButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fixture.controller.getPopupBox() != nullptr; }));
    juce::Component::SafePointer<juce::CallOutBox> box (fixture.controller.getPopupBox());
    fixture.controller.closePresetPopup();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return box == nullptr; }));
    // The display button must not take the keyboard focus when clicked.
    EXPECT_FALSE (bar.displayButton.getWantsKeyboardFocus());
}

TEST (PresetBar, LongNamesAreCutToTheLongestPrefixThatFitsWithAnEllipsis)
{
    const auto font = getMontserratMediumFont (21.0f);
    const float width = 220.0f;

    const juce::String shortName ("Clean 2");
    EXPECT_EQ (huxDSP::presets::fitTextWithEllipsis (font, shortName, width), shortName);

    const juce::String longName ("A very long preset name that cannot possibly fit");
    const auto shown = huxDSP::presets::fitTextWithEllipsis (font, longName, width);
    ASSERT_TRUE (shown.endsWith ("..."));
    const auto prefix = shown.dropLastCharacters (3);
    EXPECT_TRUE (longName.startsWith (prefix));
    EXPECT_LE (font.getStringWidthFloat (shown), width);
    // One more character plus the ellipsis no longer fits, which proves the prefix is the longest
    // one that does.
    EXPECT_GT (font.getStringWidthFloat (longName.substring (0, prefix.length() + 1) + "..."), width) << "the prefix is the longest that fits";

    // When not even one character fits, the ellipsis alone is returned.
    EXPECT_EQ (huxDSP::presets::fitTextWithEllipsis (font, "Wide", 1.0f), "...");
}

/** Top and bottom rows of the pixels brighter than the backdrop. */
juce::Range<int> inkRows (const juce::Image& image)
{
    // Both stay -1 when no pixel is bright enough, so an empty image yields the range (-1, 0),
    // which the caller's ASSERT_GE catches.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    // bottom + 1 makes the range half-open, so start plus end over 2 is the middle of the ink.
    return { top, bottom + 1 };
}

TEST (PresetBar, FittedTextCentresItsInkNotItsFontBox)
{
    // The strings differ in ink height (a lone "+", descenders, capitals only, dots on the
    // baseline), so one font-box offset cannot centre them all.
    for (const auto* text : { "+", "Default", "gypsy jazz", "ACDC", "..." })
    {
        SCOPED_TRACE (text);
        const juce::Rectangle<float> area (0.0f, 0.0f, 220.0f, 40.0f);
        const auto image = renderPainting (220, 40, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::white);
            g.setFont (getMontserratMediumFont (21.0f));
            huxDSP::presets::drawFittedButtonText (g, text, area); });

        const auto ink = inkRows (image);
        ASSERT_GE (ink.getStart(), 0) << "something was drawn";
        // The ink's midpoint must be within 1 px of 20, the middle of the 40 px area.
        EXPECT_NEAR ((ink.getStart() + ink.getEnd()) * 0.5, 20.0, 1.0);
    }
}

TEST (PresetBar, ButtonFillFollowsPressAndStyle)
{
    struct Case
    {
        const char* label;
        bool styled, down;
        juce::Colour expected;
    };
    const Case cases[] = {
        { "at rest", true, false, juce::Colour (0xff383838) },
        { "pressed, without a fade", true, true, juce::Colour (0xff545454) },
        { "before a style is applied", false, false, juce::Colours::black },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Controller::Bar::PresetButton button ("+", { 12.0f, 0.0f, 12.0f, 0.0f });
        button.setSize (40, 40);
        const Controller::Style style;
        if (c.styled)
            button.setStyle (&style);

        const auto image = renderPainting (40, 40, [&] (juce::Graphics& g) { button.paintButton (g, false, c.down); });
        EXPECT_TRUE (pixelNear (image, 36, 4, c.expected, 1));
        // With a style the top-left pixel stays black because the corner is rounded. The unstyled
        // case expects black anyway, so this check holds for it as well.
        EXPECT_TRUE (pixelNear (image, 0, 0, c.styled ? juce::Colours::black : c.expected, 1)) << "the left corners are rounded";
    }
}

TEST (PresetBar, ButtonsFadeToTheHoverColourWhileAPresetPopupIsOpen)
{
    BarFixture fixture;
    auto& bar = fixture.bar;
    const auto buttons = { static_cast<juce::Component*> (&bar.saveButton), static_cast<juce::Component*> (&bar.displayButton), static_cast<juce::Component*> (&bar.prevButton), static_cast<juce::Component*> (&bar.nextButton) };
    const auto allAt = [&] (float alpha) {
        renderComponent (bar); // painting hands the popup flag to the faders
        for (auto* button : buttons)
            if (huxDSP::presets::getHoverAlpha (*button, false) != alpha)
                return false;
        return true;
    };

    {
        // The popup lives only inside this block: constructing it sets presetPopupOpen, and
        // leaving the block clears the flag again, as checked after it.
        Controller::Popup popup (fixture.controller, {}, {}, {}, {}, {}, {}, {});
        EXPECT_TRUE (huxDSP::presets::presetPopupOpen.load());
        EXPECT_TRUE (pumpMessagesUntil ([&] { return allAt (1.0f); }));

        const auto image = renderComponent (bar);
        // At (100, 20), inside the display button, the fill is now the hover colour 0x4c4c4c
        // instead of the resting 0x383838.
        EXPECT_TRUE (pixelNear (image, 100, 20, juce::Colour (0xff4c4c4c), 1));
    }

    EXPECT_FALSE (huxDSP::presets::presetPopupOpen.load());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return allAt (0.0f); }));
}

TEST (PresetBar, FlashPeaksOnTheThirdTickAndEndsOnTheTwentyFirst)
{
    BarFixture fixture;
    auto& overlay = fixture.controller.getFlashOverlay();
    // 0.4 is compared after an 8-bit round trip: 0.4 * 255 = 102, so the peak is 102 / 255, the
    // alpha the overlay is expected to report.
    const auto peak = (float) juce::roundToInt (0.4f * 255.0f) / 255.0f;

    for (int restart = 0; restart < 2; ++restart)
    {
        SCOPED_TRACE (restart == 0 ? "first flash" : "restarted flash");
        // On the second pass this restarts a flash that is still fading in, and the overlay must
        // begin again from alpha 0.
        fixture.controller.showFlash();
        EXPECT_EQ (overlay.getParentComponent(), &fixture.bar);
        EXPECT_EQ (overlay.getBounds(), fixture.bar.displayButton.getBounds());
        EXPECT_TRUE (overlay.isVisible());
        EXPECT_EQ (overlay.getAlpha(), 0.0f) << "a flash starts transparent";

        std::vector<float> alphas;
        // The cap of 100 ticks ends the loop even if the overlay never hides.
        while (overlay.isVisible() && alphas.size() < 100)
        {
            overlay.timerCallback();
            alphas.push_back (overlay.getAlpha());
            if (restart == 0 && alphas.size() == 2)
                break; // restart during the fade-in
        }

        if (restart == 0)
        {
            EXPECT_GT (alphas.back(), 0.0f);
            continue;
        }

        // A full flash takes 21 ticks: rising to the peak at index 2, falling after it, and ending
        // at 0 with its timer stopped.
        ASSERT_EQ (alphas.size(), 21u);
        EXPECT_FLOAT_EQ (alphas[2], peak);
        EXPECT_LT (alphas[1], peak);
        EXPECT_LT (alphas[3], peak);
        EXPECT_EQ (alphas.back(), 0.0f);
        EXPECT_FALSE (overlay.isTimerRunning());
    }
}
} // namespace
