/*
 * Paints the random-IR button with no background at rest. While hovered, it fills with
 * buttonFillHover at an opacity taken from the hover amount; while down, it uses the pressed fill.
 * Text colours come from the button's own colour ids. A single static instance serves every such
 * button.
 */
#include "ui/lookandfeel/RandoButtonLookAndFeel.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
constexpr float cornerRadius = 12.0f;
constexpr float fontHeight = 18.0f;
} // namespace

RandoButtonLookAndFeel& RandoButtonLookAndFeel::getInstance()
{
    static RandoButtonLookAndFeel instance;
    return instance;
}

juce::Font RandoButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return getMontserratMediumFont (fontHeight);
}

void RandoButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Only while the mouse is on it: the fade-out after it leaves is not shown.
    if (! (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown) || ! button.isEnabled())
        return;

    if (shouldDrawButtonAsDown)
    {
        g.setColour (Palette::pressedFill());
    }
    else
    {
        // The fallback is true, so an unregistered button shows the full fill at once.
        const auto hover = getHoverAmount (button, true);
        // Just after the mouse enters, the amount is still 0 until the next fade tick, so nothing
        // is drawn yet.
        if (hover <= 0.0f)
            return;
        // Example: a hover of 0.5 gives alpha 128.
        g.setColour (Palette::buttonFillHover.withAlpha ((juce::uint8) juce::roundToInt (hover * 255.0f)));
    }
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), cornerRadius);
}

void RandoButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    // The on colour is used while pressed and the off colour otherwise, whatever the toggle state.
    g.setColour (button.findColour (shouldDrawButtonAsDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
