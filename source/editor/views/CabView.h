#pragma once

#include "processor/PluginStateFormat.h"
#include "ui/lookandfeel/InteractiveSlider.h"
#include "ui/lookandfeel/OnOffButton.h"
#include "ui/lookandfeel/PhaseFlipButton.h"
#include "ui/lookandfeel/SliderValueFlash.h"
#include "ui/lookandfeel/TabView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class CabSelector;
class GaldrenAudioProcessor;

/** The editor's cabs tab: the cab EQ card across the top, the EQ and UNMUD lamps under it, and
    the two cabinet slots, each with its impulse-response chooser, on/off and phase buttons and
    level and delay knobs; between them the RANDO button, the blend slider with its readout of
    the two cabs' shares, and the short-room slider.

    The view listens to no parameter: the editor calls the refresh operations when the cab
    switches, the EQ switches or the whole state change, and steps animate from its timer. The
    blend follows the cab switches: switching one cab off moves it fully to the other, and
    switching both on again brings back the blend the user had. Message thread.
*/
class CabView : public TabView
{
public:
    /** knobLookAndFeel draws the four knobs and must outlive the view. */
    CabView (GaldrenAudioProcessor&, juce::LookAndFeel& knobLookAndFeel);
    ~CabView() override;

    class CabViewLNF;
    class XYSliderLookAndFeel;
    class EqCard;

    /** Selects an impulse response for cab 2 (cab == 2) or cab 1 (anything else), as a preset
        asks: factory response 1 when resetToFactoryFirst; else user response index (at least 1,
        at most the bank's size; factory response 1 with an empty bank) or factory response
        index (clamped to the factory list). */
    void selectCab (int cab, bool useUserIr, int index, bool resetToFactoryFirst);

    /** After a state restore that sent cabs to their first factory IR because their user IR
        files did not load: both selectors show what the processor plays, and a notice names
        each file and why it did not load. Nothing when there are none. */
    void tellUserIrFallBacks (const std::vector<PluginStateFormat::UnloadedUserIr>& fellBack);

    /** Shows the EQ section on while "cabEqBypass" is a boolean parameter below 0.5, and the
        UNMUD section while "unmudOn" is on. */
    void refreshEqCard();

    /** Sets the EQ lamp's toggle (on = EQ active) from "cabEqBypass" without a notification. */
    void syncEqToggle();

    /** When a cab was switched off, moves "cabBlend" fully to the other cab (leaving it when
        both are off) after keeping the blend; when both are on again, brings the kept blend
        back. Notifies the host without a gesture. */
    void updateBlendForCabSwitches();

    /** Shows the blend the cab switches imply (cab 1 only 0, cab 2 only 1, none 0.5) without
        writing the parameter; the blend slider is enabled only while both cabs are on. */
    void updateCabEnableAndBlend();

    /** Writes the readout under the blend slider from the slider's value. */
    void updateBlendLabel();

    /** The readout of a blend: "100% CAB 1" at 0, "100% CAB 2" at 1, else cab 1's share
        (truncated, in single precision) and cab 2's, as "70% / 30%". */
    static juce::String blendReadout (float blend);

    /** RANDO: a new random response for each cab, never its current one and, in the same
        list, never the other cab's new one while the list has room. */
    void randomiseCabs();

    /** One animation step at nowMs (UiClock time): the value flashes, the EQ card, the UNMUD
        lamp's area when the activity level moved, the flashing selectors. */
    void animate (juce::uint32 nowMs, float unmudActivity);

    /** A random index in 1 ... count other than current and, while another remains, other than
        avoid; none when count is below 2. Draws from the calling thread's own generator. */
    static std::optional<int> pickRandomIrIndex (int count, int current, std::optional<int> avoid);
    static std::optional<int> pickRandomIrIndex (int count, int current, std::optional<int> avoid, std::mt19937& generator);

    /** What RANDO knows of one cab: its list (user bank or factory), its current index there
        and that list's size. */
    struct RandomCabChoice
    {
        bool userList;
        int current;
        int count;
    };

    /** RANDO's picks for the two cabs: cab 2 avoids cab 1's pick when both use the same list. */
    static std::pair<std::optional<int>, std::optional<int>> pickRandomCabs (RandomCabChoice cab1, RandomCabChoice cab2, std::mt19937& generator);

    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    // The parts, for the editor and for tests.
    EqCard& getEqCard() noexcept { return *eqCard; }
    CabSelector& getCabSelector (int cab) noexcept { return cab == 2 ? *cabSelector2 : *cabSelector1; }
    InteractiveSlider& getBlendSlider() noexcept { return blendSlider; }
    juce::Label& getBlendLabel() noexcept { return blendLabel; }
    InteractiveSlider& getRoomSlider() noexcept { return roomSlider; }
    juce::Label& getRoomLabel() noexcept { return roomLabel; }
    /** Knobs in the order level 1, delay 1, level 2, delay 2, with their captions. */
    InteractiveSlider& getKnob (int index) noexcept { return knobs[(size_t) index]; }
    juce::Label& getKnobLabel (int index) noexcept { return knobLabels[(size_t) index]; }
    juce::TextButton& getEqToggle() noexcept { return eqToggle; }
    juce::TextButton& getUnmudToggle() noexcept { return unmudToggle; }
    juce::TextButton& getRandoButton() noexcept { return randoButton; }

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    static constexpr int numKnobs = 4;

    bool isOn (const std::atomic<float>* rawValue) const noexcept { return rawValue != nullptr && rawValue->load() > 0.5f; }
    bool isEqActive() const noexcept;
    void setUpKnobs();
    void setUpSliders();
    void onEqToggleClicked();

    GaldrenAudioProcessor& processor;
    juce::LookAndFeel& knobLookAndFeel;

    // Members go in reverse order of declaration: the attachments first, then the flashes, the
    // controls and labels, the selectors, the owned looks, and the EQ card last.
    std::unique_ptr<EqCard> eqCard;
    std::unique_ptr<CabViewLNF> cabViewLnf;
    std::unique_ptr<XYSliderLookAndFeel> xySliderLnf;
    std::unique_ptr<CabSelector> cabSelector1, cabSelector2;

    juce::TextButton eqToggle, unmudToggle, randoButton{ "RANDO" };
    OnOffButton onButton1, onButton2;
    PhaseFlipButton phaseButton1, phaseButton2;
    std::array<InteractiveSlider, numKnobs> knobs;
    std::array<juce::Label, numKnobs> knobLabels;
    InteractiveSlider blendSlider, roomSlider;
    juce::Label blendLabel, roomLabel;

    std::array<std::unique_ptr<SliderValueFlash>, numKnobs> knobFlashes;
    std::unique_ptr<SliderValueFlash> roomFlash;

    std::array<std::unique_ptr<SliderAttachment>, numKnobs> knobAttachments;
    std::unique_ptr<SliderAttachment> blendAttachment, roomAttachment;
    std::unique_ptr<ButtonAttachment> onAttachment1, onAttachment2, phaseAttachment1, phaseAttachment2, unmudAttachment;

    const std::atomic<float>* cab1OnValue = nullptr;
    const std::atomic<float>* cab2OnValue = nullptr;
    const std::atomic<float>* unmudOnValue = nullptr;
    juce::AudioParameterBool* eqBypassParameter = nullptr;
    float savedBlend = 0.5f;
    bool bothCabsWereOn = true;
    float lastUnmudActivity = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabView)
};
