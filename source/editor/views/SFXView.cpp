/*
 * Builds the effects rack view: delay, reverb and chorus knobs placed from knobTable, image
 * switches, a value overlay per knob, and an optional reverb dev card laid over everything. Most
 * knobs are joined to their parameters by slider attachments. The delay time and reverb decay
 * knobs are written by hand through their gesture objects: the delay time knob changes between a
 * division index and milliseconds as Sync changes, and the decay knob works in seconds on
 * reverbDecayDisplayRange. animateReverbDecay, when called, pulls the decay knob back to its
 * parameter and steps every overlay.
 */
#include "editor/views/SFXView.h"

#include "editor/views/EmbeddedBytes.h"
#include "editor/views/ParameterAttachments.h"
#include "editor/views/ParameterGesture.h"
#include "editor/views/ReverbDevCard.h"
#include "editor/views/sfx/ImageKnobLookAndFeel.h"
#include "editor/views/sfx/ImageStateButton.h"
#include "editor/views/sfx/ImageToggleButton.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "ui/EmbeddedImages.h"
#include "ui/lookandfeel/Fonts.h"

#include <cmath>

namespace
{
namespace ids = ParameterIds;

enum class Rack
{
    delay,
    reverb,
    chorus
};

enum class ValueText
{
    delayTime,           // the division's name, or whole milliseconds then "ms"
    percentOfValue,      // value x 100, whole, then "%"
    percentOfNormalised, // the value's place in its range x 100, whole, then "%"
    decibels,            // one decimal, then "dB"
    milliseconds,        // whole, then "ms"
    decaySeconds,        // the decay amount in seconds, two decimals, then "s"
    hertz,               // whole, then "hz"
    hertzTwoPlaces       // two decimals, then "hz"
};

// componentId names the knob, parameterId is its parameter, rack picks its look-and-feel and
// attach pass, bounds is its fixed pixel position in resized, and valueText picks its overlay
// format.
struct KnobEntry
{
    const char* componentId;
    const char* parameterId;
    Rack rack;
    juce::Rectangle<int> bounds;
    ValueText valueText;
};

// In the order of SFXView::Knob.
const KnobEntry knobTable[] = {
    { "delayTime", ids::delayRackTime, Rack::delay, { 280, 88, 80, 80 }, ValueText::delayTime },
    { "delayFeedback", ids::delayRackFeedback, Rack::delay, { 360, 88, 80, 80 }, ValueText::percentOfValue },
    { "delayModDepth", ids::delayRackModDepth, Rack::delay, { 520, 88, 80, 80 }, ValueText::percentOfNormalised },
    { "delayMix", ids::delayRackMix, Rack::delay, { 664, 88, 80, 80 }, ValueText::percentOfNormalised },
    { "delayLevel", ids::delayRackLevel, Rack::delay, { 744, 88, 80, 80 }, ValueText::decibels },
    { "reverbPredelay", ids::reverbRackPredelay, Rack::reverb, { 248, 248, 80, 80 }, ValueText::milliseconds },
    { "reverbDecay", ids::reverbRackDecay, Rack::reverb, { 344, 248, 80, 80 }, ValueText::decaySeconds },
    { "reverbHpf", ids::reverbRackHpf, Rack::reverb, { 536, 248, 80, 80 }, ValueText::hertz },
    { "reverbLpf", ids::reverbRackLpf, Rack::reverb, { 632, 248, 80, 80 }, ValueText::hertz },
    { "reverbMix", ids::reverbRackMix, Rack::reverb, { 728, 248, 80, 80 }, ValueText::percentOfNormalised },
    { "reverbShimmer", ids::reverbRackShimmer, Rack::reverb, { 440, 248, 80, 80 }, ValueText::percentOfNormalised },
    { "chorusRate", ids::chorusRackRate, Rack::chorus, { 328, 408, 80, 80 }, ValueText::hertzTwoPlaces },
    { "chorusDepth", ids::chorusRackDepth, Rack::chorus, { 456, 408, 80, 80 }, ValueText::percentOfNormalised },
    { "chorusMix", ids::chorusRackMix, Rack::chorus, { 584, 408, 80, 80 }, ValueText::percentOfNormalised },
};

// Passed to every knob's overlay constructor together with the knob and its text function.
constexpr int overlayHoldMs = 1500;
constexpr int overlayFadeInMs = 50;
constexpr int overlayFadeOutMs = 150;

// -135 to +135 degrees, given as positive angles: JUCE 7 asserts on negative ones.
constexpr float timeArcStart = juce::MathConstants<float>::pi * 1.25f;
constexpr float timeArcEnd = juce::MathConstants<float>::pi * 2.75f;

// The look-and-feel is only pointed to, not owned; the destructor clears it from every knob.
void makeRackKnob (InteractiveSlider& knob, const char* componentId, juce::LookAndFeel* lookAndFeel)
{
    knob.setComponentID (componentId);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setLookAndFeel (lookAndFeel);
}

/** Calls what was there before, then the addition. */
std::function<void()> chained (std::function<void()> before, std::function<void()> addition)
{
    // An empty before is skipped. addition must not be empty, since calling an empty std::function
    // throws.
    return [before = std::move (before), addition = std::move (addition)] {
        if (before != nullptr)
            before();
        addition();
    };
}

/** Places a switch when its picture loaded; one without a picture stays at zero size. */
void placeSwitch (juce::Component* control, bool pictureLoaded, juce::Rectangle<int> bounds)
{
    if (control != nullptr && pictureLoaded)
        control->setBounds (bounds);
}
} // namespace

const juce::NormalisableRange<double>& SFXView::reverbDecayDisplayRange()
{
    // Seconds from 0.1 to 10 in 0.01 steps. The skew makes normalised 0.5 land on 0.1 + 9.9 × (4.9
    // / 9.9) = 5.0 s. A function-local static, so the knob, its writes and the overlay all share
    // one range.
    static const juce::NormalisableRange<double> range { 0.1, 10.0, 0.01, std::log (0.5) / std::log (4.9 / 9.9), false };
    return range;
}

SFXView::SFXView (GaldrenAudioProcessor& p)
    : TabView (embeddedBytes ("GAL_RACK_BG_png"), embeddedByteCount ("GAL_RACK_BG_png")),
      processor (p),
      revSwitchOnImage (loadEmbeddedImage ("GAL_RACK_REV_SWITCH_ON_png")),
      dlySwitchOnImage (loadEmbeddedImage ("GAL_RACK_DLY_SWITCH_ON_png")),
      choSwitchOnImage (loadEmbeddedImage ("GAL_RACK_CHO_SWITCH_ON_png")),
      dlyStereoModeImage (loadEmbeddedImage ("GAL_RACK_DLY_SWITCH_MS_png")),
      dlySyncLedImage (loadEmbeddedImage ("GAL_RACK_DLY_LED_SYNC_ON_png")),
      dlyChorusImage (loadEmbeddedImage ("GAL_RACK_DLY__CHO_png")),
      dlyVibratoImage (loadEmbeddedImage ("GAL_RACK_DLY__VIB_png")),
      choPostLedImage (loadEmbeddedImage ("GAL_RACK_CHO_LED_ON_png")),
      dlyKnobImage (loadEmbeddedImage ("GAL_RACK_DLY_KNOB_png")),
      revKnobImage (loadEmbeddedImage ("GAL_RACK_REV_KNOB_png")),
      choKnobImage (loadEmbeddedImage ("GAL_RACK_CHO_KNOB_png")),
      delayKnobLookAndFeel (std::make_unique<ImageKnobLookAndFeel> (dlyKnobImage)),
      reverbKnobLookAndFeel (std::make_unique<ImageKnobLookAndFeel> (revKnobImage)),
      chorusKnobLookAndFeel (std::make_unique<ImageKnobLookAndFeel> (choKnobImage))
{
    auto& state = processor.valueTreeState;

    // For each table entry of the given rack: sets the knob's ID, style and look-and-feel and adds
    // it.
    const auto addRack = [this] (Rack rack, juce::LookAndFeel* knobLookAndFeel) {
        for (int k = 0; k < numKnobs; ++k)
        {
            const auto& entry = knobTable[k];
            if (entry.rack != rack)
                continue;

            makeRackKnob (knobs[(size_t) k], entry.componentId, knobLookAndFeel);
            addAndMakeVisible (knobs[(size_t) k]);
        }
    };

    // Every knob of the rack gets an attachment except delay time and reverb decay, whose
    // parameter writes this view makes itself.
    const auto attachRack = [this, &state] (Rack rack) {
        for (int k = 0; k < numKnobs; ++k)
            if (knobTable[k].rack == rack && k != delayTime && k != reverbDecay)
                attachments[(size_t) k] = makeSliderAttachment (state, knobTable[k].parameterId, knobs[(size_t) k]);
    };

    const auto addSwitch = [this] (juce::Component& control, const char* componentId) {
        control.setComponentID (componentId);
        addAndMakeVisible (control);
    };

    addRack (Rack::delay, delayKnobLookAndFeel.get());
    delayOnSwitch = std::make_unique<ImageToggleButton> (state, ids::delayRackOn, dlySwitchOnImage, true);
    delayModModeSwitch = std::make_unique<ImageStateButton> (state, ids::delayRackModMode, dlyChorusImage, dlyVibratoImage);
    delayStereoModeSwitch = std::make_unique<ImageToggleButton> (state, ids::delayRackStereoMode, dlyStereoModeImage, true);
    delayStereoModeSwitch->inverted = true;
    delaySyncSwitch = std::make_unique<ImageToggleButton> (state, ids::delayRackSync, dlySyncLedImage, true);
    addSwitch (*delayOnSwitch, "delayOn");
    addSwitch (*delayModModeSwitch, "delayModMode");
    addSwitch (*delayStereoModeSwitch, "delayStereoMode");
    addSwitch (*delaySyncSwitch, "delaySync");
    attachRack (Rack::delay);
    // Runs after the switches are made, because it sets the click handler of delaySyncSwitch's
    // toggle.
    setUpDelayTimeKnob();

    addRack (Rack::reverb, reverbKnobLookAndFeel.get());
    reverbOnSwitch = std::make_unique<ImageToggleButton> (state, ids::reverbRackOn, revSwitchOnImage, true);
    addSwitch (*reverbOnSwitch, "reverbOn");
    attachRack (Rack::reverb);
    setUpReverbDecayKnob();

    addRack (Rack::chorus, chorusKnobLookAndFeel.get());
    chorusOnSwitch = std::make_unique<ImageToggleButton> (state, ids::chorusRackOn, choSwitchOnImage, true);
    // The pre/post switch has no picture for its first state, so its placement depends only on the
    // post lamp's picture.
    chorusPrePostSwitch = std::make_unique<ImageStateButton> (state, ids::chorusRackPrePost, juce::Image(), choPostLedImage);
    addSwitch (*chorusOnSwitch, "chorusOn");
    addSwitch (*chorusPrePostSwitch, "chorusPrePost");
    attachRack (Rack::chorus);

    // Each overlay asks overlayText for its knob's text when it needs it. addChildComponent leaves
    // the overlays hidden.
    for (int k = 0; k < numKnobs; ++k)
    {
        auto& overlay = overlays[(size_t) k];
        const auto valueText = [this, k] { return overlayText ((Knob) k); };
        overlay = std::make_unique<rackKnobValueOverlay> (knobs[(size_t) k], valueText, overlayHoldMs, overlayFadeInMs, overlayFadeOutMs);
        overlay->setFont (getMontserratMediumFont (15.0f));
        overlay->setComponentID (juce::String (knobTable[k].componentId) + "Overlay");
        addChildComponent (*overlay);
    }

    // Gives the delay time knob the range that matches Sync, and sets the stereo switch for the
    // current channel layout, before the first paint.
    updateDelayTimeKnob();
    updateDelayStereoModeDisplay();
}

SFXView::~SFXView()
{
    // Clears every knob's look-and-feel so none still refers to one when it is deleted, and
    // removes the mouse listener that setUpDelayTimeKnob added.
    for (auto& knob : knobs)
        knob.setLookAndFeel (nullptr);
    knobs[delayTime].removeMouseListener (this);
}

// Null for an id the value tree state does not know.
juce::RangedAudioParameter* SFXView::parameter (const char* id) const
{
    return processor.valueTreeState.getParameter (id);
}

//==============================================================================
void SFXView::setUpDelayTimeKnob()
{
    // The delay time knob has no attachment, so its handlers carry the work: a value change writes
    // the parameter, a drag start opens a gesture on the parameter that matches the knob's shape,
    // and a drag end closes it and reshapes the knob.
    auto& knob = knobs[delayTime];

    knob.onValueChange = chained (knob.onValueChange, [this] { writeDelayTimeKnobValue(); });
    knob.onDragStart = chained (knob.onDragStart, [this] { delayTimeGesture.dragStarted (delayTimeParameterForShape()); });
    knob.onDragEnd = chained (knob.onDragEnd, [this] {
        delayTimeGesture.dragEnded();
        // A Sync change that came while the knob was held is applied now.
        updateDelayTimeKnob();
    });

    // Replaces any onClick on the Sync toggle, so a Sync click reshapes the knob straight away
    // unless the knob is held.
    if (delaySyncSwitch != nullptr)
        delaySyncSwitch->getToggle().onClick = [this] { updateDelayTimeKnob(); };

    // The view listens to the knob's mouse events so mouseUp can catch the alt-click reset.
    knob.addMouseListener (this, false);
}

juce::RangedAudioParameter* SFXView::delayTimeParameterForShape() const
{
    // delayTimeKnobSynced is kept by updateDelayTimeKnob and names the parameter the knob's
    // current range belongs to.
    return parameter (delayTimeKnobSynced ? ids::delayRackDivision : ids::delayRackTime);
}

void SFXView::writeDelayTimeKnobValue()
{
    // A drag writes to the parameter it began with, whatever Sync says meanwhile: the knob's
    // value is a division index or milliseconds by the shape it had then.
    auto* target = delayTimeGesture.parameterOr (delayTimeParameterForShape());
    if (target == nullptr)
        return;

    const auto value = knobs[delayTime].getValue();
    // A division index is rounded to a whole choice before it is normalised: a knob value of 2.6
    // writes index 3. Milliseconds go through unrounded.
    const auto plain = target == parameter (ids::delayRackDivision) ? (float) juce::roundToInt (value) : (float) value;
    delayTimeGesture.write (*target, target->convertTo0to1 (plain));
}

bool SFXView::isHeld (Knob knob, const KnobGesture& gesture) const
{
    // The knob counts as held while the mouse button is down on it or while its gesture is open.
    // While held, updates from the parameters leave the knob alone.
    return knobs[(size_t) knob].isMouseButtonDown() || gesture.isDragging();
}

void SFXView::updateDelayTimeKnob()
{
    auto& knob = knobs[delayTime];
    if (isHeld (delayTime, delayTimeGesture))
        return;

    const auto* sync = processor.valueTreeState.getRawParameterValue (ids::delayRackSync);
    auto* division = dynamic_cast<juce::AudioParameterChoice*> (parameter (ids::delayRackDivision));
    auto* time = parameter (ids::delayRackTime);

    // A Sync value above 0.5 counts as on. If the division parameter is missing the knob falls
    // back to milliseconds, and if both parameters are missing the knob's shape and
    // delayTimeKnobSynced are left as they were.
    if (sync != nullptr && sync->load() > 0.5f && division != nullptr)
    {
        // At least 1, so a choice parameter with a single entry still gives the range 0..1 rather
        // than an empty one.
        const auto lastIndex = juce::jmax (1, division->choices.size() - 1);
        knob.setNormalisableRange ({ 0.0, (double) lastIndex, 1.0 });
        knob.setValue (division->getIndex(), juce::dontSendNotification);
        const juce::RangedAudioParameter& divisionParameter = *division;
        // The default normalised value is turned back into an index and clamped to the range.
        const auto defaultIndex = juce::jlimit (0, lastIndex, juce::roundToInt (divisionParameter.convertFrom0to1 (divisionParameter.getDefaultValue())));
        // The alt-click reset is the view's own (resetDelayTimeToDefault), not the framework's.
        knob.setDoubleClickReturnValue (true, defaultIndex, juce::ModifierKeys());
        delayTimeKnobSynced = true;
    }
    else if (time != nullptr)
    {
        // The millisecond range copies the time parameter's start, end, interval and skew. The
        // knob is set from the parameter's current value without a notification, so nothing is
        // written back.
        const auto& range = time->getNormalisableRange();
        knob.setNormalisableRange ({ (double) range.start, (double) range.end, (double) range.interval, (double) range.skew, false });
        knob.setValue (time->convertFrom0to1 (time->getValue()), juce::dontSendNotification);
        knob.setDoubleClickReturnValue (true, time->convertFrom0to1 (time->getDefaultValue()), juce::ModifierKeys());
        delayTimeKnobSynced = false;
    }

    // Set on every update, after the range, so both shapes use the same 270° arc; true stops the
    // knob at the ends.
    knob.setRotaryParameters (timeArcStart, timeArcEnd, true);
}

void SFXView::mouseUp (const juce::MouseEvent& e)
{
    // Only an alt-click without a drag on the delay time knob resets it. Drags and other knobs are
    // ignored.
    if (e.eventComponent == &knobs[delayTime] && e.mods.isAltDown() && ! e.mouseWasDraggedSinceMouseDown())
        resetDelayTimeToDefault();
}

void SFXView::resetDelayTimeToDefault()
{
    // The shape must match Sync before the default goes onto the knob.
    updateDelayTimeKnob();

    auto* target = delayTimeParameterForShape();
    if (target == nullptr)
        return;

    const auto defaultValue = (double) target->convertFrom0to1 (target->getDefaultValue());
    // In sync mode the default is shown as a whole index.
    const auto shown = delayTimeKnobSynced ? (double) juce::roundToInt (defaultValue) : defaultValue;

    setParameterInOneGesture (*target, target->convertTo0to1 ((float) shown));
    // If the shown value changes, the asynchronous notification later runs onValueChange, which
    // writes the same value again through writeDelayTimeKnobValue.
    knobs[delayTime].setValue (shown, juce::sendNotificationAsync);
}

//==============================================================================
void SFXView::setUpReverbDecayKnob()
{
    auto& knob = knobs[reverbDecay];
    const auto& range = reverbDecayDisplayRange();

    // This knob holds seconds, not the decay amount. Its text shows seconds with two decimals, and
    // typed text is clamped to 0.1..10.
    knob.setNormalisableRange (range);
    knob.textFromValueFunction = [] (double seconds) { return juce::String (seconds, 2) + " s"; };
    knob.valueFromTextFunction = [] (const juce::String& text) { return juce::jlimit (0.1, 10.0, text.getDoubleValue()); };

    auto* decay = parameter (ids::reverbRackDecay);
    // Without a decay parameter the knob keeps its seconds range and texts but writes nothing and
    // gets no reset.
    if (decay == nullptr)
        return;

    knob.onValueChange = chained (knob.onValueChange, [this, decay] {
        if (! settingDecayKnob)
            decayGesture.write (*decay, decay->convertTo0to1 ((float) reverbDecayDisplayRange().convertTo0to1 (knobs[reverbDecay].getValue())));
    });
    knob.onDragStart = chained (knob.onDragStart, [this, decay] { decayGesture.dragStarted (decay); });
    knob.onDragEnd = chained (knob.onDragEnd, [this] { decayGesture.dragEnded(); });
    knob.onReset = [this, decay] {
        setParameterInOneGesture (*decay, decay->getDefaultValue());
        // The knob re-sends its value after the reset: it must be the default by then, or the
        // re-send would write the old amount back.
        setDecayKnobFromParameter();
    };

    setDecayKnobFromParameter();
}

void SFXView::setDecayKnobFromParameter()
{
    const auto* decay = processor.valueTreeState.getRawParameterValue (ids::reverbRackDecay);
    if (decay == nullptr)
        return;

    // The reverse mapping: a raw decay of 0.5 shows 5.0 s. The raw value is clamped to 0..1 first.
    const auto seconds = reverbDecayDisplayRange().convertFrom0to1 (juce::jlimit (0.0, 1.0, (double) decay->load()));
    auto& knob = knobs[reverbDecay];
    // A knob already within 0.0001 s of the parameter is left alone.
    if (std::abs (knob.getValue() - seconds) <= 0.0001)
        return;

    const juce::ScopedValueSetter<bool> setting (settingDecayKnob, true);
    knob.setValue (seconds, juce::dontSendNotification);
}

void SFXView::animateReverbDecay (juce::uint32 nowMs)
{
    // The knob follows the parameter only when it is not held, so a drag is not pulled back under
    // the user's hand.
    if (! isHeld (reverbDecay, decayGesture))
        setDecayKnobFromParameter();

    for (auto& overlay : overlays)
        overlay->step (nowMs);
}

//==============================================================================
juce::String SFXView::overlayText (Knob knob) const
{
    const auto& entry = knobTable[knob];

    if (entry.valueText == ValueText::delayTime)
    {
        // The overlay names the parameter the open drag writes, or else the one matching the
        // knob's shape. A choice shows its choice text; milliseconds show as a whole number, so
        // 372.6 reads "373ms".
        auto* shown = delayTimeGesture.parameterOr (delayTimeParameterForShape());
        if (auto* division = dynamic_cast<juce::AudioParameterChoice*> (shown))
            return division->getCurrentValueAsText();
        return shown != nullptr ? juce::String (juce::roundToInt (shown->convertFrom0to1 (shown->getValue()))) + "ms" : juce::String();
    }

    auto* p = parameter (entry.parameterId);
    if (p == nullptr)
        return {};

    // The parameter was found above, so its raw value is read under the same id.
    const auto value = processor.valueTreeState.getRawParameterValue (entry.parameterId)->load();
    // Examples: percentOfValue 0.45 reads "45%", decibels −3.25 reads "-3.2dB" or "-3.3dB" by
    // rounding, and decaySeconds at raw 0.5 reads "5.00s".
    switch (entry.valueText)
    {
        case ValueText::percentOfValue: return juce::String (juce::roundToInt (value * 100.0f)) + "%";
        case ValueText::percentOfNormalised: return juce::String (juce::roundToInt (p->convertTo0to1 (value) * 100.0f)) + "%";
        case ValueText::decibels: return juce::String (value, 1) + "dB";
        case ValueText::milliseconds: return juce::String (juce::roundToInt (value)) + "ms";
        case ValueText::decaySeconds: return juce::String (reverbDecayDisplayRange().convertFrom0to1 (juce::jlimit (0.0, 1.0, (double) value)), 2) + "s";
        case ValueText::hertz: return juce::String (juce::roundToInt (value)) + "hz";
        case ValueText::hertzTwoPlaces: return juce::String (value, 2) + "hz";
        case ValueText::delayTime: break;
    }
    return {};
}

//==============================================================================
void SFXView::updateDelayStereoModeDisplay()
{
    if (delayStereoModeSwitch == nullptr)
        return;

    // Mono means exactly one input and one output channel. The stereo switch then shows off and is
    // disabled, both its toggle and its wrapper, whatever the parameter holds.
    const auto mono = processor.getTotalNumInputChannels() == 1 && processor.getTotalNumOutputChannels() == 1;
    const auto* stereoMode = processor.valueTreeState.getRawParameterValue (ids::delayRackStereoMode);
    const auto stereo = stereoMode != nullptr && stereoMode->load() > 0.5f;

    auto& toggle = delayStereoModeSwitch->getToggle();
    // Set without notification, so no click handler runs.
    toggle.setToggleState (stereo && ! mono, juce::dontSendNotification);
    toggle.setEnabled (! mono);
    delayStereoModeSwitch->setEnabled (! mono);
    delayStereoModeSwitch->repaint();
}

//==============================================================================
void SFXView::toggleReverbDevCard()
{
    // A second call closes the card: it is removed from the view, then destroyed.
    if (reverbDevCard != nullptr)
    {
        removeChildComponent (reverbDevCard.get());
        reverbDevCard.reset();
        return;
    }

    // The card's close button goes through closeReverbDevCardLater, so the card is not destroyed
    // inside its own click.
    reverbDevCard = std::make_unique<ReverbDevCard> (processor, [this] { closeReverbDevCardLater(); });
    reverbDevCard->setComponentID ("reverbDevCard");
    // addChildComponent does not change visibility, so the card is made visible first. resized
    // then sizes it, and toFront puts it above the racks without taking focus.
    reverbDevCard->setVisible (true);
    addChildComponent (*reverbDevCard);
    resized();
    reverbDevCard->toFront (false);
}

void SFXView::closeReverbDevCardLater()
{
    // The close button calls this from inside its own click: the card goes once the click has
    // returned, and only if it is still the card that asked.
    juce::MessageManager::callAsync ([view = juce::Component::SafePointer<SFXView> (this),
                                      card = juce::Component::SafePointer<juce::Component> (reverbDevCard.get())] {
        // A late call for a card that was already closed, or replaced by a new one, does nothing.
        if (view != nullptr && card != nullptr && view->reverbDevCard.get() == card.getComponent())
            view->toggleReverbDevCard();
    });
}

//==============================================================================
void SFXView::resized()
{
    // Knobs take their fixed table bounds whatever the view's size.
    for (int k = 0; k < numKnobs; ++k)
        knobs[(size_t) k].setBounds (knobTable[k].bounds);

    placeSwitch (delaySyncSwitch.get(), dlySyncLedImage.isValid(), { 208, 96, 64, 80 });
    placeSwitch (delayModModeSwitch.get(), dlyChorusImage.isValid() || dlyVibratoImage.isValid(), { 448, 96, 64, 80 });
    placeSwitch (delayStereoModeSwitch.get(), dlyStereoModeImage.isValid(), { 600, 96, 64, 80 });
    placeSwitch (delayOnSwitch.get(), dlySwitchOnImage.isValid(), { 848, 96, 64, 80 });
    placeSwitch (reverbOnSwitch.get(), revSwitchOnImage.isValid(), { 848, 256, 64, 80 });
    placeSwitch (chorusPrePostSwitch.get(), choPostLedImage.isValid(), { 696, 408, 80, 80 });
    placeSwitch (chorusOnSwitch.get(), choSwitchOnImage.isValid(), { 848, 408, 64, 80 });

    // Each overlay covers its knob and is brought in front after the switches are placed.
    for (int k = 0; k < numKnobs; ++k)
    {
        overlays[(size_t) k]->setBounds (knobs[(size_t) k].getBounds());
        overlays[(size_t) k]->toFront (false);
    }

    if (reverbDevCard != nullptr)
    {
        // Example: a 1000 × 600 view gives h = 536 and m = 32, so the card sits at (32, 64) with
        // size 936 × 504, leaving 32 px below it. Below 64 px of height the card gets zero height.
        const auto h = juce::jmax (0, getHeight() - 64);
        const auto m = juce::jmin (h, 32);
        reverbDevCard->setBounds (32, 32 + m, juce::jmax (0, getWidth() - 64), h - m);
        reverbDevCard->toFront (false);
    }
}
