#pragma once

#include "ui/lookandfeel/TabView.h"

class GaldrenAudioProcessor;

/** The editor's effects tab: the delay, reverb and chorus rack drawn from a picture, with its
    knobs and picture switches. Message thread. */
class SFXView : public TabView
{
public:
    explicit SFXView (GaldrenAudioProcessor&);
    ~SFXView() override;

    class ImageKnobLookAndFeel;
    class ImageToggleButton;
    class ImageStateButton;

private:
    GaldrenAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SFXView)
};
