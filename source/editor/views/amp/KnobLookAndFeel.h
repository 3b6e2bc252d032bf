#pragma once

#include "editor/views/AmpView.h"
#include "editor/views/RotatingImageKnobLookAndFeel.h"

/** An amp channel's knob: its picture, kept square and centred, turned to the position the
    framework passes. Message thread. */
class AmpView::KnobLookAndFeel : public RotatingImageKnobLookAndFeel
{
public:
    explicit KnobLookAndFeel (juce::Image knobImage)
        : RotatingImageKnobLookAndFeel (std::move (knobImage), AngleFrom::positionArgument, ImageArea::centredSquare)
    {
    }
};
