/*
 * Checks how MasterKnobLookAndFeel draws a rotary knob by painting it into an image and sampling
 * single pixels. A table of cases varies value, enablement and hover, and checks the body centre,
 * the top of the arc band, the pointer and the mirror spot where the pointer must not be. A second
 * test paints a 40-pixel knob to check that the shapes scale with size. One look-and-feel serves
 * every case, while each case builds its own slider.
 */
#include "editor/MasterKnobLookAndFeel.h"
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "ui/lookandfeel/HoverFades.h"

#include <gtest/gtest.h>

namespace
{
// Passed as -quarterTurns3 and +quarterTurns3, the start and end angles span 1.5 pi, a 270-degree
// sweep with its gap at the bottom.
constexpr float quarterTurns3 = 0.75f * juce::MathConstants<float>::pi;

// An 88-pixel knob: body radius 30.6, arc radius 39.48 with a 3-pixel stroke (band y 3.0 ... 6.0
// at the top), pointer 6.12 wide, 22.93 from the centre. The shapes are sub-pixel, so the
// pixels checked lie well inside them.
TEST (MasterKnobLookAndFeel, DrawsArcsBodyAndPointerForValueEnablementAndHover)
{
    const juce::Colour body (0xff383838), track (0xff5a5a5a), white = juce::Colours::white;
    // Rows 4 and 5 lie inside the 3.0 to 6.0 arc band, so top is the colour expected at both.
    struct Case
    {
        const char* label;
        double value;
        bool enabled, hovered;
        juce::Colour centre, top;
        juce::Point<int> pointer;
        juce::Colour pointerColour;
    };
    const Case cases[] = {
        { "minimum: grey track at the top, pointer lower left", 0.0, true, false, body, track, { 27, 60 }, white },
        { "maximum: white arc at the top, pointer lower right", 1.0, true, false, body, white, { 60, 60 }, white },
        { "disabled minimum: track at alpha 89, pointer at 128", 0.0, false, false, body, juce::Colour (0xff1f1f1f), { 27, 60 }, juce::Colour (0xff9c9c9c) },
        { "disabled maximum: value arc at alpha 128", 1.0, false, false, body, juce::Colour (0xff8f8f8f), { 60, 60 }, juce::Colour (0xff9c9c9c) },
        { "hovered: lighter body", 0.0, true, true, juce::Colour (0xff4c4c4c), track, { 27, 60 }, white },
    };

    GaldrenAudioProcessorEditor::MasterKnobLookAndFeel lnf;
    for (const auto& c : cases)
    {
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setRange (-60.0, 12.0);
        // The proportion maps onto the -60 to 12 range, so 0.0 sets -60 and 1.0 sets 12.
        slider.setValue (slider.proportionOfLengthToValue (c.value), juce::dontSendNotification);
        slider.setEnabled (c.enabled);
        if (c.hovered)
        {
            setHoverForced (slider, true);
            // Forcing hover alone does not change the drawing; stepping the fades by 0.15 lets the
            // lighter body show.
            stepHoverFades (0.15f);
        }

        // The position argument is ignored: the slider's value decides.
        const auto image = renderPainting (88, 88, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, 88, 88, 0.5f, -quarterTurns3, quarterTurns3, slider); });
        EXPECT_TRUE (pixelNear (image, 44, 44, c.centre, 1)) << c.label;
        EXPECT_TRUE (pixelNear (image, 44, 4, c.top, 2)) << c.label;
        EXPECT_TRUE (pixelNear (image, 44, 5, c.top, 2)) << c.label;
        EXPECT_TRUE (pixelNear (image, c.pointer.x, c.pointer.y, c.pointerColour, 2)) << c.label;
        // Mirroring across x = 44 turns 27 into 61 and 60 into 28, points that must show only the
        // body.
        EXPECT_TRUE (pixelNear (image, 88 - c.pointer.x, c.pointer.y, c.centre, 1)) << c.label << ": no pointer on the other side";
        EXPECT_TRUE (pixelNear (image, 44, 1, juce::Colours::black)) << c.label << ": 2-pixel margin";
    }
}

// A 40-pixel knob: arc radius 16.92, body radius 12.78, pointer 2.556 wide at 7.2464 from the centre.
TEST (MasterKnobLookAndFeel, ScalesItsShapesWithTheKnob)
{
    GaldrenAudioProcessorEditor::MasterKnobLookAndFeel lnf;
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    // At its maximum the value arc reaches the top, where the brightness check at y = 3 looks for
    // it.
    slider.setValue (slider.getMaximum(), juce::dontSendNotification);

    const auto image = renderPainting (40, 40, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, 40, 40, 1.0f, -quarterTurns3, quarterTurns3, slider); });
    EXPECT_GT (image.getPixelAt (20, 3).getBrightness(), 0.6f) << "arc at y = 20 - 16.92";
    EXPECT_TRUE (pixelNear (image, 20, 9, juce::Colour (0xff383838), 2)) << "body inside radius 12.78";
    EXPECT_TRUE (pixelNear (image, 20, 5, juce::Colours::black, 2)) << "gap between arc and body";
    EXPECT_GT (image.getPixelAt (25, 25).getBrightness(), 0.6f) << "pointer at (25.12, 25.12)";
}
} // namespace
