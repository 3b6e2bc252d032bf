/*
 * The face is "ON" in white, or "OFF" in the accent red.
 */
#include "ui/lookandfeel/OnOffButton.h"

#include "ui/lookandfeel/Palette.h"

ParameterFaceButton::Face OnOffButton::faceFor (bool parameterOn) const
{
    if (parameterOn)
        return { "ON", juce::Colours::white };
    return { "OFF", Palette::accentRed };
}
