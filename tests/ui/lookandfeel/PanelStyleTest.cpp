/*
 * Pins the colours derived for the popup and card panel styles, and the pressed button fill, to
 * fixed ARGB values, printing the actual colour on a mismatch.
 */
#include "ui/lookandfeel/Palette.h"
#include "ui/lookandfeel/PanelStyle.h"

#include <gtest/gtest.h>

namespace
{
TEST (PanelColours, DerivedColoursHaveTheirPublishedValues)
{
    // The popup style is derived from the button hover fill; the card style takes no input.
    const auto popup = makePopupPanelStyle (Palette::buttonFillHover);
    const auto card = makeDefaultPanelStyle();

    const std::pair<const char*, std::pair<juce::Colour, juce::uint32>> cases[] = {
        { "pressed fill", { Palette::buttonFillHover.brighter (0.05f), 0xff545454 } },
        { "popup inner shadow", { popup.shadowB.colour, 0x246e6e6e } },
        { "popup gradient top", { popup.gradientTop, 0xe6646464 } },
        { "popup gradient bottom", { popup.gradientBottom, 0xd63d3d3d } },
        { "card gradient top", { card.gradientTop, 0xde0f0f12 } },
        { "card gradient bottom", { card.gradientBottom, 0xd1030305 } },
        { "card outline", { card.outline, 0x2effffff } },
        { "card highlight", { card.highlight, 0x14ffffff } },
    };

    // Comparing whole ARGB words checks each alpha as well.
    for (const auto& [label, colours] : cases)
        EXPECT_EQ (colours.first.getARGB(), colours.second) << label << ": #" << colours.first.toDisplayString (true);
}
} // namespace
