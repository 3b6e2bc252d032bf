#pragma once

#include "editor/views/CabView.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The cab view's horizontal blend and room sliders: a thin grey track, a white fill up to the
    thumb (none while the slider is disabled or its "huxHideProgressFill" property is true), soft
    shadows either side of the thumb and a white round thumb. The view owns one. Message thread. */
class CabView::XYSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** sliderPos is the thumb centre's x in pixels, as the framework passes it. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};
