#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CabView;
class GaldrenAudioProcessor;

/** The plug-in editor window. */
class GaldrenAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    private juce::Timer
{
public:
    explicit GaldrenAudioProcessorEditor (GaldrenAudioProcessor&);
    ~GaldrenAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

    class PresetBarLNF;
    class PresetImpl;
    class MasterKnobLookAndFeel;

    /** The developer card of the 7170 channel's voicing constants (Amp7170DevPanel.h). */
    class Amp7170DevPanel;

    /** The cabs tab, once it exists; the preset store re-selects its cabs after a load. */
    std::unique_ptr<CabView> cabView;

private:
    void timerCallback() override;

    GaldrenAudioProcessor& processor;
    std::unique_ptr<PresetBarLNF> presetBarLnf;
    std::unique_ptr<MasterKnobLookAndFeel> masterKnobLnf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GaldrenAudioProcessorEditor)
};
