/*
 * Drives an InteractiveSlider with synthetic mouse events and a hosted parameter tree. A table of
 * gestures checks that only reset gestures on an enabled slider, an alt click or a double click,
 * call onReset with the value left as it was before the final event and re-send the value at that
 * event. A parameter sweep checks that resendValue reaches the listener once per value without
 * writing to the host. Drag tests check that shift switches between a coarse and a fine rate
 * mid-drag without a jump, while a slider that follows the pointer moves exactly like a plain
 * juce::Slider.
 */
#include "support/ParameterActivityRecorder.h"
#include "support/ParameterTreeHost.h"
#include "support/SyntheticMouse.h"
#include "ui/lookandfeel/InteractiveSlider.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
constexpr int left = juce::ModifierKeys::leftButtonModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// One synthetic mouse event; the defaults give a left-button, single-click, undragged event at the
// vertical middle of the 100-pixel slider.
struct MouseStep
{
    enum Kind
    {
        down,
        drag,
        up,
        doubleClick
    };

    Kind kind;
    int mods = left;
    float y = 50.0f;
    int clicks = 1;
    bool dragged = false;
};

// Builds the event at x = 50 and calls the slider's handler directly, so no real mouse or peer is
// involved.
void send (juce::Slider& slider, const MouseStep& step)
{
    const auto e = makeMouseEvent (slider, { 50.0f, step.y }, step.mods, step.clicks, step.dragged);
    switch (step.kind)
    {
        case MouseStep::down: slider.mouseDown (e); break;
        case MouseStep::drag: slider.mouseDrag (e); break;
        case MouseStep::up: slider.mouseUp (e); break;
        case MouseStep::doubleClick: slider.mouseDoubleClick (e); break;
    }
}

void makeRotary (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setBounds (0, 0, 100, 100);
}

struct GestureCase
{
    const char* name;
    std::vector<MouseStep> steps;
    int expectedResets;
    int expectedResendsAtTheEnd; // value notifications during the last step
    bool withOnReset = true;
    bool onePointRange = false;
    bool enabled = true;
    std::optional<double> doubleClickReturnValue = {};
};

// Lets gtest print a case by its name in failure output instead of a byte dump.
void PrintTo (const GestureCase& c, std::ostream* os)
{
    *os << c.name;
}

class InteractiveSliderGesture : public ::testing::TestWithParam<GestureCase>
{
};

TEST_P (InteractiveSliderGesture, CallsOnResetAndResendsOnlyForTheResetGestures)
{
    const auto& c = GetParam();
    InteractiveSlider slider;
    makeRotary (slider);
    if (c.onePointRange)
        slider.setRange (3.0, 3.0, 0.0);
    else
        slider.setRange (0.0, 1.0, 0.01);
    // Setting 0.5 without notification keeps the setup out of the counts.
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setEnabled (c.enabled);
    if (c.doubleClickReturnValue)
        slider.setDoubleClickReturnValue (true, *c.doubleClickReturnValue);

    int resets = 0, notifications = 0;
    double valueAtReset = -1.0;
    if (c.withOnReset)
        slider.onReset = [&] {
            ++resets;
            valueAtReset = slider.getValue();
        };
    slider.onValueChange = [&] { ++notifications; };

    // All steps but the last are sent first; notifications are zeroed before the last one, so the
    // expected resends count only what that final event sends, and the value saved here is the one
    // onReset must have seen.
    for (size_t i = 0; i + 1 < c.steps.size(); ++i)
        send (slider, c.steps[i]);
    const auto valueBeforeLastStep = slider.getValue();
    notifications = 0;
    send (slider, c.steps.back());

    EXPECT_EQ (resets, c.expectedResets);
    EXPECT_EQ (notifications, c.expectedResendsAtTheEnd);
    if (resets > 0)
    {
        EXPECT_EQ (valueAtReset, valueBeforeLastStep) << "the release itself moves nothing";
    }
    if (c.doubleClickReturnValue)
    {
        EXPECT_EQ (slider.getValue(), *c.doubleClickReturnValue) << "JUCE jumps at the alt press";
    }
}

const MouseStep altDown { MouseStep::down, left | alt };
const MouseStep altUp { MouseStep::up, left | alt };
const MouseStep plainDown { MouseStep::down };
const MouseStep plainUp { MouseStep::up };
// A double click arrives as JUCE sends it: a plain click, a second press and release with a click
// count of 2, then the double-click callback as the last step.
const std::vector<MouseStep> doubleClick {
    plainDown, plainUp, { MouseStep::down, left, 50.0f, 2 }, { MouseStep::up, left, 50.0f, 2 }, { MouseStep::doubleClick, left, 50.0f, 2 }
};

// Alt counts if held at either the press or the release, but a drag with alt is no reset. An empty
// onReset still re-sends, a single-point range calls onReset with nothing to re-send, and
// disabling stops both.
INSTANTIATE_TEST_SUITE_P (
    Gestures,
    InteractiveSliderGesture,
    ::testing::Values (
        GestureCase { "AltClick", { altDown, altUp }, 1, 1 },
        GestureCase { "AltPressedAfterThePress", { plainDown, altUp }, 1, 1 },
        GestureCase { "AltReleasedBeforeTheRelease", { altDown, plainUp }, 1, 1 },
        GestureCase { "AltDrag", { altDown, { MouseStep::drag, left | alt, 20.0f, 1, true }, { MouseStep::up, left | alt, 20.0f, 1, true } }, 0, 0 },
        GestureCase { "PlainClick", { plainDown, plainUp }, 0, 0 },
        GestureCase { "DoubleClick", doubleClick, 1, 1 },
        GestureCase { "DoubleClickWithEmptyOnReset", doubleClick, 0, 1, false },
        GestureCase { "AltClickOnAOnePointRange", { altDown, altUp }, 1, 0, true, true },
        GestureCase { "AltClickWhileDisabled", { altDown, altUp }, 0, 0, true, false, false },
        GestureCase { "DoubleClickWhileDisabled", doubleClick, 0, 0, true, false, false },
        GestureCase { "AltClickWithADoubleClickReturnValue", { altDown, altUp }, 1, 1, true, false, true, 0.2 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (InteractiveSlider, ResendOfAnAttachedParameterNotifiesExactlyOnceAtEveryValue)
{
    struct Case
    {
        const char* id;
        float lo, hi, interval;
    };
    // Two grids of 700 steps of 0.1 and 2000 steps of 0.001, so 701 and 2001 values are re-sent.
    const Case cases[] = {
        { "cab1Vol", -60.0f, 10.0f, 0.1f },
        { "cab1Delay", 0.0f, 2.0f, 0.001f },
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& c : cases)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { c.id, 1 }, c.id, juce::NormalisableRange<float> (c.lo, c.hi, c.interval), c.lo));
    ParameterTreeHost host (std::move (layout));
    ParameterActivityRecorder recorder (host);

    for (const auto& c : cases)
    {
        InteractiveSlider slider;
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (host.tree, c.id, slider);
        auto* parameter = host.tree.getParameter (c.id);

        int notifications = 0;
        double heardValue = 0.0;
        slider.onValueChange = [&] {
            ++notifications;
            heardValue = slider.getValue();
        };

        const auto steps = juce::roundToInt ((c.hi - c.lo) / c.interval);
        // Failures are counted across the whole sweep and reported once per parameter rather than
        // as one expectation per value.
        int silentValues = 0, wrongValues = 0, hostWrites = 0;
        for (int i = 0; i <= steps; ++i)
        {
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.lo + (float) i * c.interval));
            const auto value = slider.getValue();
            // Clearing the recorder and the count here keeps the parameter write above out of the
            // tally, so only what resendValue causes is measured.
            recorder.clear();
            notifications = 0;

            slider.resendValue();

            silentValues += notifications == 1 ? 0 : 1;
            wrongValues += (heardValue == value && slider.getValue() == value) ? 0 : 1;
            hostWrites += recorder.totalWrites();
        }
        EXPECT_EQ (silentValues, 0) << c.id << ": values whose re-send did not reach the listener exactly once, of " << steps + 1;
        EXPECT_EQ (wrongValues, 0) << c.id;
        EXPECT_EQ (hostWrites, 0) << c.id << ": the value did not change, so the host hears nothing";
    }
}

TEST (InteractiveSlider, ShiftSwitchesTheDragRateMidDragWithoutAJump)
{
    struct Step
    {
        int mods;
        float y;
        int expectedPixels;
        double expectedValue;
    };
    // The press is at y = 300; up is towards smaller y.
    const Step steps[] = {
        { left, 50.0f, 500, 0.5 },            // 250 px at 500 px per range
        { left | shift, 50.0f, 4000, 0.5 },   // shift pressed: no jump
        { left | shift, -350.0f, 4000, 0.6 }, // 400 px at 4000
        { left, -350.0f, 500, 0.6 },          // shift released: no jump
        { left, -375.0f, 500, 0.65 },
    };

    InteractiveSlider slider;
    makeRotary (slider);
    // An interval of 0 lets the value follow the drag without snapping, so the exact fractions
    // below hold.
    slider.setRange (0.0, 1.0, 0.0);
    slider.setValue (0.0);
    slider.mouseDown (makeMouseEvent (slider, { 50.0f, 300.0f }));
    EXPECT_EQ (slider.getMouseDragSensitivity(), 500);

    for (const auto& s : steps)
    {
        slider.mouseDrag (makeMouseEvent (slider, { 50.0f, s.y }, s.mods, 1, true));
        EXPECT_EQ (slider.getMouseDragSensitivity(), s.expectedPixels) << "at y " << s.y;
        EXPECT_NEAR (slider.getValue(), s.expectedValue, 1e-9) << "at y " << s.y;
    }
    slider.mouseUp (makeMouseEvent (slider, { 50.0f, -375.0f }, left, 1, true));

    // With custom rates, shift held already at the press selects the fine one from the start.
    slider.setDragSensitivities (1200, 9600);
    slider.mouseDown (makeMouseEvent (slider, { 50.0f, 0.0f }, left | shift));
    EXPECT_EQ (slider.getMouseDragSensitivity(), 9600) << "shift held at the press";
}

TEST (InteractiveSlider, SliderThatFollowsThePointerDragsAsJucesOwnUnderShift)
{
    // A linear horizontal slider moves to the pointer; drags with and without shift must leave
    // both sliders at the same value at every step.
    const std::pair<int, float> drags[] = { { left, 60.0f }, { left | shift, 60.0f }, { left | shift, 150.0f }, { left, 170.0f } };

    InteractiveSlider interactive;
    juce::Slider plain;
    // The cast gives the initializer list a single element type.
    for (juce::Slider* s : { (juce::Slider*) &interactive, &plain })
    {
        s->setSliderStyle (juce::Slider::LinearHorizontal);
        s->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        s->setBounds (0, 0, 200, 30);
        s->setRange (0.0, 1.0, 0.0);
        s->mouseDown (makeMouseEvent (*s, { 20.0f, 15.0f }));
    }

    for (auto [mods, x] : drags)
    {
        for (juce::Slider* s : { (juce::Slider*) &interactive, &plain })
            s->mouseDrag (makeMouseEvent (*s, { x, 15.0f }, mods, 1, true));
        EXPECT_EQ (interactive.getValue(), plain.getValue()) << "at x " << x;
    }
}
} // namespace
