#pragma once

#include "ui/lookandfeel/InteractiveSlider.h"
#include "ui/lookandfeel/TabView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class GaldrenAudioProcessor;

/** The editor's amps tab: one of the two amp channels at a time ("channelSwitch" above 0.5 is
    the 7170), drawn from its picture with nine knobs on it, the lamp that shows and switches the
    amp tab's bypass, an invisible button over the other channel's icon that switches the
    channel, and the "+"/"-" button of a card of six toggles (HPF, TIGHT, BRIGHT, SAG, the
    power-amp valve and SAFE).

    The knobs and five of the toggles serve both channels: bindChannel binds them to the other
    channel's parameters. The view listens to no parameter: the editor calls bindChannel,
    updatePowerAmpText and resized when the channel or the valve changes, and repaints it when
    the bypass changes. It reads the channel and the bypass afresh at every paint, layout and
    click. Message thread.
*/
class AmpView : public TabView
{
public:
    explicit AmpView (GaldrenAudioProcessor&);
    ~AmpView() override;

    class KnobLookAndFeel;
    class AdvancedAmpCard;

    /** Binds the knobs and the five channel toggles to the 7170's parameters (true) or the
        glean's. Writes no parameter; a knob held meanwhile goes on in a gesture of the new one. */
    void bindChannel (bool is7170);

    /** "6L6" or "EL84" on the power-amp toggle, from the shown channel's parameter. */
    void updatePowerAmpText();

    /** Opens or closes the card of toggles ("+" opens, "-" closes). */
    void toggleAdvanced();

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    static constexpr int numKnobs = 9;

    bool is7170Shown() const noexcept;
    bool isAmpBypassed() const noexcept;
    juce::Rectangle<float> lampArea() const noexcept;
    /** The six toggles, left to right on the card. */
    std::array<juce::TextButton*, 6> toggles() noexcept;
    void setUpToggle (juce::TextButton& toggle, const juce::String& text);
    void addClickColourFade (juce::TextButton& toggle);
    /** Flips a boolean parameter inside one change gesture. */
    void flipInOneGesture (const char* parameterId);

    GaldrenAudioProcessor& processor;
    std::atomic<float>* channelValue = nullptr;
    std::atomic<float>* ampBypassValue = nullptr;

    juce::Image backgrounds[2];
    juce::Image gleanKnobImage, knob7170Image;
    juce::Image lamp7170PowerImage, lamp7170AllImage, gleanLampImage;
    juce::Image gleanIcon, icon7170;

    std::array<InteractiveSlider, numKnobs> knobs;
    std::array<std::unique_ptr<SliderAttachment>, numKnobs> knobAttachments;
    /** The parameter each knob is bound to, and whether a drag of it is under way. */
    std::array<juce::RangedAudioParameter*, numKnobs> knobParameters {};
    std::array<bool, numKnobs> knobHeld {};
    std::unique_ptr<KnobLookAndFeel> gleanKnobLnf, knob7170Lnf;

    juce::TextButton brightToggle, hpfToggle, powerAmpToggle, tightToggle, safeToggle, sagToggle;
    std::unique_ptr<ButtonAttachment> brightAttachment, hpfAttachment, powerAmpAttachment, safeAttachment, tightAttachment, sagAttachment;

    std::unique_ptr<AdvancedAmpCard> advancedCard;
    juce::TextButton advancedButton { "advanced" };
    juce::TextButton channelButton { "A" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpView)
};
