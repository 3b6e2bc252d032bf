#pragma once

#include "ui/lookandfeel/TabView.h"

class GaldrenAudioProcessor;

/** The editor's amps tab: one of the two amp channels at a time, drawn from pictures, with its
    knobs, lamp, channel switch and the card of advanced toggles. Message thread. */
class AmpView : public TabView
{
public:
    explicit AmpView (GaldrenAudioProcessor&);
    ~AmpView() override;

    class KnobLookAndFeel;
    class AdvancedAmpCard;

private:
    GaldrenAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpView)
};
