/*
 * Draws a rotary slider from the slider's own value rather than the position passed in. The parts
 * are a full track arc, a value arc from the start angle to the current angle, a filled body
 * inside them, an outline and a faint inner ring, and a pointer dot. All sizes derive from r0,
 * half the smaller side of the bounds after a 2-pixel inset, so the knob scales with its
 * component.
 */
#include "editor/MasterKnobLookAndFeel.h"

#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
const juce::Colour trackColour (0xff5a5a5a);
// Alphas are out of 255: a disabled track drops to about 35 percent, and a disabled value arc and
// pointer to about half.
constexpr juce::uint8 disabledTrackAlpha = 89;
constexpr juce::uint8 disabledValueAlpha = 128;
constexpr juce::uint8 outlineAlpha = 140;
constexpr juce::uint8 innerRingAlpha = 20;

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle, float thickness)
{
    juce::Path arc;
    // The final true starts the arc as a new subpath, so the stroke is not joined to anything
    // earlier.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    // A negative radius yields an empty rectangle instead of a negative size.
    const auto diameter = juce::jmax (0.0f, 2.0f * radius);
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}
} // namespace

void GaldrenAudioProcessorEditor::MasterKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto inner = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (2.0f);
    const auto centre = inner.getCentre();
    const auto r0 = 0.5f * juce::jmin (inner.getWidth(), inner.getHeight());
    const auto enabled = slider.isEnabled();

    // The proportion goes through the slider's own mapping, so the arc follows any skew the slider
    // applies.
    const auto proportion = (float) slider.valueToProportionOfLength (slider.getValue());
    const auto angle = rotaryStartAngle + proportion * (rotaryEndAngle - rotaryStartAngle);

    // Example with r0 = 20: the arc radius is 20 - 1.2 = 18.8, the stroke is 3.6 / 2 = 1.8, the
    // gap is 4, and the body radius below comes to 20 - 1.8 - 4 = 14.2.
    const auto arcRadius = r0 - juce::jmax (1.0f, 0.06f * r0);
    const auto stroke = juce::jlimit (2.0f, 6.0f, 0.18f * r0) / 2.0f;
    const auto gap = juce::jmax (1.0f, 0.2f * r0);

    g.setColour (enabled ? trackColour : trackColour.withAlpha (disabledTrackAlpha));
    strokeArc (g, centre, arcRadius, rotaryStartAngle, rotaryEndAngle, stroke);

    const auto valueColour = enabled ? juce::Colours::white : juce::Colours::white.withAlpha (disabledValueAlpha);
    g.setColour (valueColour);
    strokeArc (g, centre, arcRadius, rotaryStartAngle, angle, stroke);

    const auto bodyRadius = r0 - stroke - gap;
    // A disabled knob counts as not hovered, so its body fades back to the resting colour.
    g.setColour (Palette::hoverMix (getHoverAmount (slider, enabled && slider.isMouseOver (true))));
    g.fillEllipse (circle (centre, bodyRadius));

    g.setColour (juce::Colours::black.withAlpha (outlineAlpha));
    g.drawEllipse (circle (centre, bodyRadius), juce::jmax (1.0f, 0.06f * bodyRadius));

    g.setColour (juce::Colours::white.withAlpha (innerRingAlpha));
    g.drawEllipse (circle (centre, bodyRadius - 1.0f), juce::jmax (1.0f, 0.02f * bodyRadius));

    const auto pointerSize = juce::jlimit (2.5f, 6.5f, 0.2f * bodyRadius);
    // For a body radius of 14.2, the pointer size is 2.84, inside its 2.5..6.5 clamp, and its
    // centre sits 14.2 - 1.70 - 4 = 8.5 from the knob's centre.
    const auto pointerDistance = bodyRadius - 0.6f * pointerSize - 4.0f;
    // sin and negative cos turn the angle into a screen direction where 0 points up and y grows
    // downwards.
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    g.setColour (valueColour);
    g.fillEllipse (circle (centre + direction * pointerDistance, 0.5f * pointerSize));
}
