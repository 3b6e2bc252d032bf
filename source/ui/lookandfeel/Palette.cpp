/*
 * Defines the palette colours from ARGB strings. It also derives two fills: one mixed by hover
 * amount and one for a pressed control.
 */
#include "ui/lookandfeel/Palette.h"

namespace Palette
{
const juce::Colour buttonFill = juce::Colour::fromString ("#FF383838");
const juce::Colour buttonFillHover = juce::Colour::fromString ("#FF4C4C4C");
const juce::Colour flashFill = juce::Colour::fromString ("#FF7A7A7A");
const juce::Colour darkShade = juce::Colour::fromString ("#FF161616");
const juce::Colour sliderTrack = juce::Colour::fromString ("#FF2D2D2D");
const juce::Colour accentRed = juce::Colour::fromString ("#FFD90429");

juce::Colour hoverMix (float hoverAmount)
{
    // An amount of 0 gives buttonFill and 1 gives buttonFillHover. For example, 0.5 lies halfway
    // between them.
    return buttonFill.interpolatedWith (buttonFillHover, hoverAmount);
}

juce::Colour pressedFill()
{
    return buttonFillHover.brighter (0.05f);
}
} // namespace Palette
