/*
 * The text is always "PH". Only the colour shows the parameter state.
 */
#include "ui/lookandfeel/PhaseFlipButton.h"

#include "ui/lookandfeel/Palette.h"

ParameterFaceButton::Face PhaseFlipButton::faceFor (bool parameterOn) const
{
    return { "PH", parameterOn ? Palette::accentRed : juce::Colours::white };
}
