/*
 * Tests SliderValueFlash, which swaps a caption label's text for the slider's value while the
 * slider is dragged, holds it after release, fades it out, and then fades the caption back in.
 * FlashFixture gives each test a rotary slider and a fake UiClock. Time moves only when a test
 * calls step with a chosen millisecond stamp, so each state change can be checked at its exact
 * edge. Drags go through the slider's own mouse handlers, so the flash sees them only through the
 * slider callbacks it wraps. The tests also check that the flash hands those callbacks back and
 * copes with its slider and label being destroyed first.
 */
#include "support/ParameterTreeHost.h"
#include "support/SyntheticMouse.h"
#include "ui/lookandfeel/SliderValueFlash.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

namespace
{
using State = SliderValueFlash::State;

// Component alpha is kept in 1/255 steps.
constexpr float alphaTolerance = 1.0f / 255.0f;

/** A rotary slider with its caption label; drags go through the slider's own mouse handling. */
struct FlashFixture
{
    // A range of 0 to 10 in steps of 0.1, starting at 5.0, gives the "5.0 dB" text. With no text
    // box, the label is the only place the value shows.
    FlashFixture()
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setBounds (0, 0, 64, 64);
        slider.setRange (0.0, 10.0, 0.1);
        slider.setValue (5.0, juce::dontSendNotification);
    }

    // The lambda reads the slider when it is called, not when it is made. It captures the fixture,
    // so the fixture must outlive any flash given it; each test declares the flash after the
    // fixture, which ensures this.
    std::function<juce::String()> valueText()
    {
        return [this] { return juce::String (slider.getValue(), 1) + " dB"; };
    }

    // Every event is at the knob's horizontal centre. The style drags vertically, so only dragTo's
    // y moves the value.
    void press() { slider.mouseDown (makeMouseEvent (slider, { 32.0f, 32.0f })); }
    void dragTo (float y) { slider.mouseDrag (makeMouseEvent (slider, { 32.0f, y }, juce::ModifierKeys::leftButtonModifier, 1, true)); }
    void release() { slider.mouseUp (makeMouseEvent (slider, { 32.0f, 32.0f }, juce::ModifierKeys::leftButtonModifier, 1, true)); }

    // Declared first, so the fake clock is in place before the slider exists and is removed after
    // it is gone.
    UiClock::ScopedFake clock;
    juce::Slider slider;
    juce::Label label;
};

TEST (SliderValueFlash, ShowsTheValueWhileDraggedHoldsFadesOutAndBringsTheCaptionBack)
{
    struct Case
    {
        const char* label;
        double holdSeconds, fadeSeconds;
        int holdMs, fadeMs;
    };
    // A negative hold and a zero fade are expected to act as no hold and a 150 ms fade.
    const Case cases[] = {
        { "as the views use it", 1.5, 0.15, 1500, 150 },
        { "no hold, no fade given", -1.0, 0.0, 0, 150 },
        { "longer fade", 0.5, 0.3, 500, 300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        FlashFixture f;
        SliderValueFlash flash (f.slider, f.label, f.valueText(), "GAIN", c.holdSeconds, c.fadeSeconds);
        EXPECT_EQ (f.label.getText(), "GAIN");
        // Both start true, so the check fails unless the call clears them.
        bool clicks = true, childClicks = true;
        f.label.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks || childClicks);
        EXPECT_EQ (f.label.findColour (juce::Label::textColourId), juce::Colours::white);

        f.press();
        EXPECT_EQ (flash.getState(), State::showingValue);
        EXPECT_EQ (f.label.getText(), "5.0 dB");
        f.dragTo (22.0f); // 10 px of JUCE's 250 px over a range of 10
        EXPECT_EQ (f.label.getText(), "5.4 dB");

        f.release();
        const auto releasedAt = f.clock.getMs();
        EXPECT_EQ (flash.getState(), State::holding);
        // With no hold, one millisecond before the hold ends would be before the release, so that
        // check is skipped.
        if (c.holdMs > 0)
        {
            flash.step (releasedAt + (juce::uint32) c.holdMs - 1);
            EXPECT_EQ (flash.getState(), State::holding);
        }

        // The fade starts holdMs after release. Half the fade later the value is still shown at
        // half alpha: 75 ms into a 150 ms fade gives 0.5.
        const auto fadeStart = releasedAt + (juce::uint32) c.holdMs;
        flash.step (fadeStart);
        EXPECT_EQ (flash.getState(), State::fadingOut);
        flash.step (fadeStart + (juce::uint32) c.fadeMs / 2);
        EXPECT_NEAR (f.label.getAlpha(), 0.5f, alphaTolerance);
        EXPECT_EQ (f.label.getText(), "5.4 dB");

        // The caption comes back at alpha 0 and fades in over the same fadeMs.
        const auto captionStart = fadeStart + (juce::uint32) c.fadeMs;
        flash.step (captionStart);
        EXPECT_EQ (flash.getState(), State::captionFadingIn);
        EXPECT_EQ (f.label.getText(), "GAIN");
        EXPECT_EQ (f.label.getAlpha(), 0.0f);
        flash.step (captionStart + (juce::uint32) c.fadeMs / 2);
        EXPECT_NEAR (f.label.getAlpha(), 0.5f, alphaTolerance);
        flash.step (captionStart + (juce::uint32) c.fadeMs);
        EXPECT_EQ (flash.getState(), State::captionShown);
        EXPECT_EQ (f.label.getAlpha(), 1.0f);
        EXPECT_TRUE (f.label.isVisible());
    }
}

TEST (SliderValueFlash, AutomationDuringTheHoldUpdatesTheTextAndLeavesTheCaptionAlone)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "inputGain", 1 }, "Input", juce::NormalisableRange<float> (0.0f, 10.0f, 0.1f), 5.0f));
    ParameterTreeHost host (std::move (layout));
    auto* parameter = host.tree.getParameter ("inputGain");

    FlashFixture f;
    // The attachment makes a parameter change move the slider, which runs onValueChange just as a
    // drag would.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (host.tree, "inputGain", f.slider);
    SliderValueFlash flash (f.slider, f.label, f.valueText(), "INPUT");

    f.press();
    f.release();
    const auto releasedAt = f.clock.getMs();
    // 1000 ms after release the default hold is still running.
    flash.step (releasedAt + 1000);
    // setValueNotifyingHost takes a normalised value, hence the conversion from the 0 to 10 range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (7.5f));
    EXPECT_EQ (f.label.getText(), "7.5 dB");

    // 1500, 1650 and 1800 step through the default hold, the fade out and the caption's fade in,
    // matching the first case's timings. Once the caption shows, automation must not replace it.
    for (auto t : { 1500u, 1650u, 1800u })
        flash.step (releasedAt + t);
    ASSERT_EQ (flash.getState(), State::captionShown);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (2.0f));
    EXPECT_EQ (f.label.getText(), "INPUT");
}

TEST (SliderValueFlash, DragStartWhileFadingShowsTheValueAtFullAlpha)
{
    FlashFixture f;
    SliderValueFlash flash (f.slider, f.label, f.valueText(), "GAIN");
    f.press();
    f.release();
    const auto releasedAt = f.clock.getMs();
    // At 1600 ms the fade out is 100 ms in, so alpha is already below one half.
    flash.step (releasedAt + 1500);
    flash.step (releasedAt + 1600);
    ASSERT_LT (f.label.getAlpha(), 0.5f);

    f.press();
    EXPECT_EQ (flash.getState(), State::showingValue);
    EXPECT_EQ (f.label.getAlpha(), 1.0f);
    // Only a release starts the hold, so stepping far ahead while pressed changes nothing.
    flash.step (releasedAt + 5000);
    EXPECT_EQ (flash.getState(), State::showingValue) << "no timer runs while the knob is held";
}

TEST (SliderValueFlash, WrapsTheSlidersCallbacksAndGivesThemBack)
{
    FlashFixture f;
    juce::StringArray calls;
    // Each call records the label's text at that moment, which shows whether the saved callback
    // ran before or after the flash changed the label.
    f.slider.onDragStart = [&] { calls.add ("start, label " + f.label.getText()); };
    f.slider.onValueChange = [&] { calls.add ("value, label " + f.label.getText()); };
    f.slider.onDragEnd = [&] { calls.add ("end"); };

    {
        SliderValueFlash flash (f.slider, f.label, f.valueText(), "GAIN");
        f.press();
        f.dragTo (22.0f);
        // Each saved callback runs before the flash changes the label.
        EXPECT_EQ (calls, juce::StringArray ({ "start, label GAIN", "value, label 5.0 dB" }));
        EXPECT_EQ (f.label.getText(), "5.4 dB");
    } // destroyed while the value shows

    EXPECT_EQ (f.label.getText(), "5.4 dB") << "the label keeps what it had";
    calls.clear();
    // After the flash is gone the drag continues, and only the test's own callbacks run. The label
    // keeps the value text it was last given.
    f.dragTo (12.0f);
    f.release();
    EXPECT_EQ (calls, juce::StringArray ({ "value, label 5.4 dB", "end" }));
    EXPECT_EQ (f.label.getText(), "5.4 dB");
}

// The slider's callbacks are called directly here, with no mouse. Once the label is destroyed,
// value changes and a new drag start must not touch it, and stepping does not move the state past
// holding.
TEST (SliderValueFlash, OutlivesItsSliderAndItsLabel)
{
    UiClock::ScopedFake clock;
    auto slider = std::make_unique<juce::Slider>();
    auto label = std::make_unique<juce::Label>();
    SliderValueFlash flash (*slider, *label, [] { return juce::String ("1"); }, "GAIN");

    slider->onDragStart();
    slider->onDragEnd();
    label.reset();
    slider->onValueChange();
    slider->onDragStart();
    flash.step (clock.getMs() + 5000);
    EXPECT_EQ (flash.getState(), State::holding) << "nothing moves without the label";
    slider.reset(); // the flash's destructor must not touch it
}
} // namespace
