/*
 * Tests the reverb developer card in two parts. First, a table of cases checks its static estimate
 * of core RT60 and audible tail, and this needs no processor. Second, a fixture builds the card on
 * a live processor and checks its text read-outs, its row count, text typed into a row's box, the
 * alt-click reset and the close callback. The card's close callback only counts its calls, so a
 * test can wait for the count.
 */
#include "editor/views/ReverbDevCard.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "support/MessagePump.h"
#include "support/ParameterActivityRecorder.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace ids = ParameterIds;
using Card = SFXView::ReverbDevCard;

struct EstimateCase
{
    const char* name;
    Card::EstimateInputs in;
    // A core of NaN means only the tail-over-core difference is checked.
    float core; // NaN: not checked
    float tailOverCore;
};

constexpr float notChecked = std::numeric_limits<float>::quiet_NaN();

// decay, predelay ms, min/mid/max seconds, extender send, mix and RT60
const EstimateCase estimateCases[] = {
    { "MiddleDecayGivesTheMiddleSeconds", { 0.5f, 0.0f, 0.1f, 3.0f, 10.0f, 0.0f, 0.0f, 4.0f }, 3.0f, 0.0f },
    { "NoDecayGivesTheMinimum", { 0.0f, 0.0f, 0.1f, 3.0f, 10.0f, 1.0f, 1.0f, 10.0f }, 0.1f, 0.0f },
    { "FullDecayAddsTheWholeExtender", { 1.0f, 0.0f, 0.1f, 3.0f, 10.0f, 1.0f, 1.0f, 4.0f }, 10.0f, 0.9f },
    { "NoExtenderAtThirtyFivePercent", { 0.35f, 0.0f, 0.1f, 3.0f, 10.0f, 1.0f, 1.0f, 10.0f }, notChecked, 0.0f },
    { "NoExtenderBelowThirtyFivePercent", { 0.2f, 0.0f, 0.1f, 3.0f, 10.0f, 1.0f, 1.0f, 10.0f }, notChecked, 0.0f },
    { "PredelayCountsInSeconds", { 0.5f, 100.0f, 0.1f, 3.0f, 10.0f, 0.0f, 0.0f, 4.0f }, 3.0f, 0.1f },
    { "PredelayCountsAtMostThreeTenths", { 0.5f, 500.0f, 0.1f, 3.0f, 10.0f, 0.0f, 0.0f, 4.0f }, 3.0f, 0.3f },
    { "SecondsOutOfOrderAreForcedApartAtTheMiddle", { 0.5f, 0.0f, 2.0f, 1.0f, 0.5f, 0.0f, 0.0f, 4.0f }, 2.01f, 0.0f },
    // The decay scale itself keeps its top at least 0.05 s above its bottom.
    { "SecondsOutOfOrderKeepTheScaleOpenAtTheTop", { 1.0f, 0.0f, 2.0f, 1.0f, 0.5f, 0.0f, 0.0f, 4.0f }, 2.05f, 0.0f },
    { "MinimumAboveFourSecondsIsClamped", { 0.0f, 0.0f, 6.0f, 8.0f, 9.0f, 0.0f, 0.0f, 4.0f }, 4.0f, 0.0f },
    { "DecayBeyondOneCountsAsOne", { 3.0f, 0.0f, 0.1f, 3.0f, 10.0f, 1.0f, 1.0f, 4.0f }, 10.0f, 0.9f },
};

class ReverbDevCardEstimate : public ::testing::TestWithParam<EstimateCase>
{
};

TEST_P (ReverbDevCardEstimate, MatchesTheTailModel)
{
    const auto& c = GetParam();
    const auto result = Card::estimate (c.in);
    // Any comparison with NaN fails, so an unchecked core must be skipped rather than passed to
    // EXPECT_NEAR.
    if (! std::isnan (c.core))
    {
        EXPECT_NEAR (result.coreSeconds, c.core, 1.0e-5f);
    }
    // Tail minus core isolates what predelay and the extender add.
    EXPECT_NEAR (result.tailSeconds - result.coreSeconds, c.tailOverCore, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Cases, ReverbDevCardEstimate, ::testing::ValuesIn (estimateCases), [] (const auto& info) { return std::string (info.param.name); });

/** A processor with its card, as the effects view opens it. */
class ReverbDevCardOnAProcessor : public ::testing::Test
{
protected:
    ReverbDevCardOnAProcessor()
    {
        // 928 x 480 is the size the effects view gives the card.
        card.setSize (928, 480);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.valueTreeState.getParameter (id); }

    void setPlain (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float plain (const char* id) { return processor.valueTreeState.getRawParameterValue (id)->load(); }

    /** Types text into a row's text box and commits it, as a user does with return. */
    void type (const char* id, const juce::String& text)
    {
        auto* slider = card.findSlider (id);
        ASSERT_NE (slider, nullptr);
        // Setting the text of the slider's Label child with sendNotificationSync makes the slider
        // parse and apply it before type returns, as pressing return does.
        for (auto* child : slider->getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                box->setText (text, juce::sendNotificationSync);
    }

    TemporaryHome home;
    GaldrenAudioProcessor processor;
    int closeCalls = 0;
    // closeCalls is declared before the card, so the counter exists before the card can call the
    // callback.
    Card card { processor, [this] { ++closeCalls; } };
};

TEST_F (ReverbDevCardOnAProcessor, EstimatesReadTheParametersAndFollowThem)
{
    // The defaults: decay 50 %, 3 s in the middle of the scale, 22 ms predelay, a quiet extender.
    EXPECT_EQ (card.getRt60Text(), "Core RT60 target: 3.00 s  (Decay=50.0%)");
    // The 3.00 s core plus 22 ms predelay and a small extender share round to 3.07 s.
    EXPECT_EQ (card.getTailText(), "Estimated audible tail: 3.07 s  (Predelay + core + extender estimate)");

    setPlain (ids::reverbRackDecay, 1.0f);
    // The test waits on the message loop until the text catches up, so the update may arrive after
    // the parameter change returns.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return card.getRt60Text() == "Core RT60 target: 10.00 s  (Decay=100.0%)"; }))
        << card.getRt60Text();
}

TEST_F (ReverbDevCardOnAProcessor, HasARowForEveryReverbParameter)
{
    // 72 rows against 66 developer parameters leaves 6 rows for other parameters, such as the main
    // predelay the typing cases use.
    EXPECT_EQ (card.getNumRows(), 72);

    int developerRows = 0;
    for (auto* parameter : processor.getParameters())
    {
        // The reference form of dynamic_cast throws std::bad_cast for a parameter without an ID,
        // rather than returning null.
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;
        if (id.startsWith ("reverbRackDevLite"))
        {
            ++developerRows;
            EXPECT_NE (card.findSlider (id), nullptr) << id;
        }
    }
    EXPECT_EQ (developerRows, 66);
}

struct TypedCase
{
    const char* name;
    const char* parameterId;
    const char* text;
    float expected;
};

// Typed values are clamped into range: 1000 lands on 480 and -5 on 60. 123.46 snaps to 123.5, -2
// lands on -0.95, and "500 ms" lands on 200.
const TypedCase typedCases[] = {
    { "AboveTheRangeLandsOnTheTop", ids::reverbRackDevLiteTailExtDelayMs, "1000", 480.0f },
    { "BelowTheRangeLandsOnTheBottom", ids::reverbRackDevLiteTailExtDelayMs, "-5", 60.0f },
    { "InsideTheRangeSnapsToAStep", ids::reverbRackDevLiteTailExtDelayMs, "123.46", 123.5f },
    { "NegativeRangeAcceptsItsOwnSign", ids::reverbRackDevLiteLoopAp1Gain, "-2", -0.95f },
    { "MainParameterReadsItsOwnText", ids::reverbRackPredelay, "500 ms", 200.0f },
};

class ReverbDevCardTyping : public ReverbDevCardOnAProcessor,
                            public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P (ReverbDevCardTyping, LandsOnALegalValueInOneGesture)
{
    const auto& c = GetParam();
    ParameterActivityRecorder recorder (processor);

    type (c.parameterId, c.text);

    EXPECT_NEAR (plain (c.parameterId), c.expected, 1.0e-4f);
    // The typed entry must open exactly one gesture, and every begin must be matched by an end.
    EXPECT_EQ (recorder.of (c.parameterId).gestureBegins, 1);
    EXPECT_TRUE (recorder.gesturesBalanced());

    // The box shows the parameter's own text for what it now holds.
    auto& p = parameter (c.parameterId);
    // The slider's text for the new value must be the same as the parameter's own text for its
    // current value.
    EXPECT_EQ (card.findSlider (c.parameterId)->getTextFromValue (c.expected), p.getText (p.getValue(), 64));
}

INSTANTIATE_TEST_SUITE_P (Cases, ReverbDevCardTyping, ::testing::ValuesIn (typedCases), [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ReverbDevCardOnAProcessor, AltClickPutsTheDefaultBackInOneGesture)
{
    setPlain (ids::reverbRackDevLiteLoopMs, 300.0f);
    auto& slider = *card.findSlider (ids::reverbRackDevLiteLoopMs);
    ParameterActivityRecorder recorder (processor);

    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // With the alt modifier held, the press at (100, 17) inside the slider resets the parameter
    // from 300 back to its default of 57.
    slider.mouseDown (makeMouseEvent (slider, { 100.0f, 17.0f }, alt));
    slider.mouseUp (makeMouseEvent (slider, { 100.0f, 17.0f }, alt));

    EXPECT_FLOAT_EQ (plain (ids::reverbRackDevLiteLoopMs), 57.0f);
    EXPECT_TRUE (recorder.gesturesBalanced());
    EXPECT_GE (recorder.of (ids::reverbRackDevLiteLoopMs).gestureBegins, 1);
}

TEST_F (ReverbDevCardOnAProcessor, CloseButtonCallsTheCloseCallback)
{
    card.getCloseButton().triggerClick();
    // Button::triggerClick posts its click as a message, so the callback runs only once messages
    // are pumped.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return closeCalls == 1; }));
}
} // namespace
