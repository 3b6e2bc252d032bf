/*
 * Draws the standalone host's text buttons. The fill mixes a base colour and a hover colour by the
 * control's hover amount, and moves towards the danger colours when the button's properties ask
 * for that in its toggle state. A pressed fill is lifted towards white, and the fill and the text
 * fade for buttons that are disabled or flagged unavailable. Button properties steer all of this,
 * so one look and feel serves every button.
 */
#include "ButtonLookAndFeel.h"

#include "HoverAnimator.h"
#include "StandalonePalette.h"

namespace juce::galdren_standalone
{
namespace
{
constexpr float cornerSize = 12.0f;
constexpr uint8 disabledFillAlpha = 115;
constexpr uint8 disabledTextAlpha = 102;

bool flag (const Button& button, const char* name)
{
    return (bool) button.getProperties().getWithDefault (name, false);
}

bool looksDisabled (const Button& button)
{
    return ! button.isEnabled() || flag (button, standaloneProperties::unavailable);
}

/** A pressed button: each channel 4 % of the way to white, truncated. */
uint8 liftTowardsWhite (uint8 value)
{
    // 0 becomes 9 (9.8 truncated) and 200 becomes 202 (202.1 truncated).
    return (uint8) (255.0 - (255.0 - value) * 0.9615385);
}
} // namespace

ButtonLookAndFeel::ButtonLookAndFeel()
{
    setColour (TextButton::textColourOffId, Colours::white);
    setColour (TextButton::textColourOnId, Colours::white);
}

Colour ButtonLookAndFeel::getButtonFill (const Button& button, bool highlighted, bool down)
{
    const auto accentWhenOff = flag (button, standaloneProperties::accentWhenOff);
    auto base = accentWhenOff ? StandalonePalette::accent : StandalonePalette::buttonFill;
    auto hover = accentWhenOff ? StandalonePalette::accentHover : StandalonePalette::buttonHover;

    const auto on = button.getToggleState();
    if ((flag (button, standaloneProperties::dangerWhenOn) && on) || (flag (button, standaloneProperties::dangerWhenOff) && ! on))
    {
        // The weight defaults to 1.0 and is clamped, so 1.5 gives the full danger colour and -0.2
        // the plain one.
        const auto weight = jlimit (0.0f, 1.0f, (float) (double) button.getProperties().getWithDefault (standaloneProperties::dangerAlpha, 1.0));
        base = base.interpolatedWith (StandalonePalette::danger, weight);
        hover = hover.interpolatedWith (StandalonePalette::dangerHover, weight);
    }

    auto colour = base.interpolatedWith (hover, getStandaloneHoverAmount (button, highlighted || down));

    if (down)
        colour = Colour (liftTowardsWhite (colour.getRed()), liftTowardsWhite (colour.getGreen()), liftTowardsWhite (colour.getBlue()), colour.getAlpha());

    // A disabled fill keeps alpha 115 of 255, about 45 %; the colour's own alpha is replaced
    // either way.
    return colour.withAlpha (looksDisabled (button) ? disabledFillAlpha : (uint8) 255);
}

void ButtonLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour&, bool highlighted, bool down)
{
    g.setColour (getButtonFill (button, highlighted, down));
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), cornerSize);
}

void ButtonLookAndFeel::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    g.setColour (Colours::white.withAlpha (looksDisabled (button) ? disabledTextAlpha : (uint8) 255));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.drawText (button.getButtonText(), button.getLocalBounds(), Justification::centred, false);
}
} // namespace juce::galdren_standalone
