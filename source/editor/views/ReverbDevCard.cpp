/*
 * Builds the reverb tuning card from rowTable, one label and one slider per entry, each slider
 * bound to its parameter through a slider attachment and, for float parameters, given the
 * parameter's own steps, text and reset. The slider rows sit inside a Content component that the
 * viewport scrolls. A 66 ms timer calls updateEstimates, which reads eight raw parameter values,
 * runs them through the static estimate function and writes the two text lines. The card stores no
 * settings of its own, so closing and reopening it shows whatever the parameters hold.
 */
#include "editor/views/ReverbDevCard.h"

#include "dsp/shared/NormalisedMapping.h"
#include "editor/views/ParameterAttachments.h"
#include "editor/views/ParameterGesture.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "ui/lookandfeel/Fonts.h"

namespace
{
namespace ids = ParameterIds;

// One table row: the text for the row's label and the id looked up in the processor's value tree
// state.
struct RowEntry
{
    const char* label;
    const char* parameterId;
};

// The order a developer tunes in: the decay scale and the tail extender first.
constexpr RowEntry rowTable[] = {
    { "Main Decay", ids::reverbRackDecay },
    { "Lite Feedback Ceiling", ids::reverbRackDevLiteFeedbackCeiling },
    { "Tail Ext Send", ids::reverbRackDevLiteTailExtSend },
    { "Tail Ext Mix", ids::reverbRackDevLiteTailExtMix },
    { "Tail Ext Delay (ms)", ids::reverbRackDevLiteTailExtDelayMs },
    { "Lite Loop AP2 (ms)", ids::reverbRackDevLiteLoopAp2Ms },
    { "Lite Loop AP2 Gain", ids::reverbRackDevLiteLoopAp2Gain },
    { "Lite Loop AP3 (ms)", ids::reverbRackDevLiteLoopAp3Ms },
    { "Lite Loop AP3 Gain", ids::reverbRackDevLiteLoopAp3Gain },
    { "Lite Side AP (ms)", ids::reverbRackDevLiteSideApMs },
    { "Lite Tap L (ms)", ids::reverbRackDevLiteTapLMs },
    { "Lite Input Drive", ids::reverbRackDevLiteInputDrive },
    { "Lite Hadamard Flavor", ids::reverbRackDevLiteHadamardFlavor },
    { "Lite Input AP3 (ms)", ids::reverbRackDevLiteInputAp3Ms },
    { "Lite Input AP3 Gain", ids::reverbRackDevLiteInputAp3Gain },
    { "Lite Decay Min Seconds", ids::reverbRackDevLiteDecayMinSeconds },
    { "Lite Decay Mid Seconds", ids::reverbRackDevLiteDecayMidSeconds },
    { "Lite Decay Max Seconds", ids::reverbRackDevLiteDecayMaxSeconds },
    { "Lite LF Decay Mult", ids::reverbRackDevLiteBassMult },
    { "Lite LF Xover", ids::reverbRackDevLiteBassXover },
    { "Tail Ext RT60 (s)", ids::reverbRackDevLiteTailExtRt60 },
    { "Tail Ext Damping", ids::reverbRackDevLiteTailExtDamping },
    { "Tail Ext Diffusion", ids::reverbRackDevLiteTailExtDiffusion },
    { "Main Predelay (ms)", ids::reverbRackPredelay },
    { "Main HPF (Hz)", ids::reverbRackHpf },
    { "Main LPF (Hz)", ids::reverbRackLpf },
    { "Main Tail", ids::reverbRackShimmer },
    { "Main Mix (%)", ids::reverbRackMix },
    { "Lite Feedback Floor", ids::reverbRackDevLiteFeedbackFloor },
    { "Lite Loop Length (ms)", ids::reverbRackDevLiteLoopMs },
    { "Lite Bandwidth", ids::reverbRackDevLiteBandwidth },
    { "Lite Damping", ids::reverbRackDevLiteDamping },
    { "Lite Input Tone", ids::reverbRackDevLiteInputTone },
    { "Lite Tail Tone", ids::reverbRackDevLiteTailTone },
    { "Lite Output Tone", ids::reverbRackDevLiteOutputTone },
    { "Lite Side Tone", ids::reverbRackDevLiteSideTone },
    { "Lite Voicing", ids::reverbRackDevLiteVoicing },
    { "Lite Early Mix", ids::reverbRackDevLiteEarlyMix },
    { "Lite Early Diffusion", ids::reverbRackDevLiteEarlyDiffusion },
    { "Lite Late Diffusion", ids::reverbRackDevLiteLateDiffusion },
    { "Lite Mod Rate", ids::reverbRackDevLiteModRate },
    { "Lite Mod Depth", ids::reverbRackDevLiteModDepth },
    { "Lite LFO Depth (ms)", ids::reverbRackDevLiteLfoDepthMs },
    { "Lite Wet Level", ids::reverbRackDevLiteWet },
    { "Lite Dry Level", ids::reverbRackDevLiteDry },
    { "Lite Width", ids::reverbRackDevLiteWidth },
    { "Lite Attack", ids::reverbRackDevLiteAttack },
    { "Lite Layout Seed", ids::reverbRackDevLiteLayoutSeed },
    { "Lite Aperture", ids::reverbRackDevLiteAperture },
    { "Lite Input AP1 (ms)", ids::reverbRackDevLiteInputAp1Ms },
    { "Lite Input AP1 Gain", ids::reverbRackDevLiteInputAp1Gain },
    { "Lite Input AP2 (ms)", ids::reverbRackDevLiteInputAp2Ms },
    { "Lite Input AP2 Gain", ids::reverbRackDevLiteInputAp2Gain },
    { "Lite Tap R (ms)", ids::reverbRackDevLiteTapRMs },
    { "Lite Loop AP1 (ms)", ids::reverbRackDevLiteLoopAp1Ms },
    { "Lite Loop AP1 Gain", ids::reverbRackDevLiteLoopAp1Gain },
    { "Lite Side AP Gain", ids::reverbRackDevLiteSideApGain },
    { "Lite Early Tap1 (ms)", ids::reverbRackDevLiteEarlyTap1Ms },
    { "Lite Early Tap2 (ms)", ids::reverbRackDevLiteEarlyTap2Ms },
    { "Lite Early Tap3 (ms)", ids::reverbRackDevLiteEarlyTap3Ms },
    { "Lite Early Tap4 (ms)", ids::reverbRackDevLiteEarlyTap4Ms },
    { "Lite Early Gain A", ids::reverbRackDevLiteEarlyGainA },
    { "Lite Early Gain B", ids::reverbRackDevLiteEarlyGainB },
    { "Lite Early Gain C", ids::reverbRackDevLiteEarlyGainC },
    { "Lite Early Gain D", ids::reverbRackDevLiteEarlyGainD },
    { "Lite Early Polarity", ids::reverbRackDevLiteEarlyPolarity },
    { "Lite Season Tap1 (ms)", ids::reverbRackDevLiteSeasonTapMs },
    { "Lite Season Mix1", ids::reverbRackDevLiteSeasonMix },
    { "Lite Season Tap2 (ms)", ids::reverbRackDevLiteSeasonTap2Ms },
    { "Lite Season Mix2", ids::reverbRackDevLiteSeasonMix2 },
    { "Lite Season Polarity", ids::reverbRackDevLiteSeasonPolarity },
    { "Lite Output Polarity", ids::reverbRackDevLiteOutputPolarity },
};

// rowPitch is the row-to-row spacing, used both for each row's y in Content::resized and for the
// content height in resized. contentPadding is the extra height added to the rows.
// maximumTextLength caps the text that getText returns for a slider's box.
constexpr int margin = 18;
constexpr int rowPitch = 42;
constexpr int contentPadding = 36;
constexpr int maximumTextLength = 64;

const juce::Colour textColour = juce::Colours::white.withAlpha ((juce::uint8) 235);

// Shared look of the two estimate lines; only the text alpha differs between them (235 for the
// RT60 line, 199 for the tail line).
void styleEstimateLine (juce::Label& line, juce::uint8 alpha)
{
    line.setJustificationType (juce::Justification::centredLeft);
    line.setFont (getMontserratMediumFont (14.0f));
    line.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (alpha));
}

/** Range, texts and reset of a slider that edits a float parameter: it moves in the parameter's
    own steps and shows and reads the parameter's own text. */
void bindToFloatParameter (InteractiveSlider& slider, juce::RangedAudioParameter& parameter)
{
    // The slider's range copies the parameter's start, end, interval and skew, so a drag lands on
    // the same values the parameter allows. The skew is passed as not symmetric.
    const auto& range = parameter.getNormalisableRange();
    slider.setNormalisableRange ({ (double) range.start, (double) range.end, (double) range.interval, (double) range.skew, false });

    // Value to text: the plain value is snapped to a legal value and turned into 0..1, and the
    // parameter formats that value at most 64 characters long. The lambdas hold the parameter by
    // reference, so the parameter has to outlive the slider.
    slider.textFromValueFunction = [&parameter] (double value) {
        const auto& r = parameter.getNormalisableRange();
        return parameter.getText (r.convertTo0to1 (r.snapToLegalValue ((float) value)), maximumTextLength);
    };
    // Text to value: the parameter parses the text into a normalised value, which is clamped to
    // 0..1 so bad text cannot leave the range, then mapped back to a plain value and snapped.
    slider.valueFromTextFunction = [&parameter] (const juce::String& text) {
        const auto& r = parameter.getNormalisableRange();
        return (double) r.snapToLegalValue (r.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValueForText (text))));
    };
    // A reset writes the parameter's default normalised value as one begin/end gesture. The slider
    // is not moved here; it follows through its attachment.
    slider.onReset = [&parameter] { setParameterInOneGesture (parameter, parameter.getDefaultValue()); };
    // Refreshes the text box so it shows the new format without waiting for a value change.
    slider.updateText();
}
} // namespace

// Children are added first and styled after. The rows are built from rowTable in table order, and
// the first estimate is computed before the timer starts so the lines are not empty until the
// first tick.
SFXView::ReverbDevCard::ReverbDevCard (GaldrenAudioProcessor& p, std::function<void()> closeCallback)
    : processor (p), onClose (std::move (closeCallback))
{
    // Clicks stop here: the racks underneath receive none.
    setInterceptsMouseClicks (true, true);

    // Only title, close button and viewport go straight onto the card; the row components are
    // added to content.
    addAndMakeVisible (title);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (viewport);

    title.setText ("REVERB DEV LAB", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centredLeft);
    title.setFont (getMontserratBoldFont (22.0f));
    title.setColour (juce::Label::textColourId, juce::Colours::white);

    styleEstimateLine (rt60Line, 235);
    styleEstimateLine (tailLine, 199);
    addAndMakeVisible (rt60Line);
    addAndMakeVisible (tailLine);

    debugToggle.setColour (juce::ToggleButton::textColourId, textColour);
    addAndMakeVisible (debugToggle);
    // The debug toggle is the one control outside the scrolled list and is attached to its own
    // boolean parameter.
    debugAttachment = makeButtonAttachment (processor.valueTreeState, ParameterIds::reverbRackDevAudibleLengthDebug, debugToggle);

    // onClose may be empty; the click then does nothing.
    closeButton.onClick = [this] {
        if (onClose != nullptr)
            onClose();
    };

    // false: the viewport does not own content, which is a member of the card.
    viewport.setViewedComponent (&content, false);
    // Vertical scroll bar only; the rows are laid out to the viewport's width, so there is nothing
    // to scroll sideways.
    viewport.setScrollBarsShown (true, false);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 89));
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);

    // Reserving the table's size means the vector is allocated once while the rows are pushed.
    rows.reserve (std::size (rowTable));
    for (const auto& entry : rowTable)
        addRow (entry.label, entry.parameterId);

    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2c2c2c));
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    closeButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);

    updateEstimates();
    // The estimates are polled every 66 ms, so they also follow parameter changes made outside the
    // card.
    startTimer (66);
}

// The timer is stopped first so no callback runs on a card being destroyed.
SFXView::ReverbDevCard::~ReverbDevCard()
{
    stopTimer();
    // content is declared after viewport and is destroyed before it, so the viewport lets go of it
    // here. false keeps the viewport from deleting it.
    viewport.setViewedComponent (nullptr, false);
}

// Each row owns its label, slider and attachment through unique_ptrs. The components therefore
// keep their addresses when the row is moved into rows.
void SFXView::ReverbDevCard::addRow (const char* labelText, const char* parameterId)
{
    ReverbDevRow row;
    row.parameterId = parameterId;

    // The label's component name is empty; only its text is set.
    row.label = std::make_unique<juce::Label> (juce::String(), labelText);
    row.label->setFont (getMontserratMediumFont (16.0f));
    row.label->setColour (juce::Label::textColourId, textColour);
    content.addAndMakeVisible (*row.label);

    row.slider = std::make_unique<InteractiveSlider>();
    auto& slider = *row.slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 110, 24);
    // With the wheel disabled, wheel movement over a slider goes on to the viewport and scrolls
    // the list instead of changing the value.
    slider.setScrollWheelEnabled (false);
    slider.setDragSensitivities (1200, 9600);

    auto& state = processor.valueTreeState;
    // parameter is null for an unknown id. dynamic_cast of null gives null, so such a row skips
    // bindToFloatParameter. Choice and boolean parameters also skip it and keep the attachment's
    // own range and texts.
    auto* parameter = state.getParameter (parameterId);
    row.attachment = makeSliderAttachment (state, parameterId, slider);

    // After the attachment, which puts in texts of its own without the length limit.
    if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
        bindToFloatParameter (slider, *parameter);

    content.addAndMakeVisible (slider);
    rows.push_back (std::move (row));
}

// Linear search in table order. It returns the first row whose id matches, or null when none does.
InteractiveSlider* SFXView::ReverbDevCard::findSlider (const juce::String& parameterId) const
{
    for (const auto& row : rows)
        if (row.parameterId == parameterId)
            return row.slider.get();
    return nullptr;
}

// Example: with minSeconds 3, midSeconds 2 and maxSeconds 1, lo is 3, mid becomes 3.01 and hi
// becomes 3.02, so the three points always rise. mid is capped at 9.5 s and hi at 10 s.
SFXView::ReverbDevCard::Estimate SFXView::ReverbDevCard::estimate (const EstimateInputs& in) noexcept
{
    // The decay is clamped to 0..1 before it is used both for the core mapping and for the
    // extender fade.
    const auto decay = juce::jlimit (0.0f, 1.0f, in.decay);
    const auto lo = juce::jlimit (0.05f, 4.0f, in.minSeconds);
    const auto mid = in.midSeconds < lo + 0.01f ? lo + 0.01f : juce::jmin (in.midSeconds, 9.5f);
    const auto hi = in.maxSeconds < mid + 0.01f ? mid + 0.01f : juce::jmin (in.maxSeconds, 10.0f);

    Estimate result;
    result.coreSeconds = mapNormalisedWithMidpoint (decay, lo, mid, hi);

    // The extender fades in smoothly above 35 % decay and rings about a quarter of its RT60.
    const auto e = juce::jlimit (0.0f, 1.0f, (decay - 0.35f) / 0.65f);
    // A smoothstep on e: at decay 0.675, e is 0.5 and the fade is 0.5 × 0.5 × (3 − 1) = 0.5. At or
    // below 0.35 decay the fade is 0.
    const auto smoothFadeIn = e * e * (3.0f - 2.0f * e);
    // Example: fade 0.5 with send 1, mix 1 and tail RT60 4 s gives 0.5 × 0.225 × 4 = 0.45 s. The
    // extender's RT60 is clamped to 0.4..10 s, and the sum below clamps the extender to 6 s.
    const auto extender = smoothFadeIn * juce::jlimit (0.0f, 1.0f, in.tailExtSend) * juce::jlimit (0.0f, 1.0f, in.tailExtMix) * 0.225f * juce::jlimit (0.4f, 10.0f, in.tailExtRt60);

    // The predelay is converted from milliseconds to seconds and clamped: 100 ms adds 0.1 s, and
    // anything above 300 ms adds 0.3 s.
    const auto predelay = juce::jlimit (0.0f, 0.3f, in.predelayMs * 0.001f);
    result.tailSeconds = juce::jmax (0.0f, predelay + result.coreSeconds + juce::jlimit (0.0f, 6.0f, extender));
    return result;
}

// The order of inputIds must match the field order of EstimateInputs, because values[] is copied
// into the struct by position.
void SFXView::ReverbDevCard::updateEstimates()
{
    auto& state = processor.valueTreeState;
    const char* const inputIds[] = { ids::reverbRackDecay,
                                     ids::reverbRackPredelay,
                                     ids::reverbRackDevLiteDecayMinSeconds,
                                     ids::reverbRackDevLiteDecayMidSeconds,
                                     ids::reverbRackDevLiteDecayMaxSeconds,
                                     ids::reverbRackDevLiteTailExtSend,
                                     ids::reverbRackDevLiteTailExtMix,
                                     ids::reverbRackDevLiteTailExtRt60 };

    float values[std::size (inputIds)] {};
    for (size_t i = 0; i < std::size (inputIds); ++i)
    {
        const auto* raw = state.getRawParameterValue (inputIds[i]);
        // A single missing parameter aborts the update and leaves both lines unchanged, empty on
        // the first call.
        if (raw == nullptr)
            return;
        values[i] = raw->load();
    }

    const EstimateInputs in { values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7] };
    const auto result = estimate (in);
    // Only for the text: decay 0.5 reads "50.0%".
    const auto decayPercent = juce::jlimit (0.0f, 1.0f, in.decay) * 100.0f;

    rt60Line.setText ("Core RT60 target: " + juce::String (result.coreSeconds, 2) + " s" + "  (Decay=" + juce::String (decayPercent, 1) + "%)",
                      juce::dontSendNotification);
    tailLine.setText ("Estimated audible tail: " + juce::String (result.tailSeconds, 2) + " s" + "  (Predelay + core + extender estimate)",
                      juce::dontSendNotification);
}

void SFXView::ReverbDevCard::timerCallback()
{
    updateEstimates();
}

void SFXView::ReverbDevCard::paint (juce::Graphics& g)
{
    // A rounded panel with radius 16. The outline is inset by 1 px so the 1 px stroke stays inside
    // the bounds.
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xee141414));
    g.fillRoundedRectangle (bounds, 16.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 46));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 16.0f, 1.0f);
}

void SFXView::ReverbDevCard::resized()
{
    // The layout from the top: a 42 px header (title 320 px on the left, then the close button 110
    // px and the debug toggle 380 px from the right), a 6 px gap, 46 px of estimate lines (22 px
    // for the RT60 line, the rest for the tail line), an 8 px gap, and the viewport filling what
    // is left.
    auto area = getLocalBounds().reduced (margin);

    auto top = area.removeFromTop (42);
    title.setBounds (top.removeFromLeft (320));
    closeButton.setBounds (top.removeFromRight (110));
    debugToggle.setBounds (top.removeFromRight (380));

    area.removeFromTop (6);
    auto estimates = area.removeFromTop (46);
    rt60Line.setBounds (estimates.removeFromTop (22));
    tailLine.setBounds (estimates);

    area.removeFromTop (8);
    viewport.setBounds (area);

    // Sized twice: the first size shows or hides the scroll bar, the second keeps the rows
    // clear of it.
    const auto contentHeight = (int) rows.size() * rowPitch + contentPadding;
    content.setSize (viewport.getWidth(), contentHeight);
    content.setSize (viewport.getMaximumVisibleWidth(), contentHeight);
}

void SFXView::ReverbDevCard::Content::resized()
{
    // Labels sit at x 20 with width 320 and sliders start at x 350, so width − 390 leaves a 40 px
    // right margin. At width 900 the slider is 510 px wide, and it never goes below 220 px. Row i
    // is at y 20 + 42 × i, so the last of 72 rows ends at 3036.
    const auto sliderWidth = juce::jmax (220, getWidth() - 390);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto y = 20 + rowPitch * (int) i;
        rows[i].label->setBounds (20, y, 320, 34);
        rows[i].slider->setBounds (350, y, sliderWidth, 34);
    }
}
