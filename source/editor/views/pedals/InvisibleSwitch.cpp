/*
 * Turns a click on an invisible area into one gesture-wrapped toggle of a parameter, then repaints
 * the parent beneath it so the painted switch shows the new state.
 */
#include "editor/views/pedals/InvisibleSwitch.h"

#include "editor/views/ParameterGesture.h"

PedalsView::InvisibleSwitch::InvisibleSwitch (juce::AudioProcessorValueTreeState& s, const juce::String& id)
    : state (s), parameterId (id)
{
}

void PedalsView::InvisibleSwitch::mouseDown (const juce::MouseEvent&)
{
    toggleParameterInOneGesture (state.getParameter (parameterId));

    if (auto* parent = getParentComponent())
        parent->repaint (getBoundsInParent());
}
