#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The knob and fader of the editor: a slider with a fixed drag feel and a reset gesture.

    A full-range drag takes 500 pixels, or 4000 while shift is held; shift is read on every
    event, so it can be pressed or released in the middle of a drag, and the drag then goes on
    from where it is at the new rate. An alt-click without dragging (alt held at the press or at
    the release) or a double-click is the reset gesture: it runs onReset, then resendValue, so
    that the slider's listeners (its parameter attachment above all) hear the value again even
    when it did not change. A disabled slider ignores the gesture.

    Style, range, look-and-feel and attachment are the owner's. When the owner enables
    setDoubleClickReturnValue, an alt press also jumps to that value at the press (JUCE's
    single-click modifier), and the reset gesture follows at the release. Message thread.
*/
class InteractiveSlider : public juce::Slider
{
public:
    InteractiveSlider();
    ~InteractiveSlider() override;

    /** The owner's action for the reset gesture; may be empty. */
    std::function<void()> onReset;

    /** Pixels for a full-range drag, normally and while shift is held (500 and 4000 at first). */
    void setDragSensitivities (int normalPixels, int withShiftPixels);

    /** Sets the current value again with a synchronous notification, so that every listener is
        called with it; a slider whose range is one point notifies nobody. */
    void resendValue();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    /** Applies the sensitivity for the event's shift state; returns whether it changed. */
    bool applyDragSensitivityFor (const juce::MouseEvent&);
    /** Whether JUCE turns this event's distance from the drag start into the value, scaled by
        the drag sensitivity. */
    bool dragMapsDistanceToValue (const juce::MouseEvent&) const;
    void runResetGesture();

    int dragSensitivities[2] = { 500, 4000 };
    bool resetPending = false;

    // JUCE measures a drag from where it started: after a change of sensitivity the events it
    // sees are moved so that the value goes on from where it is instead of jumping.
    juce::Point<float> dragStart, lastDragPosition, dragOffset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};
