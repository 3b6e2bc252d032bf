#include "editor/views/CabView.h"

CabView::CabView (GaldrenAudioProcessor& p, GaldrenAudioProcessorEditor::MasterKnobLookAndFeel& knobLnf)
    : TabView (nullptr, 0), processor (p), knobLookAndFeel (knobLnf)
{
}

CabView::~CabView() = default;
