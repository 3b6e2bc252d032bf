/*
 * Runs a slider's caption label as a small state machine. The constructor wraps the slider's
 * drag-start, value-change and drag-end callbacks. A drag start shows the value, value changes
 * refresh it while dragging is set, and a drag end starts the hold. step, called with UiClock
 * time, then runs the hold, the value's fade-out and the caption's fade-in. Slider and label are
 * held through safe pointers, so the wrappers and step do nothing to a label that is gone.
 */
#include "ui/lookandfeel/SliderValueFlash.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/UiClock.h"

namespace
{
// Replaces any requested fade that rounds below 1 ms, so step never divides by zero.
constexpr int defaultFadeMs = 150;

void callIfSet (const std::function<void()>& callback)
{
    if (callback != nullptr)
        callback();
}
} // namespace

SliderValueFlash::SliderValueFlash (juce::Slider& s,
                                    juce::Label& l,
                                    std::function<juce::String()> text,
                                    const juce::String& captionText,
                                    double holdSeconds,
                                    double fadeSeconds)
    : slider (&s),
      label (&l),
      valueText (std::move (text)),
      caption (captionText),
      holdMs (juce::jmax (0, juce::roundToInt (holdSeconds * 1000.0))),
      fadeMs (juce::roundToInt (fadeSeconds * 1000.0))
{
    // A fade of 0.0004 s rounds to 0 ms and becomes 150 ms; a negative hold was already clamped to
    // 0 instead.
    if (fadeMs < 1)
        fadeMs = defaultFadeMs;

    l.setInterceptsMouseClicks (false, false);
    l.setFont (getMontserratMediumFont (18.0f));
    l.setColour (juce::Label::textColourId, juce::Colours::white);
    l.setVisible (true);
    l.setAlpha (1.0f);
    l.setText (caption, juce::dontSendNotification);

    // The previous callbacks are kept so the wrappers can call them first and the destructor can
    // give them back.
    savedOnValueChange = s.onValueChange;
    savedOnDragStart = s.onDragStart;
    savedOnDragEnd = s.onDragEnd;

    // These lambdas capture this; the destructor replaces them while the slider exists, so they do
    // not outlive the object.
    s.onDragStart = [this] {
        callIfSet (savedOnDragStart);
        if (label != nullptr)
            beginShow();
    };
    s.onValueChange = [this] {
        callIfSet (savedOnValueChange);
        // dragging stays true through the hold and the fade-out, so value changes from automation
        // during them still update the text.
        if (dragging && label != nullptr)
            label->setText (valueText(), juce::dontSendNotification);
    };
    s.onDragEnd = [this] {
        callIfSet (savedOnDragEnd);
        // A drag end without a matching start leaves dragging false and changes nothing.
        if (label != nullptr && dragging)
            enterState (State::holding, UiClock::nowMs());
    };
}

SliderValueFlash::~SliderValueFlash()
{
    if (slider != nullptr)
    {
        slider->onValueChange = savedOnValueChange;
        slider->onDragStart = savedOnDragStart;
        slider->onDragEnd = savedOnDragEnd;
    }
}

void SliderValueFlash::beginShow()
{
    // Resets the alpha and the state whatever the current state is, so a drag start during a fade
    // shows the value at full alpha at once; showingValue ignores stateStartMs.
    dragging = true;
    label->setVisible (true);
    label->setText (valueText(), juce::dontSendNotification);
    label->setAlpha (1.0f);
    state = State::showingValue;
}

void SliderValueFlash::enterState (State newState, juce::uint32 nowMs)
{
    state = newState;
    stateStartMs = nowMs;
}

void SliderValueFlash::step (juce::uint32 nowMs)
{
    if (label == nullptr)
        return;

    // With fadeMs 150 and 75 ms elapsed, fraction is 0.5, giving alpha 0.5 in either fade.
    const auto fraction = (float) UiClock::elapsedMs (stateStartMs, nowMs) / (float) fadeMs;

    switch (state)
    {
        case State::holding:
            if (UiClock::elapsedMs (stateStartMs, nowMs) >= holdMs)
                enterState (State::fadingOut, nowMs);
            break;

        case State::fadingOut:
        {
            const auto alpha = juce::jlimit (0.0f, 1.0f, 1.0f - fraction);
            label->setAlpha (alpha);
            // At the end of the fade-out the caption replaces the value at alpha 0, and its
            // fade-in is timed from this step.
            if (alpha <= 0.001f)
            {
                dragging = false;
                label->setVisible (true);
                label->setText (caption, juce::dontSendNotification);
                label->setAlpha (0.0f);
                enterState (State::captionFadingIn, nowMs);
            }
            break;
        }

        case State::captionFadingIn:
        {
            const auto alpha = juce::jlimit (0.0f, 1.0f, fraction);
            label->setAlpha (alpha);
            if (alpha >= 0.999f)
            {
                label->setAlpha (1.0f);
                // captionShown never reads stateStartMs, so the state is set without a time.
                state = State::captionShown;
            }
            break;
        }

        case State::captionShown:
        case State::showingValue:
            break;
    }
}
