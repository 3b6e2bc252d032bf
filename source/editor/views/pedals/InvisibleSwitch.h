#pragma once

#include "editor/views/PedalsView.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** An invisible click area that flips a boolean parameter inside one change gesture, over a
    switch the view paints; after a click it repaints its parent's area under it, so the picture
    follows. Any other kind of parameter, or an unknown id, is left alone. Paints nothing.
    Message thread. */
class PedalsView::InvisibleSwitch : public juce::Component
{
public:
    InvisibleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::AudioProcessorValueTreeState& state;
    const juce::String parameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InvisibleSwitch)
};
