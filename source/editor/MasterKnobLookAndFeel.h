#pragma once

#include "editor/GaldrenAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The drawn look of the header knobs (INPUT, GATE, OUTPUT) and the cab view's knobs: a grey
    track arc with a white value arc, a dark round body that lightens with the hover fade, and a
    white pointer dot. Everything scales with the knob's size; a disabled knob dims its arcs and
    pointer but keeps its body. The editor owns one. Message thread.
*/
class GaldrenAudioProcessorEditor::MasterKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Draws at the slider's current value; the position argument is ignored. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
