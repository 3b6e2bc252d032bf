#pragma once

#include "ui/lookandfeel/TabView.h"

class GaldrenAudioProcessor;

/** The editor's pedals tab: three effect pedals drawn from a picture, with their knobs, foot
    switches, lamps and mode switch. Message thread. */
class PedalsView : public TabView
{
public:
    explicit PedalsView (GaldrenAudioProcessor&);
    ~PedalsView() override;

    class ImageKnobLookAndFeel;
    class LedImage;
    class InvisibleSwitch;

private:
    GaldrenAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalsView)
};
