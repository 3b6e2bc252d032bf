/*
 * Paints the amp toggles as centred text alone. The colour comes from the button's toggle state,
 * its forceWhiteOffText property, its hover amount and any running colour fade.
 */
#include "ui/lookandfeel/AdvancedAmpToggleButtonLookAndFeel.h"

#include "ui/lookandfeel/ColourFades.h"
#include "ui/lookandfeel/ComponentProperties.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/HoverFades.h"

namespace
{
constexpr float fontHeight = 18.0f;
const juce::Colour greyOffText (0xff6c6e6f);
const juce::Colour hoveredOffText (0xffb6b7b7);
} // namespace

AdvancedAmpToggleButtonLookAndFeel& AdvancedAmpToggleButtonLookAndFeel::getInstance()
{
    static AdvancedAmpToggleButtonLookAndFeel instance;
    return instance;
}

juce::Colour AdvancedAmpToggleButtonLookAndFeel::offTextColour (bool forceWhiteOffText, float hoverAmount)
{
    const auto resting = forceWhiteOffText ? juce::Colours::white : greyOffText;
    // Hover blends the resting colour toward the light grey: 0 keeps it, 1 gives the light grey
    // and 0.5 lies halfway, even for the forced white.
    return resting.interpolatedWith (hoveredOffText, hoverAmount);
}

juce::Colour AdvancedAmpToggleButtonLookAndFeel::textColour (bool isOn, bool forceWhiteOffText, float hoverAmount, std::optional<juce::Colour> runningFade)
{
    // A running fade wins over both the on colour and the hover colour, so during a fade the state
    // and the hover are ignored.
    if (runningFade.has_value())
        return *runningFade;
    if (isOn)
        return juce::Colours::white;
    return offTextColour (forceWhiteOffText, hoverAmount);
}

juce::Font AdvancedAmpToggleButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return getMontserratMediumFont (fontHeight);
}

// Left empty, so no fill or outline is drawn and the card behind shows through.
void AdvancedAmpToggleButtonLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void AdvancedAmpToggleButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto forceWhite = (bool) button.getProperties()[ComponentProperties::forceWhiteOffText];
    // isMouseOver (true) also counts the mouse over child components.
    const auto hover = getHoverAmount (button, button.isMouseOver (true));

    g.setColour (textColour (button.getToggleState(), forceWhite, hover, getColourFade (button)));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}
