#pragma once

#include "editor/GaldrenAudioProcessorEditor.h"
#include "ui/lookandfeel/InteractiveSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** "7170 DEV CARD": lets a sound designer tune the 7170 channel's voicing constants while
    listening. One row per constant, a slider, an on/off button or a button that cycles through
    choices, each with its value text. The values live in the processor (not saved, defaults in
    every new processor); each change is stored and then raises the processor's voicingDirty,
    so the next audio block takes it. The cab EQ text flag raises no dirty flag: it sends the
    processor's change message, which the editor passes to the cab EQ card.

    While it shows, the card reads the values back every 50 ms, so it follows changes made
    elsewhere; that refresh writes nothing. Hidden, it reads nothing, and it reads them at once
    when it shows again. Rows are laid out sliders first, then on/off rows, then choices.
    Message thread.
*/
class GaldrenAudioProcessorEditor::Amp7170DevPanel : public juce::Component,
                                                     private juce::Timer
{
public:
    explicit Amp7170DevPanel (GaldrenAudioProcessor&);
    ~Amp7170DevPanel() override;

    /** Writes every row's control and value text from the processor, without writing back. */
    void refreshRows();

    /** Whether the card follows the processor's values on its 50 ms refresh (only while it shows). */
    bool isFollowingTheProcessor() const noexcept { return isTimerRunning(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    /** What every row has: its two labels and how it reads, writes and shows its value. */
    template <typename Value>
    struct Row
    {
        juce::Label nameLabel, valueLabel;
        std::function<Value()> getValue;
        std::function<void (Value)> setValue;
        std::function<juce::String (Value)> formatValue;
    };

    struct SliderRow : Row<float>
    {
        InteractiveSlider slider;
    };

    struct ToggleRow : Row<bool>
    {
        juce::TextButton button;
        juce::String offText, onText;
    };

    struct ChoiceRow : Row<int>
    {
        juce::TextButton button;
        juce::StringArray choices;
    };

    void timerCallback() override;

    void addSliderRow (const juce::String& name, float minimum, float maximum, float step, std::function<float()> getter, std::function<void (float)> setter, std::function<juce::String (float)> formatter);
    void addToggleRow (const juce::String& name, const juce::String& offText, const juce::String& onText, std::function<bool()> getter, std::function<void (bool)> setter, std::function<juce::String (bool)> formatter);
    void addChoiceRow (const juce::String& name, const juce::StringArray& choices, std::function<int()> getter, std::function<void (int)> setter, std::function<juce::String (int)> formatter);

    /** A new row at the end of rows, its functions stored and its name label added; the caller
        adds its control, then its value label. */
    template <typename RowType, typename Value>
    RowType& appendRow (std::vector<std::unique_ptr<RowType>>& rows, const juce::String& name, std::function<Value()> getter, std::function<void (Value)> setter, std::function<juce::String (Value)> formatter);
    void addRowButton (juce::TextButton& button);

    /** Stores a value into a voicing constant, then marks the voicing dirty. */
    template <typename Value>
    std::function<void (Value)> voicingSetter (std::atomic<Value>& member);

    GaldrenAudioProcessor& processor;
    juce::Label titleLabel;
    bool refreshing = false;
    std::vector<std::unique_ptr<SliderRow>> sliderRows;
    std::vector<std::unique_ptr<ToggleRow>> toggleRows;
    std::vector<std::unique_ptr<ChoiceRow>> choiceRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Amp7170DevPanel)
};
