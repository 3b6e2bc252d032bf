/*
 * Checks how the cab selector's look-and-feel paints its combo box and arrow buttons into
 * off-screen images, and how it hooks those parts into the shared hover fades. The fixture owns a
 * processor, a CabSelector and the look-and-feel built from that selector. drawBox and drawArrow
 * call the look-and-feel's drawing methods directly at fixed sizes, so no window is needed. Pixel
 * colours at corners and centres then show which fill and which corner rounding were used. The
 * first paint registers a part with the fades and sets a marker property; a part that already
 * carries the marker follows the selector's open-menu flag instead.
 */
#include "editor/views/cab/CabSelectorLookAndFeel.h"
#include "processor/GaldrenAudioProcessor.h"
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "support/TemporaryHome.h"
#include "ui/lookandfeel/ComponentProperties.h"
#include "ui/lookandfeel/HoverFades.h"

#include <gtest/gtest.h>

namespace
{
// The fills that painted pixels are compared with: resting, hovered and pressed. Black is what a
// rounded corner leaves unpainted in these images.
const juce::Colour restFill (0xff383838), hoverFill (0xff4c4c4c), pressedFill (0xff545454), black = juce::Colours::black;

class CabSelectorLookAndFeelTest : public ::testing::Test
{
protected:
    juce::Image drawBox (juce::ComboBox& box)
    {
        // Passes a button-up state and an empty arrow area, so the box is painted from its own
        // size alone.
        return renderPainting (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) { lnf.drawComboBox (g, box.getWidth(), box.getHeight(), false, 0, 0, 0, 0, box); });
    }

    juce::Image drawArrow (juce::TextButton& button, bool down = false)
    {
        // The red colour passed in matches none of the expected fills, so the tests show that the
        // look-and-feel chooses its own fill. The down flag selects the pressed look.
        return renderPainting (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, juce::Colours::red, false, down); });
    }

    TemporaryHome home;
    GaldrenAudioProcessor processor;
    // Held in a unique_ptr so that a test can destroy the selector while the look-and-feel built
    // from it lives on.
    std::unique_ptr<CabSelector> selector = std::make_unique<CabSelector> (processor, "cab1Index", "CAB 1");
    // Declared after selector because members are initialised in declaration order, so the
    // look-and-feel is built from a live selector.
    CabSelector::CabSelectorLookAndFeel lnf{ "CAB 1", *selector };
};

TEST_F (CabSelectorLookAndFeelTest, FirstPaintJoinsTheHoverFadesOnce)
{
    juce::ComboBox box;
    box.setSize (200, 40);
    juce::TextButton arrow ("<");
    arrow.setSize (40, 40);

    // Both kinds of part go through the same checks; the ternary picks the matching draw call.
    for (juce::Component* part : std::initializer_list<juce::Component*>{ &box, &arrow })
    {
        ASSERT_FALSE (part->getProperties().contains (ComponentProperties::hoverFaderInstalled));
        part == &box ? drawBox (box) : drawArrow (arrow);
        EXPECT_TRUE ((bool) part->getProperties()[ComponentProperties::hoverFaderInstalled]);
        // With true as the fallback, a registered part at rest reads 0, whereas an unregistered
        // one would read 1.
        EXPECT_EQ (getHoverAmount (*part, true), 0.0f) << "registered, at rest";
    }

    // A part already marked is left alone.
    juce::ComboBox marked;
    marked.setSize (200, 40);
    marked.getProperties().set (ComponentProperties::hoverFaderInstalled, true);
    drawBox (marked);
    // The marker alone kept this box out of the fades, so it still reads the fallback of 1.
    EXPECT_EQ (getHoverAmount (marked, true), 1.0f) << "still unregistered";
}

TEST_F (CabSelectorLookAndFeelTest, ForcedHoverLightsTheBoxAfterTheFadeSteps)
{
    juce::ComboBox box;
    box.setSize (200, 40);
    box.addItem ("Brit 4x12", 1);
    box.setSelectedId (1, juce::dontSendNotification);

    // The first paint registers the box. At rest the corner pixel at (2, 2) already has the rest
    // fill, which shows the corners are square.
    auto image = drawBox (box);
    EXPECT_TRUE (pixelNear (image, 2, 2, restFill)) << "square corners";

    // Nine steps of 1/60 s, 150 ms in all, bring the forced hover fully up, so the next paint uses
    // the hover fill right out to the far corner.
    setHoverForced (box, true);
    for (int step = 0; step < 9; ++step)
        stepHoverFades (1.0f / 60.0f);
    image = drawBox (box);
    EXPECT_TRUE (pixelNear (image, 2, 2, hoverFill));
    EXPECT_TRUE (pixelNear (image, 199, 39, hoverFill));

    // More than 20 near-white pixels in the middle band show that the selected item's name was
    // drawn.
    const auto whiteText = countPixels (image, { 10, 10, 180, 20 }, [] (juce::Colour p) { return p.getBrightness() > 0.95f; });
    EXPECT_GT (whiteText, 20) << "the selected item's text";
    // No pixel in the top 8 rows is brighter than half, so the text stays inside the box's inset.
    EXPECT_EQ (countPixels (image, { 0, 0, 200, 8 }, [] (juce::Colour p) { return p.getBrightness() > 0.5f; }), 0) << "text inside the 10-pixel inset";
}

TEST_F (CabSelectorLookAndFeelTest, ArrowsRoundOnlyTheirOuterCorners)
{
    struct Case
    {
        const char* text;
        bool leftRound, rightRound;
    };
    // '<' rounds only its left corners, '>' only its right, and any other text neither.
    const Case cases[] = { { "<", true, false }, { ">", false, true }, { "x", false, false } };

    for (const auto& c : cases)
    {
        juce::TextButton arrow (c.text);
        arrow.setSize (40, 40);
        const auto image = drawArrow (arrow);

        // With a tolerance of 1 per channel, a rounded corner leaves the pixel black and a square
        // corner leaves the rest fill.
        EXPECT_TRUE (pixelNear (image, 0, 0, c.leftRound ? black : restFill, 1)) << c.text;
        EXPECT_TRUE (pixelNear (image, 0, 39, c.leftRound ? black : restFill, 1)) << c.text;
        EXPECT_TRUE (pixelNear (image, 39, 0, c.rightRound ? black : restFill, 1)) << c.text;
        EXPECT_TRUE (pixelNear (image, 39, 39, c.rightRound ? black : restFill, 1)) << c.text;
    }

    juce::TextButton pressed ("<");
    pressed.setSize (40, 40);
    // With down set to true, the middle of the button is filled with the pressed colour.
    EXPECT_TRUE (pixelNear (drawArrow (pressed, true), 20, 20, pressedFill, 1));
}

TEST_F (CabSelectorLookAndFeelTest, UnregisteredPartsFallBackToTheSelectorsOpenMenu)
{
    // Each call builds a fresh box that is already marked, so it never joins the fades and its
    // look depends on the selector alone.
    const auto drawMarkedBox = [this] {
        juce::ComboBox box;
        box.setSize (200, 40);
        box.getProperties().set (ComponentProperties::hoverFaderInstalled, true);
        return drawBox (box).getPixelAt (2, 2);
    };

    EXPECT_EQ (drawMarkedBox(), restFill);
    selector->menuOpen = true;
    // While the selector's menu is open, marked parts paint as hovered.
    EXPECT_EQ (drawMarkedBox(), hoverFill);
    // Once the selector is destroyed, the look-and-feel falls back to the rest fill.
    selector.reset();
    EXPECT_EQ (drawMarkedBox(), restFill) << "the selector is gone";
}
} // namespace
