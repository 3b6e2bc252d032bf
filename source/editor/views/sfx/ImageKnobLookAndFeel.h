#pragma once

#include "editor/views/RotatingImageKnobLookAndFeel.h"
#include "editor/views/SFXView.h"

/** A rack knob: its picture, stretched over the knob, turned to the position the framework
    passes. Message thread. */
class SFXView::ImageKnobLookAndFeel : public RotatingImageKnobLookAndFeel
{
public:
    explicit ImageKnobLookAndFeel (juce::Image knobImage)
        : RotatingImageKnobLookAndFeel (std::move (knobImage), AngleFrom::positionArgument, ImageArea::wholeBounds)
    {
    }
};
