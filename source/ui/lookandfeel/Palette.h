#pragma once

#include <juce_graphics/juce_graphics.h>

/** The named colours of the editor's buttons, knobs and bars. A pressed control shows
    buttonFillHover.brighter (0.05f). */
namespace Palette
{
/** Resting fill of buttons, the cab selector's arrows and combo box, the header knobs' bodies
    and the preset bar's buttons. */
extern const juce::Colour buttonFill;
/** Hover target of buttonFill. */
extern const juce::Colour buttonFillHover;
/** Click-flash colour (the preset bar's click highlight, the tuner's mute button). */
extern const juce::Colour flashFill;
/** Shade over the header logo while it is hovered. */
extern const juce::Colour darkShade;
/** Track of the cab view's horizontal sliders. */
extern const juce::Colour sliderTrack;
/** The "OFF" text of an on/off button and the "PH" of a phase-flip button that is on. */
extern const juce::Colour accentRed;

/** The fill of a control at a hover amount (0 ... 1): buttonFill moved towards buttonFillHover. */
juce::Colour hoverMix (float hoverAmount);
/** The fill of a pressed control: buttonFillHover brightened by 0.05. */
juce::Colour pressedFill();
} // namespace Palette
