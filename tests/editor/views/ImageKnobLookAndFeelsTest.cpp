/*
 * Checks that the amp, pedals and effects knob look-and-feels draw a knob picture differently.
 * Each is made from a 20 x 20 picture, red on top and blue below, drawn into a 60 x 40 area, and
 * then pixels are read back from the result. The knobLooks table pairs each factory with two
 * expected behaviours. One is whether the picture keeps its square shape. The other is whether the
 * turn comes from the slider's value or from the position argument. Every test loops over the
 * whole table.
 */
#include "editor/views/amp/KnobLookAndFeel.h"
#include "editor/views/pedals/ImageKnobLookAndFeel.h"
#include "editor/views/sfx/ImageKnobLookAndFeel.h"
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
const juce::Colour red (0xffd02020), blue (0xff2040d0);

/** A knob picture whose upper half is red and lower half blue, so its turn shows. */
juce::Image halfAndHalf()
{
    // The last argument clears the new image to transparent, and a square picture shows whether
    // drawing into 60 x 40 keeps or loses its shape.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    image.clear ({ 0, 0, 20, 10 }, red);
    image.clear ({ 0, 10, 20, 10 }, blue);
    return image;
}

// keepsSquare and angleFromValue are the expected outcomes the tests compare each look against.
struct KnobLook
{
    const char* name;
    std::function<std::unique_ptr<juce::LookAndFeel_V4> (juce::Image)> make;
    bool keepsSquare;
    bool angleFromValue;
};

const KnobLook knobLooks[] = {
    { "amp", [] (juce::Image i) { return std::make_unique<AmpView::KnobLookAndFeel> (i); }, true, false },
    { "pedals", [] (juce::Image i) { return std::make_unique<PedalsView::ImageKnobLookAndFeel> (i); }, false, true },
    { "effects", [] (juce::Image i) { return std::make_unique<SFXView::ImageKnobLookAndFeel> (i); }, false, false },
};

/** A 60 x 40 knob at its minimum, drawn with the given position argument over 0 ... pi. */
juce::Image drawKnob (juce::LookAndFeel_V4& lnf, float positionArgument)
{
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    // The slider sits at its minimum, so a look that turns by value leaves the picture upright
    // whatever position is passed.
    slider.setValue (0.0, juce::dontSendNotification);
    // With a start angle of 0 and an end angle of pi, position 0 draws the picture unturned and
    // position 1 turns it half a turn.
    return renderPainting (60, 40, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, 60, 40, positionArgument, 0.0f, juce::MathConstants<float>::pi, slider); });
}

bool isBlack (juce::Colour p)
{
    // The tests count exact black pixels as ones the knob left unpainted.
    return p == juce::Colours::black;
}

TEST (ImageKnobLookAndFeels, AmpKnobKeepsItsPictureSquareTheOthersStretchIt)
{
    for (const auto& look : knobLooks)
    {
        const auto lnf = look.make (halfAndHalf());
        const auto image = drawKnob (*lnf, 0.0f);

        // A square picture fitted into 60 x 40 is 40 x 40 and centred, which leaves two 10-pixel
        // columns empty: 2 x 10 x 40 = 800. A stretched picture leaves 0.
        const auto emptyInSideColumns = countPixels (image, { 0, 0, 10, 40 }, isBlack) + countPixels (image, { 50, 0, 10, 40 }, isBlack);
        EXPECT_EQ (emptyInSideColumns, look.keepsSquare ? 800 : 0) << look.name;
        // (30, 5) lies in the upper half and (30, 35) in the lower half, each matched within a
        // tolerance of 2.
        EXPECT_TRUE (pixelNear (image, 30, 5, red, 2)) << look.name;
        EXPECT_TRUE (pixelNear (image, 30, 35, blue, 2)) << look.name;
    }
}

TEST (ImageKnobLookAndFeels, PedalKnobsTurnToTheSlidersValueTheOthersToThePositionPassed)
{
    for (const auto& look : knobLooks)
    {
        const auto lnf = look.make (halfAndHalf());
        // Position 1 over 0 ... pi turns the picture upside down; the slider's value (its
        // minimum) leaves it upright.
        const auto image = drawKnob (*lnf, 1.0f);
        const auto upright = look.angleFromValue;
        EXPECT_TRUE (pixelNear (image, 30, 5, upright ? red : blue, 2)) << look.name;
        EXPECT_TRUE (pixelNear (image, 30, 35, upright ? blue : red, 2)) << look.name;
    }
}

TEST (ImageKnobLookAndFeels, AnInvalidPictureDrawsNothingNotEvenTheDefaultKnob)
{
    for (const auto& look : knobLooks)
    {
        const auto lnf = look.make (juce::Image());
        const auto image = drawKnob (*lnf, 0.5f);
        // Every one of the 60 x 40 = 2400 pixels must stay black.
        EXPECT_EQ (countPixels (image, image.getBounds(), isBlack), 60 * 40) << look.name;
    }
}
} // namespace
