#pragma once

#include "editor/GaldrenAudioProcessorEditor.h"
#include "ui/lookandfeel/TabView.h"

class GaldrenAudioProcessor;

/** The editor's cabs tab: the cab EQ card, the EQ and UNMUD lamps and the two cabinet slots with
    their impulse-response choosers, switches, knobs and blend and room sliders. Its knobs use
    the knob look-and-feel the editor hands in. Message thread. */
class CabView : public TabView
{
public:
    CabView (GaldrenAudioProcessor&, GaldrenAudioProcessorEditor::MasterKnobLookAndFeel& knobLookAndFeel);
    ~CabView() override;

    class CabViewLNF;
    class XYSliderLookAndFeel;

private:
    GaldrenAudioProcessor& processor;
    GaldrenAudioProcessorEditor::MasterKnobLookAndFeel& knobLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabView)
};
