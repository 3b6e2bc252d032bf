/*
 * Checks which fonts the global look-and-feel hands to widgets and how it picks an embedded
 * Montserrat face for a font with no typeface of its own, then renders a text button to check its
 * text colour and the absence of a fill.
 */
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/HuxGlobalLNF.h"

#include <gtest/gtest.h>

namespace
{
using huxDSP::presets::HuxGlobalLNF;

// Compares typefaces by pointer, so only the shared embedded typeface object passes.
void expectFace (const juce::Font& font, const juce::Typeface::Ptr& face, float height)
{
    EXPECT_EQ (font.getTypefacePtr(), face);
    EXPECT_FLOAT_EQ (font.getHeight(), height);
}

TEST (HuxGlobalLNF, GivesWidgetsTheEmbeddedFaces)
{
    HuxGlobalLNF lnf;
    juce::TextButton button ("SAVE");
    button.setSize (300, 80); // the button's own height does not matter

    // Button text is 15 and menu text 21 regardless of the widget's size; a label keeps the font
    // set on it.
    expectFace (lnf.getTextButtonFont (button, button.getHeight()), getMontserratMediumTypeface(), 15.0f);
    expectFace (lnf.getPopupMenuFont(), getMontserratLightTypeface(), 21.0f);

    juce::Label label;
    label.setFont (getJostFont (30.0f));
    expectFace (lnf.getLabelFont (label), getJostTypeface(), 30.0f);
}

TEST (HuxGlobalLNF, TypefaceForAFontIsItsOwnWhenItHasOne)
{
    HuxGlobalLNF lnf;
    EXPECT_EQ (lnf.getTypefaceForFont (getJostFont (12.0f)), getJostTypeface());
}

struct FallbackCase
{
    const char* label;
    juce::Font font;
    juce::Typeface::Ptr (*expected)();
};

TEST (HuxGlobalLNF, FontWithoutATypefaceOfItsOwnGetsTheEmbeddedFaceThatFits)
{
    // Bold, by flag or as the whole word Bold in the style, wins over everything; otherwise a name
    // containing Light with a capital L picks the light face, and all else falls back to medium.
    const FallbackCase cases[] = {
        { "bold", juce::Font ("Anything", 12.0f, juce::Font::bold), getMontserratBoldTypeface },
        { "bold as a word of the style", juce::Font ("Anything", "Extra Bold", 12.0f), getMontserratBoldTypeface },
        { "bold wins over a light name", juce::Font ("Montserrat Light", 12.0f, juce::Font::bold), getMontserratBoldTypeface },
        { "light name", juce::Font ("Montserrat Light", 12.0f, juce::Font::plain), getMontserratLightTypeface },
        { "light in the name is case-sensitive", juce::Font ("Montserrat light", 12.0f, juce::Font::plain), getMontserratMediumTypeface },
        { "bold only as a whole word", juce::Font ("Anything", "Boldest", 12.0f), getMontserratMediumTypeface },
        { "any other", juce::Font ("Anything", 12.0f, juce::Font::italic), getMontserratMediumTypeface },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HuxGlobalLNF::embeddedTypefaceFor (c.font), c.expected()) << c.label;
}

TEST (HuxGlobalLNF, TextButtonTextIsWhiteOverNoFill)
{
    HuxGlobalLNF lnf;
    juce::TextButton button ("SAVE");
    button.setLookAndFeel (&lnf);
    button.setSize (120, 40);
    const auto backdrop = juce::Colour (0xff102030);

    for (bool on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = renderComponent (button, backdrop);
        const auto white = countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getRed() > 250 && c.getGreen() > 250 && c.getBlue() > 250; });
        EXPECT_GT (white, 20) << "on " << on;
        if (! on)
        {
            // When off, a pixel near the left edge at mid-height still shows the backdrop, so
            // nothing fills the button there.
            EXPECT_TRUE (pixelNear (image, 12, 20, backdrop));
        }
    }
    button.setLookAndFeel (nullptr);
}
} // namespace
