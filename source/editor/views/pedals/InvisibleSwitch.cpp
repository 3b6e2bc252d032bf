#include "editor/views/pedals/InvisibleSwitch.h"

PedalsView::InvisibleSwitch::InvisibleSwitch (juce::AudioProcessorValueTreeState& s, const juce::String& id)
    : state (s), parameterId (id)
{
}

void PedalsView::InvisibleSwitch::mouseDown (const juce::MouseEvent&)
{
    if (auto* parameter = dynamic_cast<juce::AudioParameterBool*> (state.getParameter (parameterId)))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->get() ? 0.0f : 1.0f);
        parameter->endChangeGesture();
    }

    if (auto* parent = getParentComponent())
        parent->repaint (getBoundsInParent());
}
