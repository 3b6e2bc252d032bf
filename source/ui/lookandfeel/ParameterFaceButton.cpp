/*
 * Draws a toggle whose rounded fill follows the hover fades and whose text and colour come from
 * the subclass's faceFor. The parameter state is read directly from the raw value on each paint.
 */
#include "ui/lookandfeel/ParameterFaceButton.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
constexpr float cornerRadius = 12.0f;
constexpr float fontHeight = 18.0f;
} // namespace

// The button text is empty because the face text comes from faceFor.
ParameterFaceButton::ParameterFaceButton (juce::AudioProcessorValueTreeState& s, const juce::String& id)
    : juce::TextButton (juce::String()),
      parameterId (id),
      rawValue (s.getRawParameterValue (id))
{
    setClickingTogglesState (true);
    // Registered without children. From here on, getHoverAmount's fallback is never used for this
    // button.
    registerHover (*this, false);
}

ParameterFaceButton::~ParameterFaceButton() = default;

bool ParameterFaceButton::isParameterOn() const noexcept
{
    // getRawParameterValue gives a null pointer for an unknown id, which reads as off.
    return rawValue != nullptr && rawValue->load() > 0.5f;
}

void ParameterFaceButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = getLocalBounds().toFloat();

    const auto hover = getHoverAmount (*this, shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown);
    // A pressed button ignores the hover amount.
    g.setColour (shouldDrawButtonAsDown ? Palette::pressedFill() : Palette::hoverMix (hover));
    g.fillRoundedRectangle (bounds, cornerRadius);

    const auto face = faceFor (isParameterOn());
    g.setFont (getMontserratMediumFont (fontHeight));
    g.setColour (face.colour);
    g.drawText (face.text, bounds, juce::Justification::centred, true);
}
