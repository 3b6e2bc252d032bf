/*
 * Builds a card of rows that each read, write and display one of the processor's atomic voicing
 * values through three stored functions. Every row keeps a getter, a setter and a formatter, and
 * one control per row: a slider, an on/off button or a cycling button. User edits go through the
 * setter, and refreshRows pulls every value back into the controls under the refreshing guard, so
 * a refresh never writes. The timer is tied to visibility, and the rows are held by pointer so the
 * callbacks that capture them stay valid.
 */
#include "editor/Amp7170DevPanel.h"

#include "processor/GaldrenAudioProcessor.h"
#include "ui/lookandfeel/Fonts.h"

#include <cmath>

namespace
{
// This is the period of the read-back timer, started only while the card is visible.
constexpr int refreshMs = 50;
// Row n sits at firstRowY + n * rowPitch, so the third row (n = 2) starts at y 78 and is 20 px
// high, leaving a 4 px gap before the next row.
constexpr int firstRowY = 30, rowPitch = 24, rowHeight = 20;

juce::String decimals (float value, int places)
{
    return juce::String (value, places);
}

juce::String hertz (float value)
{
    // The value is rounded to a whole number, so 439.6 shows as "440 Hz".
    return juce::String ((int) std::round (value)) + " Hz";
}

template <typename Value>
std::function<Value()> reader (const std::atomic<Value>& member)
{
    // The function keeps a reference to the atomic, so the member must outlive every function made
    // from it.
    return [&member] { return member.load(); };
}

/** Index clamped to the list: a negative one gives 0; -1 for an empty list. */
int clampedChoice (int index, const juce::StringArray& choices)
{
    // An index of 7 with five choices gives 4, and -3 gives 0. For an empty list, JUCE's
    // StringArray returns an empty string for index -1.
    return choices.isEmpty() ? -1 : juce::jlimit (0, choices.size() - 1, index);
}

std::function<juce::String (int)> choiceText (const juce::StringArray& choices)
{
    // The list is captured by copy, so the formatter does not depend on the constructor's local
    // arrays.
    return [choices] (int index) { return choices[clampedChoice (index, choices)]; };
}
} // namespace

template <typename Value>
std::function<void (Value)> GaldrenAudioProcessorEditor::Amp7170DevPanel::voicingSetter (std::atomic<Value>& member)
{
    // The function captures this and the member by reference. member = value is an atomic store,
    // made before voicingDirty is raised.
    return [this, &member] (Value value) {
        member = value;
        processor.voicingDirty = true;
    };
}

GaldrenAudioProcessorEditor::Amp7170DevPanel::Amp7170DevPanel (GaldrenAudioProcessor& p)
    : processor (p)
{
    titleLabel.setFont (getMontserratMediumFont (15.0f));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setText ("7170 DEV CARD", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);
    // Clicks on the card and on its rows are taken here rather than by whatever lies beneath the
    // card.
    setInterceptsMouseClicks (true, true);

    const auto twoDecimals = [] (float v) { return decimals (v, 2); };
    const auto onOff = [] (bool on) { return juce::String (on ? "ON" : "OFF"); };

    // On screen, sliders keep the order in which they are added here, whatever the order of the
    // calls that add other kinds of row.
    addSliderRow ("S1", 0.5f, 4.0f, 0.01f, reader (p.s1Gain), voicingSetter (p.s1Gain), twoDecimals);
    addSliderRow ("S2", 0.5f, 4.0f, 0.01f, reader (p.s2Gain), voicingSetter (p.s2Gain), twoDecimals);
    addSliderRow ("S3", 0.5f, 4.0f, 0.01f, reader (p.s3Gain), voicingSetter (p.s3Gain), twoDecimals);
    addToggleRow ("S4 Stage", "OFF", "ON", reader (p.s4StageOn), voicingSetter (p.s4StageOn), onOff);
    addSliderRow ("S4 Gain", 0.5f, 4.0f, 0.01f, reader (p.s4Gain), voicingSetter (p.s4Gain), twoDecimals);
    addSliderRow ("S4 Sat", 0.1f, 7.0f, 0.01f, reader (p.s4Sat), voicingSetter (p.s4Sat), twoDecimals);
    // The value shows with one decimal and a percent sign, so 42.3 shows as "42.3%".
    addSliderRow ("S0 Gain", 0.0f, 100.0f, 0.1f, reader (p.s0Gain), voicingSetter (p.s0Gain), [] (float v) { return decimals (v, 1) + "%"; });
    addSliderRow ("HPF after S1", 40.0f, 400.0f, 1.0f, reader (p.hpfAfterS1), voicingSetter (p.hpfAfterS1), hertz);
    addSliderRow ("LPF after S1", 2000.0f, 12000.0f, 1.0f, reader (p.lpfAfterS1), voicingSetter (p.lpfAfterS1), hertz);
    addSliderRow ("Inverter Gain", 0.25f, 4.0f, 0.01f, reader (p.inverterGain), voicingSetter (p.inverterGain), twoDecimals);
    addSliderRow ("Pre Bloom Mult", 0.1f, 1.0f, 0.01f, reader (p.preBloomMult), voicingSetter (p.preBloomMult), twoDecimals);
    addSliderRow ("Post Bloom Mult", 0.1f, 1.0f, 0.01f, reader (p.postBloomMult), voicingSetter (p.postBloomMult), twoDecimals);
    // Here the button text and the value text are the same two words.
    addToggleRow ("Triode", "OLDtriode", "NEWtriode", reader (p.newTriode), voicingSetter (p.newTriode), [] (bool on) { return juce::String (on ? "NEWtriode" : "OLDtriode"); });

    // A display flag for the cab EQ card, not a sound setting: the editor hears the change message.
    addToggleRow (
        "Cab EQ Text", "SHOW", "HIDE", reader (p.hideCabEqText),
        [&p] (bool hide) {
            // The flag is stored before the message is sent, so a listener that reads it sees the
            // new value.
            p.hideCabEqText = hide;
            p.sendChangeMessage();
        },
        [] (bool hide) { return juce::String (hide ? "HIDE" : "SHOW"); });

    // A choice's position in this list is the integer stored in the processor: "PRE S3" is 0 and
    // "POST PA" is 4.
    const juce::StringArray midPositions { "PRE S3", "POST S3", "POST BLOOM", "POST PI", "POST PA" };
    addChoiceRow ("MID Position", midPositions, reader (p.midPosition), voicingSetter (p.midPosition), choiceText (midPositions));
    const juce::StringArray trebleModes { "BELL", "SHELF" };
    addChoiceRow ("Treble Mode", trebleModes, reader (p.trebleMode), voicingSetter (p.trebleMode), choiceText (trebleModes));

    // This first fill shows the processor's values before the card is first shown.
    refreshRows();
}

GaldrenAudioProcessorEditor::Amp7170DevPanel::~Amp7170DevPanel()
{
    // The timer stops before the rows go, so no refresh runs over rows that are being destroyed.
    stopTimer();
    choiceRows.clear();
    toggleRows.clear();
    sliderRows.clear();
}

template <typename RowType, typename Value>
RowType& GaldrenAudioProcessorEditor::Amp7170DevPanel::appendRow (std::vector<std::unique_ptr<RowType>>& rows, const juce::String& name, std::function<Value()> getter, std::function<void (Value)> setter, std::function<juce::String (Value)> formatter)
{
    // Each row lives behind a unique_ptr, so its address stays fixed when the vector grows. The
    // control callbacks capture &row and depend on that.
    auto& row = *rows.emplace_back (std::make_unique<RowType>());

    for (auto* label : { &row.nameLabel, &row.valueLabel })
    {
        label->setFont (getMontserratMediumFont (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
    }
    row.nameLabel.setJustificationType (juce::Justification::centredLeft);
    row.nameLabel.setText (name, juce::dontSendNotification);
    row.valueLabel.setJustificationType (juce::Justification::centredRight);
    // Only the name label is added here. The caller adds the control and then the value label, so
    // the children are stacked name, control, value.
    addAndMakeVisible (row.nameLabel);

    row.getValue = std::move (getter);
    row.setValue = std::move (setter);
    row.formatValue = std::move (formatter);
    return row;
}

void GaldrenAudioProcessorEditor::Amp7170DevPanel::addRowButton (juce::TextButton& button)
{
    // The button never flips itself. Its text comes from the processor's value on each refresh.
    button.setClickingTogglesState (false);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff202020));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff303030));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible (button);
}

void GaldrenAudioProcessorEditor::Amp7170DevPanel::addSliderRow (const juce::String& name, float minimum, float maximum, float step, std::function<float()> getter, std::function<void (float)> setter, std::function<juce::String (float)> formatter)
{
    auto& row = appendRow (sliderRows, name, std::move (getter), std::move (setter), std::move (formatter));

    row.slider.setSliderStyle (juce::Slider::LinearHorizontal);
    row.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The slider snaps to the step, so S1 moves in 0.01 steps from 0.5 to 4.
    row.slider.setRange (minimum, maximum, step);
    row.slider.setDragSensitivities (950, 7600);
    // refreshRows sets the slider without notification. If this still runs during a refresh, the
    // guard keeps the value from being written back, while the value text updates either way.
    row.slider.onValueChange = [this, &row] {
        const auto value = (float) row.slider.getValue();
        if (! refreshing)
            row.setValue (value);
        row.valueLabel.setText (row.formatValue (value), juce::dontSendNotification);
    };
    addAndMakeVisible (row.slider);
    addAndMakeVisible (row.valueLabel);
}

void GaldrenAudioProcessorEditor::Amp7170DevPanel::addToggleRow (const juce::String& name, const juce::String& offText, const juce::String& onText, std::function<bool()> getter, std::function<void (bool)> setter, std::function<juce::String (bool)> formatter)
{
    auto& row = appendRow (toggleRows, name, std::move (getter), std::move (setter), std::move (formatter));
    row.offText = offText;
    row.onText = onText;
    row.button.onClick = [this, &row] {
        // The new value is taken from the processor, not from the button, so the flip acts on what
        // a refresh may not yet have shown.
        row.setValue (! row.getValue());
        refreshRows();
    };
    addRowButton (row.button);
    addAndMakeVisible (row.valueLabel);
}

void GaldrenAudioProcessorEditor::Amp7170DevPanel::addChoiceRow (const juce::String& name, const juce::StringArray& choices, std::function<int()> getter, std::function<void (int)> setter, std::function<juce::String (int)> formatter)
{
    auto& row = appendRow (choiceRows, name, std::move (getter), std::move (setter), std::move (formatter));
    row.choices = choices;
    row.button.onClick = [this, &row] {
        // The value cycles: index 4 of five goes back to 0, and a stored 7 gives 3. An empty list
        // writes nothing but still refreshes.
        if (! row.choices.isEmpty())
            row.setValue ((row.getValue() + 1) % row.choices.size());
        refreshRows();
    };
    addRowButton (row.button);
    addAndMakeVisible (row.valueLabel);
}

void GaldrenAudioProcessorEditor::Amp7170DevPanel::refreshRows()
{
    // refreshing is true for the whole refresh and is put back on every exit.
    const juce::ScopedValueSetter<bool> guard (refreshing, true);

    for (auto& row : sliderRows)
    {
        const auto value = row->getValue();
        row->slider.setValue (value, juce::dontSendNotification);
        row->valueLabel.setText (row->formatValue (value), juce::dontSendNotification);
    }

    for (auto& row : toggleRows)
    {
        const auto on = row->getValue();
        row->button.setButtonText (on ? row->onText : row->offText);
        row->valueLabel.setText (row->formatValue (on), juce::dontSendNotification);
    }

    for (auto& row : choiceRows)
    {
        // The formatter and the button text both receive the clamped index, so neither sees an
        // index outside the list.
        const auto index = clampedChoice (row->getValue(), row->choices);
        row->button.setButtonText (row->choices[index]);
        row->valueLabel.setText (row->formatValue (index), juce::dontSendNotification);
    }
}

void GaldrenAudioProcessorEditor::Amp7170DevPanel::timerCallback()
{
    refreshRows();
}

void GaldrenAudioProcessorEditor::Amp7170DevPanel::visibilityChanged()
{
    // The card refreshes at once on showing, so it does not wait 50 ms with stale values.
    if (isVisible())
    {
        refreshRows();
        startTimer (refreshMs);
    }
    else
    {
        stopTimer();
    }
}

void GaldrenAudioProcessorEditor::Amp7170DevPanel::resized()
{
    const auto w = getWidth();
    titleLabel.setBounds (12, 6, w - 24, 18);

    auto y = firstRowY;
    // Each row takes the next 24 px strip: the name at x 12 (150 wide), the control at x 170, and
    // the value label 100 wide, ending 12 px before the right edge.
    const auto place = [&y, w] (juce::Label& nameLabel, juce::Component& control, int controlWidth, juce::Label& valueLabel) {
        nameLabel.setBounds (12, y, 150, rowHeight);
        control.setBounds (170, y, controlWidth, rowHeight);
        valueLabel.setBounds (w - 112, y, 100, rowHeight);
        y += rowPitch;
    };

    for (auto& row : sliderRows)
        place (row->nameLabel, row->slider, w - 290, row->valueLabel);
    // With 11 sliders, 3 toggles and 2 choices, the last row starts at 30 + 15 * 24 = 390 and ends
    // at 410, inside the 432 px the editor gives the card at 720 high.
    for (auto& row : toggleRows)
        place (row->nameLabel, row->button, 130, row->valueLabel);
    for (auto& row : choiceRows)
        place (row->nameLabel, row->button, 130, row->valueLabel);
}

void GaldrenAudioProcessorEditor::Amp7170DevPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    // This draws a faint one-pixel line along the bottom row, separating the card from what lies
    // below it.
    g.drawLine (0.0f, (float) getHeight() - 1.0f, (float) getWidth(), (float) getHeight() - 1.0f, 1.0f);
}
