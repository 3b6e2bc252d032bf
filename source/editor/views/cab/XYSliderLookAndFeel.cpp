#include "editor/views/cab/XYSliderLookAndFeel.h"

#include "ui/lookandfeel/ComponentProperties.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
constexpr float trackCornerRadius = 3.0f;
constexpr float thumbDiameter = 16.0f;
constexpr float shadowHeight = 14.4f;

/** One row of shadow ellipses either side of the thumb: width 16 x scale, darker towards the
    thumb; offset is the share of an ellipse that lies beyond the thumb's left edge (the right
    ellipse mirrors it). */
struct ThumbShadowRow
{
    float scale;
    float rightAlpha;
    float leftAlpha;
    float offset;
};

constexpr ThumbShadowRow thumbShadowRows[] = {
    { 0.95f, 0.12f, 0.22f, 0.72f },
    { 0.70f, 0.18f, 0.32f, 0.72f },
};

/** Fills the ellipse with black fading from alpha at solidX to transparent at clearX. */
void fillFadingEllipse (juce::Graphics& g, juce::Rectangle<float> ellipse, float alpha, float solidX, float clearX)
{
    const auto black = juce::Colours::black;
    const auto cy = ellipse.getCentreY();
    g.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)), solidX, cy, black.withAlpha ((juce::uint8) 0), clearX, cy, false));
    g.fillEllipse (ellipse);
}
} // namespace

void CabView::XYSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto cy = (float) y + (float) height / 2.0f;
    const auto trackHeight = (float) juce::jlimit (0, 4, height);
    const auto trackTop = cy - trackHeight / 2.0f;

    g.setColour (Palette::sliderTrack);
    g.fillRoundedRectangle ((float) x, trackTop, (float) width, trackHeight, trackCornerRadius);

    if (slider.isEnabled() && ! (bool) slider.getProperties()[ComponentProperties::hideProgressFill])
    {
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle ((float) x, trackTop, juce::jmax (0.0f, sliderPos - (float) x), trackHeight, trackCornerRadius);
    }

    const auto halfThumb = thumbDiameter / 2.0f;
    for (const auto& row : thumbShadowRows)
    {
        const auto w = thumbDiameter * row.scale;
        const juce::Rectangle<float> left (sliderPos - halfThumb - row.offset * w, cy - shadowHeight / 2.0f, w, shadowHeight);
        const juce::Rectangle<float> right (sliderPos + halfThumb - (1.0f - row.offset) * w, cy - shadowHeight / 2.0f, w, shadowHeight);
        fillFadingEllipse (g, left, row.leftAlpha, left.getRight(), left.getX());
        fillFadingEllipse (g, right, row.rightAlpha, right.getX(), right.getRight());
    }

    g.setColour (juce::Colours::white);
    g.fillEllipse (sliderPos - halfThumb, cy - halfThumb, thumbDiameter, thumbDiameter);
}
