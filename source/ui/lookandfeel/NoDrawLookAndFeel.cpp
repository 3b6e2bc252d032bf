/*
 * Empty overrides that paint nothing for text button backgrounds, button text and linear sliders,
 * behind one static instance.
 */
#include "ui/lookandfeel/NoDrawLookAndFeel.h"

NoDrawLookAndFeel& NoDrawLookAndFeel::getInstance()
{
    static NoDrawLookAndFeel instance;
    return instance;
}

void NoDrawLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void NoDrawLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}

void NoDrawLookAndFeel::drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle, juce::Slider&)
{
}
