#pragma once

#include "editor/views/PedalsView.h"
#include "editor/views/RotatingImageKnobLookAndFeel.h"

/** A pedal's knob: its picture, stretched over the knob, turned to the slider's current value.
    Message thread. */
class PedalsView::ImageKnobLookAndFeel : public RotatingImageKnobLookAndFeel
{
public:
    explicit ImageKnobLookAndFeel (juce::Image knobImage)
        : RotatingImageKnobLookAndFeel (std::move (knobImage), AngleFrom::sliderValue, ImageArea::wholeBounds)
    {
    }
};
