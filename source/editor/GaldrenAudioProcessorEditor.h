#pragma once

#include "editor/HeaderDecorations.h"
#include "editor/LevelMeter.h"
#include "processor/ProcessTick.h"
#include "ui/lookandfeel/InteractiveSlider.h"
#include "ui/lookandfeel/SliderValueFlash.h"
#include "ui/lookandfeel/TabButton.h"
#include "ui/lookandfeel/WidgetAnimationStep.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class GaldrenAudioProcessor;
class InfoCard;
class PedalsView;
class AmpView;
class CabView;
class SFXView;
class TunerSession;

namespace huxDSP::presets
{
class Controller;
} // namespace huxDSP::presets

/** The plug-in editor window, 992 x 720: a header with the INPUT, GATE and OUTPUT knobs and
    their meters, the four tabs, the preset bar, the logo, TUNER and mono/stereo buttons, and
    below it one of four tab views (pedals, amps, cabs, effects). Over everything it can show the
    tuner and the 7170 developer card.

    Its tick, on the process's 16 ms ProcessTick right after its processor's, is the user
    interface's one clock: it steps the widget kit's animations on the UiClock, lets the
    processor service its cab slots and idle meters, keeps the preset bar in step with the
    processor, tells of user IRs that a restored state could not load, and repaints the
    meters. Parameter notifications, which may come from any thread, only set bits that the
    next tick turns into view updates. Message thread.
*/
class GaldrenAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::AudioProcessorValueTreeState::Listener,
                                    private juce::ChangeListener
{
public:
    explicit GaldrenAudioProcessorEditor (GaldrenAudioProcessor&);
    ~GaldrenAudioProcessorEditor() override;

    class PresetBarLNF;
    class MasterKnobLookAndFeel;

    /** The preset store: preset ids to files, loads and saves (PresetImpl.h). */
    class PresetImpl;

    /** The developer card of the 7170 channel's voicing constants (Amp7170DevPanel.h). */
    class Amp7170DevPanel;

    /** A transparent area over the whole editor, just under an overlay: a press on it (that
        is, beside the overlay) runs its callback and reaches nothing below. */
    class OverlayClickCatcher;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Brings the view up to date on each process tick (see the class comment); public so that
        tests can step the editor on a fake clock. */
    void updateView();

    /** Any thread: marks the work the parameter's change asks for, which the next tick does. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** 0 pedals, 1 amps, 2 cabs, 3 effects: shows that view and keeps it in "uiLastTab". */
    void setActiveTab (int tabIndex);
    int getActiveTab() const noexcept { return activeTab; }

    /** Opens the tuner over the editor, or closes it (stopping the tuner and its mute). */
    void toggleTuner();
    bool isTunerOpen() const noexcept { return tunerSession != nullptr; }

    /** Opens the info card under the logo, or closes it. */
    void toggleInfoCard();
    InfoCard* getInfoCard() const noexcept { return infoCard.get(); }

    /** Starts the fading highlight over the preset bar (after a click on it or a preset load). */
    void startPresetBarClickFlash();

    /** Brings every view up to the processor's state (after a preset load). */
    void refreshAllViews();

    // The parts, for the host window's tests.
    TabButton& getTabButton (int tabIndex) noexcept { return *tabButtons[(size_t) tabIndex]; }
    juce::Component* getTabView (int tabIndex) const noexcept;
    juce::TextButton& getMonoStereoButton() noexcept { return monoStereoButton; }
    juce::TextButton& getTunerButton() noexcept { return tunerButton; }
    juce::TextButton& getLogoButton() noexcept { return logoButton; }
    InteractiveSlider& getInputKnob() noexcept { return inputKnob; }
    juce::Component* getTunerPanel() const noexcept;
    juce::Component& getDevPanel() const noexcept;
    CabView& getCabView() const noexcept { return *cabView; }
    huxDSP::presets::Controller& getPresetController() const noexcept { return *presetController; }
    juce::Rectangle<int> getInputMeterBounds() const noexcept { return inputLevelMeter.getBounds(); }
    juce::Rectangle<int> getOutputMeterBounds() const noexcept { return outputLevelMeter.getBounds(); }

private:
    /** Work that parameter notifications ask of the next tick: one bit per kind. */
    enum PendingWork : juce::uint32
    {
        channelWork = 1u << 0,
        powerAmpWork = 1u << 1,
        chorusPrePostWork = 1u << 2,
        tabBypassWork = 1u << 3,
        ampBypassWork = 1u << 4,
        cabSwitchWork = 1u << 5,
        cabEqWork = 1u << 6,
        delayStereoModeWork = 1u << 7,
        monoStereoWork = 1u << 8,
        delayTimeWork = 1u << 9,
        vintageModeWork = 1u << 10
    };

    struct WatchedParameter
    {
        const char* id;
        juce::uint32 work;
    };

    static const std::array<WatchedParameter, 18> watchedParameters;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void runPendingWork (juce::uint32 work);

    void syncPresetBarFromProcessor();
    void checkBusLayoutChange();
    void pollForDefaultPreset();
    void stepAnimations (juce::uint32 nowMs);
    bool stepPresetBarHighlight (juce::uint32 nowMs);
    HeaderDecorations::Description describeHeaderDecorations() const;
    void updateChannelView();
    void refreshCabEq();
    void updateDevPanelVisibility();
    void updateTabBypassIndicators();
    void updateMonoStereoButton();
    void monoStereoClicked();
    void flipTabBypass (int tabIndex);
    void bringOverlaysToFront();
    void paintViewsFromImages (bool fromImages);
    juce::Rectangle<int> tunerBounds() const;
    juce::Rectangle<int> infoCardBounds() const;
    void updateBackgroundCache();
    void setupHeaderKnob (InteractiveSlider& knob, juce::Label& label, const juce::String& caption);
    void wireKnobHover (InteractiveSlider& knob);
    std::unique_ptr<SliderValueFlash> makeValueFlash (InteractiveSlider& knob, juce::Label& label, const juce::String& caption, const char* parameterId);
    bool isDialogOrMenuOpen() const;
    bool readSwitch (const char* parameterId) const;
    void flipSwitchInOneGesture (const char* parameterId);

    std::unique_ptr<OverlayClickCatcher> tunerCatcher, infoCardCatcher;
    int lastInputChannels = -1, lastOutputChannels = -1;
    bool lastPrepared = false;
    GaldrenAudioProcessor& processor;

    juce::Image backgroundImage, backgroundCache;
    juce::TextButton logoButton;
    juce::TextButton tunerButton { "TUNER" };
    bool rememberedTunerMute = true;
    std::unique_ptr<TunerSession> tunerSession; // its panel is the tuner overlay
    std::unique_ptr<InfoCard> infoCard;
    std::unique_ptr<Amp7170DevPanel> devPanel;
    bool devPanelEnabled = false;

    int activeTab = 1;

    TabButton pedalsTab, ampsTab, cabsTab, sfxTab;
    std::array<TabButton*, 4> tabButtons { &pedalsTab, &ampsTab, &cabsTab, &sfxTab };
    std::unique_ptr<PedalsView> pedalsView;
    std::unique_ptr<AmpView> ampView;
    std::unique_ptr<CabView> cabView;
    std::unique_ptr<SFXView> sfxView;

    InteractiveSlider inputKnob, outputKnob, gateKnob;
    juce::Label inputLabel, outputLabel, gateLabel;
    std::unique_ptr<SliderValueFlash> inputFlash, gateFlash, outputFlash;
    juce::TextButton monoStereoButton { "MO" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> inputAttachment, outputAttachment, gateAttachment;
    std::unique_ptr<MasterKnobLookAndFeel> masterKnobLnf;

    std::unique_ptr<PresetImpl> presetStore;
    std::unique_ptr<huxDSP::presets::Controller> presetController;
    bool waitingForDefaultPreset = true;

    LevelMeter inputLevelMeter, outputLevelMeter;
    juce::SharedResourcePointer<WidgetAnimationStep> widgetAnimations; // one for every open editor
    juce::uint32 barClickMs = 0; // 0: no highlight
    std::unique_ptr<PresetBarLNF> presetBarLnf;
    std::unique_ptr<HeaderDecorations> headerDecorations; // the tab dot, the logo, the TUNER icon and the bar highlight

    /** Set by parameterChanged on any thread, taken whole by the next tick. */
    std::atomic<juce::uint32> pendingWork { 0 };

    std::optional<ProcessTick::Subscription> tick; // from the end of construction to the start of destruction

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GaldrenAudioProcessorEditor)
};
