/*
 * Renders the cab view's XY slider look-and-feel over a grey backdrop and checks its pixels. It
 * checks the white fill left of the thumb, which a disabled slider or the hideProgressFill
 * property removes, the unfilled track to its right, the thumb, and the soft shadows beside it.
 * drawSlider calls drawLinearSlider directly with fixed track geometry instead of laying a slider
 * out, so each test only builds a slider and sets its state.
 */
#include "editor/views/cab/XYSliderLookAndFeel.h"
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "ui/lookandfeel/ComponentProperties.h"

#include <gtest/gtest.h>

namespace
{
// A 192 x 22 cab slider: the framework insets the track by the thumb radius, min (12, 22 / 2),
// so the look-and-feel gets x = 11 and width 170, and the thumb's centre in pixels.
constexpr int trackX = 11, trackWidth = 170, height = 22;
// The thumb's centre at x 100 keeps the 0..80 strip checked for fill wholly to its left, and puts
// x 150 on the unfilled track.
constexpr float thumbX = 100.0f;
const juce::Colour grey (0xff808080);

juce::Image drawSlider (juce::Slider& slider)
{
    CabView::XYSliderLookAndFeel lnf;
    // A fresh look-and-feel draws into a 192 x 22 image cleared to grey, so any pixel the slider
    // leaves untouched reads as the grey backdrop.
    return renderPainting (
        192,
        height,
        [&] (juce::Graphics& g) { lnf.drawLinearSlider (g, trackX, 0, trackWidth, height, thumbX, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider); },
        grey);
}

TEST (XYSliderLookAndFeel, WhiteFillUpToTheThumbUnlessHiddenOrDisabled)
{
    struct Case
    {
        const char* label;
        bool enabled, hideFill, filled;
    };
    const Case cases[] = {
        { "enabled", true, false, true },
        { "huxHideProgressFill", true, true, false },
        { "disabled", false, false, false },
    };

    for (const auto& c : cases)
    {
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setEnabled (c.enabled);
        slider.getProperties().set (ComponentProperties::hideProgressFill, c.hideFill);
        const auto image = drawSlider (slider);

        // More than 100 near-white pixels means the fill is drawn, and exactly zero means none, so
        // a faint partial fill fails both expectations.
        const auto whiteLeftOfThumb = countPixels (image, { 0, 0, 80, height }, [] (juce::Colour p) { return p.getBrightness() > 0.95f; });
        EXPECT_EQ (whiteLeftOfThumb > 100, c.filled) << c.label << ": " << whiteLeftOfThumb;
        EXPECT_EQ (whiteLeftOfThumb == 0, ! c.filled) << c.label;
        EXPECT_TRUE (pixelNear (image, 40, 11, c.filled ? juce::Colours::white : juce::Colour (0xff2d2d2d), 1)) << c.label;
        EXPECT_TRUE (pixelNear (image, 150, 11, juce::Colour (0xff2d2d2d), 1)) << c.label << ": track right of the thumb";
        EXPECT_TRUE (pixelNear (image, 100, 11, juce::Colours::white, 1)) << c.label << ": thumb";
        // At y 3, eight pixels above the centre row 11, the backdrop still shows, which keeps the
        // track to a thin band around the centre.
        EXPECT_TRUE (pixelNear (image, 40, 3, grey)) << c.label << ": 4-pixel track";
    }
}

TEST (XYSliderLookAndFeel, ThumbCastsSoftShadowsDarkerOnItsLeft)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    const auto image = drawSlider (slider);

    // Beside the thumb, above the track: the shadows darken the backdrop, the left one more.
    const auto left = image.getPixelAt ((int) thumbX - 9, 6).getBrightness();
    // Row 6 lies above the track; nine pixels left and eight right of the thumb's centre sample
    // each shadow, and the left must be darker both by its threshold and directly.
    const auto right = image.getPixelAt ((int) thumbX + 8, 6).getBrightness();
    const auto backdrop = grey.getBrightness();
    EXPECT_LT (left, backdrop - 0.05f);
    EXPECT_LT (right, backdrop - 0.03f);
    EXPECT_LT (left, right);
    // Twenty pixels left of the thumb the backdrop is untouched, which bounds how far the shadow
    // spreads.
    EXPECT_TRUE (pixelNear (image, (int) thumbX - 20, 6, grey)) << "shadows stay near the thumb";
}
} // namespace
