#pragma once

#include "ui/lookandfeel/InteractiveSlider.h"
#include "ui/lookandfeel/TabView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class GaldrenAudioProcessor;

/** The editor's pedals tab: the compressor, the overdrive and the boost drawn from a picture,
    with their knobs, foot switches, lamps and the overdrive's mode switch.

    Everything is bound to the parameters through attachments: a foot switch is an invisible
    toggle button whose lamp follows it, the pressed foot switch and the mode lever are painted
    over the picture. The controls keep fixed pixel positions whatever the view's size. The
    view listens to no parameter; the editor repaints it when the vintage mode changes.
    Message thread.
*/
class PedalsView : public TabView
{
public:
    explicit PedalsView (GaldrenAudioProcessor&);
    ~PedalsView() override;

    class ImageKnobLookAndFeel;
    class LedImage;
    class InvisibleSwitch;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void setupPedalKnob (InteractiveSlider& knob, const char* componentId, juce::LookAndFeel& knobLookAndFeel);
    void setupFootSwitch (juce::ToggleButton& footSwitch, const char* componentId);
    std::unique_ptr<LedImage> makeLedImage (juce::Button& footSwitch, const juce::Image& image, const char* componentId);
    void placeKnobOnGrid (InteractiveSlider& knob, int gridX, int gridY, const juce::Image& knobImage);

    GaldrenAudioProcessor& processor;

    juce::Image compKnobImage, compLedImage, odKnobImage, odLedImage, boostKnobImage, boostLedImage;
    juce::Image compPressedImage, odPressedImage, odSwitchImage, boostPressedImage;

    std::unique_ptr<ImageKnobLookAndFeel> compKnobLnf, odKnobLnf, boostKnobLnf;

    // Lamps and attachments come after the controls they refer to, so they go first.
    InteractiveSlider compKnob, compLevelKnob;
    juce::ToggleButton compSwitch;
    std::unique_ptr<LedImage> compLed;
    std::unique_ptr<SliderAttachment> compKnobAttachment, compLevelAttachment;
    std::unique_ptr<ButtonAttachment> compSwitchAttachment;

    InteractiveSlider odDriveKnob, odToneKnob, odLevelKnob, odBiteKnob;
    juce::ToggleButton odSwitch;
    std::unique_ptr<LedImage> odLed;
    std::unique_ptr<SliderAttachment> odDriveAttachment, odToneAttachment, odLevelAttachment, odBiteAttachment;
    std::unique_ptr<ButtonAttachment> odSwitchAttachment;

    InteractiveSlider boostDriveKnob, boostAmountKnob, boostFreqKnob;
    juce::ToggleButton boostSwitch;
    std::unique_ptr<InvisibleSwitch> vintageSwitch;
    std::unique_ptr<LedImage> boostLed;
    std::unique_ptr<SliderAttachment> boostDriveAttachment, boostAmountAttachment, boostFreqAttachment;
    std::unique_ptr<ButtonAttachment> boostSwitchAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalsView)
};
