#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary knob drawn as one picture turned to the knob's angle about the centre of the knob's
    bounds. The views' knob look-and-feels differ only in where the angle comes from and where
    the picture goes, which they choose here. An invalid picture draws nothing at all. The
    picture is kept by reference count. Message thread.
*/
class RotatingImageKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    enum class AngleFrom
    {
        positionArgument, // the slider position the framework passes to the call
        sliderValue       // the slider's current value as a proportion of its length
    };

    enum class ImageArea
    {
        centredSquare, // the square of side min (width, height) centred in the bounds
        wholeBounds    // stretched over the bounds
    };

    RotatingImageKnobLookAndFeel (juce::Image knobImage, AngleFrom, ImageArea);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    const juce::Image image;
    const AngleFrom angleFrom;
    const ImageArea imageArea;
};
