#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Shows a slider's value in its caption label while it matters: from the start of a drag the
    label shows the value text (following every value change, automation included), holds it
    for holdMs after the drag ends, fades it out over fadeMs and fades the caption back in over
    fadeMs. A drag start in any state shows the value at once, at full alpha.

    It wraps the slider's onDragStart, onValueChange and onDragEnd: the callback that was there
    runs first. Its destructor gives the slider back those three callbacks (while the slider
    still exists) and leaves the label as it is. The owner steps it with the UiClock's time from
    its animation timer. Message thread.
*/
class SliderValueFlash
{
public:
    enum class State
    {
        captionShown,
        showingValue,
        holding,
        fadingOut,
        captionFadingIn
    };

    /** Takes the label over: it stops taking clicks and shows the caption in white Montserrat
        Medium 18 at full alpha. A negative hold becomes 0; a fade below 1 ms becomes 150 ms. */
    SliderValueFlash (juce::Slider& slider,
                      juce::Label& label,
                      std::function<juce::String()> valueText,
                      const juce::String& caption,
                      double holdSeconds = 1.5,
                      double fadeSeconds = 0.15);
    ~SliderValueFlash();

    /** Advances the hold and the fades to nowMs (UiClock time). */
    void step (juce::uint32 nowMs);

    State getState() const noexcept { return state; }

private:
    void beginShow();
    void enterState (State newState, juce::uint32 nowMs);

    juce::Component::SafePointer<juce::Slider> slider;
    juce::Component::SafePointer<juce::Label> label;
    std::function<juce::String()> valueText;
    juce::String caption;
    int holdMs = 0;
    int fadeMs = 0;
    std::function<void()> savedOnValueChange, savedOnDragStart, savedOnDragEnd;
    State state = State::captionShown;
    juce::uint32 stateStartMs = 0;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderValueFlash)
};
