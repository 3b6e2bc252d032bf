#pragma once

#include "editor/views/AmpView.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The plain shadowed card behind the amp view's advanced toggles: the default panel with
    tighter corners and shadows. It only paints. Message thread. */
class AmpView::AdvancedAmpCard : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
};
