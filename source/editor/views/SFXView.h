#pragma once

#include "editor/views/sfx/KnobGesture.h"
#include "ui/lookandfeel/InteractiveSlider.h"
#include "ui/lookandfeel/TabView.h"
#include "ui/lookandfeel/rackKnobValueOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class GaldrenAudioProcessor;

/** The editor's effects tab: the delay, reverb and chorus rack drawn from a picture, with its
    knobs, picture switches and a value read-out over each knob while it is turned.

    One knob serves the delay's free time (milliseconds) and its tempo division (an index), by
    the Sync switch; the reverb's decay amount is shown in seconds. Both are driven by the view
    itself instead of an attachment. The view opens and closes the reverb developer card.

    The editor steps animateReverbDecay on every tick while the view shows, calls
    updateDelayTimeKnob after the three delay-time parameters change and after state loads, and
    updateDelayStereoModeDisplay after the stereo mode or the bus layout changes. Message thread.
*/
class SFXView : public TabView
{
public:
    explicit SFXView (GaldrenAudioProcessor&);
    ~SFXView() override;

    class ImageKnobLookAndFeel;
    class ImageToggleButton;
    class ImageStateButton;
    class ReverbDevCard;

    /** Seconds shown for the decay amount: 0.1 ... 10 s in steps of 0.01, 5 s at mid-travel. */
    static const juce::NormalisableRange<double>& reverbDecayDisplayRange();

    /** Gives the Time knob the shape Sync asks for: division indices while synced, the time
        parameter's milliseconds otherwise. Never while the knob is held. */
    void updateDelayTimeKnob();

    /** Shows the stereo mode switch off and disabled while the processor runs one input and one
        output channel. */
    void updateDelayStereoModeDisplay();

    /** The view's animation tick (UiClock time): the Decay knob follows its parameter unless it
        is held, and the value read-outs fade. */
    void animateReverbDecay (juce::uint32 nowMs);

    /** Opens the reverb developer card, or closes it at once when it is open. */
    void toggleReverbDevCard();

    ReverbDevCard* getReverbDevCard() const noexcept { return reverbDevCard.get(); }

    /** The alt-click reset of the Time knob, heard through the knob's mouse events. */
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

private:
    enum Knob
    {
        delayTime,
        delayFeedback,
        delayModDepth,
        delayMix,
        delayLevel,
        reverbPredelay,
        reverbDecay,
        reverbHpf,
        reverbLpf,
        reverbMix,
        reverbShimmer,
        chorusRate,
        chorusDepth,
        chorusMix,
        numKnobs
    };

    void setUpDelayTimeKnob();
    void setUpReverbDecayKnob();
    void writeDelayTimeKnobValue();
    void resetDelayTimeToDefault();
    void setDecayKnobFromParameter();
    bool isHeld (Knob, const KnobGesture&) const;
    juce::String overlayText (Knob) const;
    void closeReverbDevCardLater();

    juce::RangedAudioParameter* parameter (const char* id) const;
    juce::RangedAudioParameter* delayTimeParameterForShape() const;

    GaldrenAudioProcessor& processor;

    juce::Image revSwitchOnImage, dlySwitchOnImage, choSwitchOnImage, dlyStereoModeImage, dlySyncLedImage;
    juce::Image dlyChorusImage, dlyVibratoImage, choPostLedImage, dlyKnobImage, revKnobImage, choKnobImage;

    std::unique_ptr<ImageKnobLookAndFeel> delayKnobLookAndFeel, reverbKnobLookAndFeel, chorusKnobLookAndFeel;
    std::array<InteractiveSlider, numKnobs> knobs;

    std::unique_ptr<ImageToggleButton> delayOnSwitch;
    std::unique_ptr<ImageStateButton> delayModModeSwitch;
    std::unique_ptr<ImageToggleButton> delayStereoModeSwitch, delaySyncSwitch, reverbOnSwitch, chorusOnSwitch;
    std::unique_ptr<ImageStateButton> chorusPrePostSwitch;

    // After the knobs they refer to, so they go first.
    std::array<std::unique_ptr<rackKnobValueOverlay>, numKnobs> overlays;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numKnobs> attachments;
    KnobGesture delayTimeGesture, decayGesture;

    bool delayTimeKnobSynced = false;
    bool settingDecayKnob = false;

    std::unique_ptr<ReverbDevCard> reverbDevCard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SFXView)
};
