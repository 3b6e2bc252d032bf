#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws nothing for text buttons and linear sliders: invisible click areas over pictures the
    views paint themselves, and sliders drawn by their owner. Rotary sliders, toggle buttons and
    everything else keep the framework's drawing. Stateless: one program-wide instance, which
    components only point at. Message thread.
*/
class NoDrawLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The shared instance, made on first use and kept until the program (or module) exits. */
    static NoDrawLookAndFeel& getInstance();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

private:
    NoDrawLookAndFeel() = default;
};
