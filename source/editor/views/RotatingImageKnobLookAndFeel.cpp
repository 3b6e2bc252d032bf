/*
 * Draws a rotary slider by rotating one knob picture about the centre of the slider's bounds to an
 * angle between the rotary start and end. The angle comes from the framework's position argument
 * or from the slider's value, and the picture fills either a centred square or the whole bounds,
 * as chosen at construction.
 */
#include "editor/views/RotatingImageKnobLookAndFeel.h"

RotatingImageKnobLookAndFeel::RotatingImageKnobLookAndFeel (juce::Image knobImage, AngleFrom from, ImageArea area)
    : image (std::move (knobImage)), angleFrom (from), imageArea (area)
{
}

void RotatingImageKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (! image.isValid())
        return;

    // Example: with arc 1.25π..2.75π and proportion 0.5, the angle is 2π.
    const auto proportion = angleFrom == AngleFrom::sliderValue ? (float) slider.valueToProportionOfLength (slider.getValue())
                                                                : sliderPosProportional;
    const auto angle = rotaryStartAngle + proportion * (rotaryEndAngle - rotaryStartAngle);

    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto target = imageArea == ImageArea::centredSquare ? juce::Rectangle<float> (side, side).withCentre (bounds.getCentre())
                                                              : bounds;

    // The saved state undoes the rotation and resampling setting when the call returns, so later
    // drawing on g is unaffected.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::rotation (angle, bounds.getCentreX(), bounds.getCentreY()));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, target, juce::RectanglePlacement::stretchToFit);
}
