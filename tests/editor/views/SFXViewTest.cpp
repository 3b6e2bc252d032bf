/*
 * Tests the effects view in a desktop window, set up as the editor shows it. Areas covered
 * include: the reverb decay knob shown in seconds and animated toward its parameter, and the delay
 * time knob switching between milliseconds and divisions with Sync. The tests also check alt-click
 * resets, knob value overlays, the stereo-mode button on mono buses, and opening and closing the
 * reverb developer card. After a parameter change, tests call updateDelayTimeKnob or
 * animateReverbDecay themselves, so the knob shows the change when checked.
 * ParameterActivityRecorder checks that each action makes balanced gestures and writes only its
 * own parameter.
 */
#include "editor/views/SFXView.h"
#include "editor/views/ReverbDevCard.h"
#include "editor/views/sfx/ParameterImageButton.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "support/MessagePump.h"
#include "support/ParameterActivityRecorder.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"
#include "ui/lookandfeel/UiClock.h"
#include "ui/lookandfeel/rackKnobValueOverlay.h"

#include <gtest/gtest.h>

namespace
{
namespace ids = ParameterIds;

constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto leftAlt = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier;

/** The effects view at its size in the editor, in a window on the test display, as the editor
    shows it after construction. */
class EffectsView : public ::testing::Test
{
protected:
    EffectsView()
    {
        view.setBounds (100, 100, 992, 576);
        view.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        view.setVisible (true);
        // The time knob's shape is read from the Sync parameter here, just as tests do again after
        // changing Sync.
        view.updateDelayTimeKnob();
    }

    template <typename Type = juce::Component>
    Type& child (const juce::String& id)
    {
        // The cast gives null for a missing ID or a child of another type. Either way a throw
        // fails the test and names the ID.
        auto* found = dynamic_cast<Type*> (view.findChildWithID (id));
        if (found == nullptr)
            throw std::runtime_error (("no child " + id).toStdString());
        return *found;
    }

    juce::Slider& knob (const char* id) { return child<juce::Slider> (id); }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.valueTreeState.getParameter (id); }

    /** A host's change: notifies the host and every attachment. */
    void setPlain (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float plain (const char* id) { return processor.valueTreeState.getRawParameterValue (id)->load(); }

    /** Presses the knob through the window, reads its overlay and lets go again. */
    juce::String overlayTextOf (const char* knobId)
    {
        auto& k = knob (knobId);
        const auto centre = k.getBounds().getCentre();
        // The knob is pressed before its "<id>Overlay" child is read and released afterwards. It
        // must not stay held, because a held knob ignores automation and defers Sync re-ranging.
        sendMouseThroughPeer (view, centre, left);
        auto text = child<rackKnobValueOverlay> (juce::String (knobId) + "Overlay").getText();
        sendMouseThroughPeer (view, centre, {});
        return text;
    }

    void altClick (juce::Slider& k)
    {
        // The centre is in the knob's own coordinates, because these events go straight to the
        // knob rather than through the window.
        const juce::Point<float> centre { 40.0f, 40.0f };
        k.mouseDown (makeMouseEvent (k, centre, leftAlt));
        k.mouseUp (makeMouseEvent (k, centre, leftAlt));
        view.mouseUp (makeMouseEvent (k, centre, leftAlt)); // the view hears the knob's events
    }

    TemporaryHome home;
    GaldrenAudioProcessor processor;
    SFXView view { processor };
};

//==============================================================================
struct DecayCase
{
    const char* name;
    float amount;
    double seconds;
    const char* knobText;
    const char* overlayText;
};

// The knob shows seconds while its parameter holds an amount: 0 maps to 0.1 s, 0.5 to 5 s and 1 to
// 10 s. The knob text has a space before "s" and the overlay text does not.
const DecayCase decayCases[] = {
    { "NoDecay", 0.0f, 0.1, "0.10 s", "0.10s" },
    { "MiddleIsFiveSeconds", 0.5f, 5.0, "5.00 s", "5.00s" },
    { "FullDecay", 1.0f, 10.0, "10.00 s", "10.00s" },
};

class EffectsViewDecay : public EffectsView,
                         public ::testing::WithParamInterface<DecayCase>
{
};

TEST_P (EffectsViewDecay, ShowsTheAmountInSecondsAfterOneTick)
{
    const auto& c = GetParam();
    auto& decay = knob ("reverbDecay");
    setPlain (ids::reverbRackDecay, c.amount);
    // A single animation tick at the current time must bring the knob all the way to the new
    // value.
    view.animateReverbDecay (UiClock::nowMs());

    EXPECT_NEAR (decay.getValue(), c.seconds, 1.0e-9);
    // Seconds are the value, but the knob's travel equals the amount, so the knob position follows
    // the parameter.
    EXPECT_NEAR (decay.valueToProportionOfLength (decay.getValue()), c.amount, 1.0e-9);
    EXPECT_EQ (decay.getTextFromValue (decay.getValue()), c.knobText);
    EXPECT_EQ (overlayTextOf ("reverbDecay"), c.overlayText);
}

INSTANTIATE_TEST_SUITE_P (Cases, EffectsViewDecay, ::testing::ValuesIn (decayCases), [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EffectsView, DecayKnobFollowsAutomationExceptWhileHeld)
{
    auto& decay = knob ("reverbDecay");
    // The knob gets a press with no release, so it counts as held for the next check.
    decay.mouseDown (makeMouseEvent (decay, { 40.0f, 40.0f }));

    setPlain (ids::reverbRackDecay, 1.0f);
    view.animateReverbDecay (UiClock::nowMs());
    // 5 s is the amount 0.5 the knob showed before the host's change.
    EXPECT_NEAR (decay.getValue(), 5.0, 1.0e-9) << "held";

    decay.mouseUp (makeMouseEvent (decay, { 40.0f, 40.0f }));
    view.animateReverbDecay (UiClock::nowMs());
    EXPECT_NEAR (decay.getValue(), 10.0, 1.0e-9);
}

TEST_F (EffectsView, TurningTheDecayKnobWritesTheAmountInOneGesture)
{
    auto& decay = knob ("reverbDecay");
    ParameterActivityRecorder recorder (processor);

    sendMouseThroughPeer (view, decay.getBounds().getCentre(), left);
    // Dragging 200 pixels up raises the amount above its default of 0.5 within one gesture.
    sendMouseThroughPeer (view, decay.getBounds().getCentre().translated (0, -200), left);
    sendMouseThroughPeer (view, decay.getBounds().getCentre().translated (0, -200), {});

    EXPECT_GT (plain (ids::reverbRackDecay), 0.5f);
    // The written amount must match the knob's seconds mapped back through the display range,
    // within 0.005.
    EXPECT_NEAR (plain (ids::reverbRackDecay), (float) SFXView::reverbDecayDisplayRange().convertTo0to1 (decay.getValue()), 0.005f);
    EXPECT_EQ (recorder.of (ids::reverbRackDecay).gestureBegins, 1);
    EXPECT_TRUE (recorder.gesturesBalanced());
}

TEST_F (EffectsView, DecayAltClickResetStaysReset)
{
    // A non-default amount of 0.8 gives the reset something to undo, and the tick puts the knob at
    // 8 s before the click.
    setPlain (ids::reverbRackDecay, 0.8f);
    view.animateReverbDecay (UiClock::nowMs());
    ParameterActivityRecorder recorder (processor);

    altClick (knob ("reverbDecay"));
    // The tick after the reset would reveal the knob sending 0.8 back, if it did.
    view.animateReverbDecay (UiClock::nowMs());

    EXPECT_FLOAT_EQ (plain (ids::reverbRackDecay), 0.5f) << "the knob's re-send must not write the old amount back";
    EXPECT_NEAR (knob ("reverbDecay").getValue(), 5.0, 1.0e-9);
    EXPECT_EQ (recorder.of (ids::reverbRackDecay).gestureBegins, 1);
    EXPECT_TRUE (recorder.gesturesBalanced());
}

//==============================================================================
TEST_F (EffectsView, SyncSwitchesTheTimeKnobBetweenMillisecondsAndDivisions)
{
    auto& time = knob ("delayTime");
    // Free time runs from 20 to 2000 ms, using the parameter's own skew, with 250 ms as the value.
    EXPECT_EQ (time.getMinimum(), 20.0);
    EXPECT_EQ (time.getMaximum(), 2000.0);
    EXPECT_EQ (time.getSkewFactor(), (double) parameter (ids::delayRackTime).getNormalisableRange().skew);
    EXPECT_EQ (time.getValue(), 250.0);
    EXPECT_EQ (overlayTextOf ("delayTime"), "250ms");

    setPlain (ids::delayRackSync, 1.0f);
    view.updateDelayTimeKnob();
    // In Sync, the knob steps through division indices 0 to 13, and index 5 shows "1/4".
    EXPECT_EQ (time.getMinimum(), 0.0);
    EXPECT_EQ (time.getMaximum(), 13.0);
    EXPECT_EQ (time.getInterval(), 1.0);
    EXPECT_EQ (time.getValue(), 5.0);
    EXPECT_EQ (overlayTextOf ("delayTime"), "1/4");

    setPlain (ids::delayRackSync, 0.0f);
    view.updateDelayTimeKnob();
    EXPECT_EQ (time.getMaximum(), 2000.0);
    EXPECT_EQ (overlayTextOf ("delayTime"), "250ms");

    const auto arc = time.getRotaryParameters();
    // The knob's arc spans 1.5 pi radians and stops at its ends.
    EXPECT_FLOAT_EQ (arc.endAngleRadians - arc.startAngleRadians, juce::MathConstants<float>::pi * 1.5f);
    EXPECT_TRUE (arc.stopAtEnd);
}

TEST_F (EffectsView, SyncFlipDuringATimeDragKeepsTheDragOnItsParameter)
{
    auto& time = knob ("delayTime");
    const auto centre = time.getBounds().getCentre();
    ParameterActivityRecorder recorder (processor);

    sendMouseThroughPeer (view, centre, left);
    sendMouseThroughPeer (view, centre.translated (0, -40), left);

    // Host automation flips Sync mid-drag; the editor asks for the new shape at once.
    setPlain (ids::delayRackSync, 1.0f);
    view.updateDelayTimeKnob();
    // A Sync change during a drag leaves the range in place until the release, so the drag keeps
    // writing milliseconds.
    EXPECT_EQ (time.getMaximum(), 2000.0) << "never re-ranged while held";

    sendMouseThroughPeer (view, centre.translated (0, -120), left);
    const auto draggedTime = plain (ids::delayRackTime);
    sendMouseThroughPeer (view, centre.translated (0, -120), {});

    EXPECT_GT (draggedTime, 250.0f);
    EXPECT_EQ (recorder.of (ids::delayRackDivision).writes, 0) << "no milliseconds written as a division";
    EXPECT_FLOAT_EQ (plain (ids::delayRackDivision), 5.0f);
    EXPECT_EQ (recorder.of (ids::delayRackTime).gestureBegins, 1);
    EXPECT_TRUE (recorder.gesturesBalanced());

    EXPECT_EQ (time.getMaximum(), 13.0) << "the Sync change is applied at the release";
    EXPECT_EQ (time.getValue(), 5.0);
}

struct ResetCase
{
    const char* name;
    bool synced;
    const char* parameterId;
    float start;
    float expected;
    const char* otherId;
};

// The free reset takes 800 ms to 250 ms, and the synced reset takes division 0 to 5, a quarter.
// Neither touches the other parameter.
const ResetCase resetCases[] = {
    { "FreeTimeGoesTo250ms", false, ids::delayRackTime, 800.0f, 250.0f, ids::delayRackDivision },
    { "SyncedTimeGoesToAQuarter", true, ids::delayRackDivision, 0.0f, 5.0f, ids::delayRackTime },
};

class EffectsViewTimeReset : public EffectsView,
                             public ::testing::WithParamInterface<ResetCase>
{
};

TEST_P (EffectsViewTimeReset, AltClickWithoutDragResetsInOneGesture)
{
    const auto& c = GetParam();
    setPlain (ids::delayRackSync, c.synced ? 1.0f : 0.0f);
    setPlain (c.parameterId, c.start);
    view.updateDelayTimeKnob();
    ParameterActivityRecorder recorder (processor);

    altClick (knob ("delayTime"));

    EXPECT_FLOAT_EQ (plain (c.parameterId), c.expected);
    EXPECT_EQ (knob ("delayTime").getValue(), (double) c.expected);
    EXPECT_EQ (recorder.of (c.parameterId).gestureBegins, 1);
    EXPECT_EQ (recorder.of (c.otherId).writes, 0);
    EXPECT_TRUE (recorder.gesturesBalanced());

    // The knob's asynchronous notification of the reset writes nothing more.
    bool flushed = false;
    // Posted messages run in order, so once this one has run, the knob's earlier asynchronous
    // notification has been delivered too.
    juce::MessageManager::callAsync ([&] { flushed = true; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return flushed; }));
    EXPECT_EQ (recorder.of (c.parameterId).writes, 1);
}

INSTANTIATE_TEST_SUITE_P (Cases, EffectsViewTimeReset, ::testing::ValuesIn (resetCases), [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct OverlayCase
{
    const char* knobId;
    const char* parameterId;
    float value;
    const char* expected;
};

// The overlay formats each value in its own units. Feedback 1.5 shows as "150%", and frequencies
// end in lowercase "hz".
const OverlayCase overlayCases[] = {
    { "delayFeedback", ids::delayRackFeedback, 1.5f, "150%" },
    { "delayLevel", ids::delayRackLevel, 0.0f, "0.0dB" },
    { "delayModDepth", ids::delayRackModDepth, 0.37f, "37%" },
    { "reverbPredelay", ids::reverbRackPredelay, 22.0f, "22ms" },
    { "reverbHpf", ids::reverbRackHpf, 100.0f, "100hz" },
    { "reverbLpf", ids::reverbRackLpf, 20000.0f, "20000hz" },
    { "chorusRate", ids::chorusRackRate, 0.15f, "0.15hz" },
};

class EffectsViewOverlay : public EffectsView,
                           public ::testing::WithParamInterface<OverlayCase>
{
};

TEST_P (EffectsViewOverlay, ShowsTheParametersValue)
{
    const auto& c = GetParam();
    setPlain (c.parameterId, c.value);
    EXPECT_EQ (overlayTextOf (c.knobId), c.expected);
}

// Each instance is named by its knob ID.
INSTANTIATE_TEST_SUITE_P (Cases, EffectsViewOverlay, ::testing::ValuesIn (overlayCases), [] (const auto& info) { return std::string (info.param.knobId); });

//==============================================================================
TEST_F (EffectsView, MonoShowsStereoModeOffAndIgnoresClicks)
{
    auto& stereoMode = child<ParameterImageButton> ("delayStereoMode");
    // Stereo mode must start on, so that mono turning it off is visible.
    ASSERT_GT (plain (ids::delayRackStereoMode), 0.5f);

    processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });
    view.updateDelayStereoModeDisplay();
    EXPECT_FALSE (stereoMode.getToggle().getToggleState());
    EXPECT_FALSE (stereoMode.isEnabled());
    // Both the button and its inner toggle must be disabled.
    EXPECT_FALSE (stereoMode.getToggle().isEnabled());

    stereoMode.mouseDown (makeMouseEvent (stereoMode, { 30.0f, 40.0f }));
    bool flushed = false;
    juce::MessageManager::callAsync ([&] { flushed = true; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return flushed; }));
    // After pending messages are flushed, the click on the disabled button has left the parameter
    // on.
    EXPECT_GT (plain (ids::delayRackStereoMode), 0.5f);

    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    view.updateDelayStereoModeDisplay();
    // Back on stereo buses the button shows on again, because the parameter kept its value through
    // mono.
    EXPECT_TRUE (stereoMode.getToggle().getToggleState());
    EXPECT_TRUE (stereoMode.isEnabled());
}

//==============================================================================
TEST_F (EffectsView, ToggleOpensAndClosesTheDeveloperCardInFront)
{
    const auto childrenBefore = view.getNumChildComponents();
    view.toggleReverbDevCard();
    auto* card = view.getReverbDevCard();
    ASSERT_NE (card, nullptr);
    // The card opens at (32, 64) at 928 x 480 and is added as the last child, which puts it in
    // front.
    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (32, 64, 928, 480));
    EXPECT_EQ (view.getIndexOfChildComponent (card), view.getNumChildComponents() - 1);

    view.toggleReverbDevCard();
    EXPECT_EQ (view.getReverbDevCard(), nullptr);
    // The second toggle removes the card and leaves the child count as it was before.
    EXPECT_EQ (view.getNumChildComponents(), childrenBefore);
}

TEST_F (EffectsView, CloseButtonRemovesTheCardOnceItsClickHasReturned)
{
    view.toggleReverbDevCard();
    auto& close = view.getReverbDevCard()->getCloseButton();
    // The centre of the close button is converted into the view's coordinates, as the other calls
    // through the peer use.
    const auto centre = view.getLocalPoint (&close, close.getLocalBounds().getCentre());

    // Two quick clicks: the second close is on its way before the first has run.
    for (int click = 0; click < 2; ++click)
    {
        sendMouseThroughPeer (view, centre, left);
        sendMouseThroughPeer (view, centre, {});
        EXPECT_NE (view.getReverbDevCard(), nullptr) << "not inside its own click";
    }

    // Flushing the message queue runs the card's deferred removals.
    bool flushed = false;
    juce::MessageManager::callAsync ([&] { flushed = true; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return flushed; }));
    EXPECT_EQ (view.getReverbDevCard(), nullptr) << "closed once, not opened again by the second close";
}
} // namespace
