#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GaldrenAudioProcessor;

/** Chooses the impulse response of one cabinet slot, from the factory list or from the user's
    own files, between "<" and ">" arrows. Message thread. */
class CabSelector : public juce::Component
{
public:
    /** parameterId is the slot's cab-index parameter ("cab1Index" or "cab2Index"); caption
        names the slot ("CAB 1"). */
    CabSelector (GaldrenAudioProcessor&, const juce::String& parameterId, const juce::String& caption);
    ~CabSelector() override;

    class CabSelectorLookAndFeel;

    /** True while the impulse-response menu is open: the selector then keeps its combo box lit. */
    bool menuOpen = false;

private:
    GaldrenAudioProcessor& processor;
    const juce::String parameterId;
    const juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabSelector)
};
