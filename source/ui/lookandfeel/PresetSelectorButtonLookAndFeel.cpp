/*
 * Paints pill buttons in up to three rounded layers: a hover-mixed fill, a white overlay while
 * toggled on, and another while pressed. The text is white Montserrat Medium. A disabled button
 * gets a dimmed fill, a fainter toggle overlay, no press overlay, and dimmed text. A single static
 * instance serves every button.
 */
#include "ui/lookandfeel/PresetSelectorButtonLookAndFeel.h"

#include "ui/lookandfeel/ComponentProperties.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
constexpr float cornerRadius = 12.0f;
constexpr float fontHeight = 21.0f;
// This alpha is about 70% of 255.
constexpr juce::uint8 disabledFillAlpha = 178;
constexpr juce::uint8 toggleOverlayAlpha = 20;
constexpr juce::uint8 disabledToggleOverlayAlpha = 14;
constexpr juce::uint8 pressOverlayAlpha = 15;
constexpr juce::uint8 disabledTextAlpha = 89;
} // namespace

PresetSelectorButtonLookAndFeel& PresetSelectorButtonLookAndFeel::getInstance()
{
    static PresetSelectorButtonLookAndFeel instance;
    return instance;
}

juce::Font PresetSelectorButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return getMontserratMediumFont (fontHeight);
}

void PresetSelectorButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto enabled = button.isEnabled();

    // An unregistered button falls back to full hover while enabled and highlighted or down, and
    // to 0 otherwise.
    auto fill = Palette::hoverMix (getHoverAmount (button, enabled && (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)));
    // withAlpha replaces the mixed fill's alpha rather than scaling it.
    if (! enabled)
        fill = fill.withAlpha (disabledFillAlpha);
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, cornerRadius);

    // A missing property reads as a void var, which converts to false, so the overlay shows.
    if (button.getToggleState() && ! (bool) button.getProperties()[ComponentProperties::suppressToggleOverlay])
    {
        g.setColour (juce::Colours::white.withAlpha (enabled ? toggleOverlayAlpha : disabledToggleOverlayAlpha));
        g.fillRoundedRectangle (bounds, cornerRadius);
    }

    // The press overlay stacks on top of the toggle overlay when both apply.
    if (enabled && shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colours::white.withAlpha (pressOverlayAlpha));
        g.fillRoundedRectangle (bounds, cornerRadius);
    }
}

void PresetSelectorButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // An empty text draws nothing, so icon buttons painted elsewhere keep a bare fill.
    if (button.getButtonText().isEmpty())
        return;

    g.setColour (button.isEnabled() ? juce::Colours::white : juce::Colours::white.withAlpha (disabledTextAlpha));
    g.setFont (getMontserratMediumFont (fontHeight));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
