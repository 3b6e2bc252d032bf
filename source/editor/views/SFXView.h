#pragma once

#include "ui/lookandfeel/TabView.h"

class GaldrenAudioProcessor;

/** The effects tab: the delay, reverb and chorus rack. */
class SFXView : public TabView
{
public:
    class ReverbDevCard;

    explicit SFXView (GaldrenAudioProcessor&);
    ~SFXView() override;

private:
    GaldrenAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SFXView)
};
