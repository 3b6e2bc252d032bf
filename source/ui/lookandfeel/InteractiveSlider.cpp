/*
 * Extends the framework slider in three ways: a shift-dependent drag sensitivity, a drag offset
 * that keeps the value continuous when the sensitivity changes mid-drag, and a reset gesture.
 * mouseDown records the start of the drag. mouseDrag rewrites each event's position as dragStart
 * plus the accumulated offset before passing it on. mouseUp and mouseDoubleClick end in
 * runResetGesture, which runs onReset and then resendValue.
 */
#include "ui/lookandfeel/InteractiveSlider.h"

namespace
{
/** value + step when that stays inside the range, else value - step when that does, else value. */
double nudged (double value, double step, double lo, double hi)
{
    // Example: value 1, step 0.5, range 0 to 1. 1.5 is out of range, so the result is 0.5.
    if (value + step <= hi)
        return value + step;
    if (value - step >= lo)
        return value - step;
    return value;
}
} // namespace

InteractiveSlider::InteractiveSlider() = default;

InteractiveSlider::~InteractiveSlider() = default;

void InteractiveSlider::setDragSensitivities (int normalPixels, int withShiftPixels)
{
    dragSensitivities[0] = normalPixels;
    dragSensitivities[1] = withShiftPixels;
}

void InteractiveSlider::resendValue()
{
    const auto value = getValue();
    const auto lo = getMinimum();
    const auto hi = getMaximum();
    const auto interval = getInterval();

    // Half an interval keeps the nudge smaller than one snap. An unsnapped slider moves by a
    // millionth of its range instead.
    auto step = interval > 0.0 ? interval * 0.5 : (hi - lo) * 1.0e-6;
    // This also catches a zero or negative range, and NaN.
    if (! (step > 0.0))
        step = 1.0e-6;

    if (const auto nudge = nudged (value, step, lo, hi); nudge != value)
    {
        // The nudge is silent, so listeners only ever see the final set, and it now differs from
        // the current value.
        setValue (nudge, juce::dontSendNotification);

        // The slider snaps to its interval, and half an interval often rounds back onto the
        // value: the final set would then change nothing and notify nobody.
        if (getValue() == value && interval > 0.0)
            setValue (nudged (value, interval, lo, hi), juce::dontSendNotification);
    }

    setValue (value, juce::sendNotificationSync);
}

bool InteractiveSlider::applyDragSensitivityFor (const juce::MouseEvent& e)
{
    // Index 1 is used while shift is down, index 0 otherwise.
    const auto pixels = dragSensitivities[e.mods.isShiftDown() ? 1 : 0];
    if (pixels == getMouseDragSensitivity())
        return false;

    setMouseDragSensitivity (pixels);
    return true;
}

bool InteractiveSlider::dragMapsDistanceToValue (const juce::MouseEvent& e) const
{
    // JUCE's rule for velocity mode: its default swap keys are ctrl, alt and command.
    const auto swapped = getVelocityModeIsSwappable() && e.mods.testFlags (juce::ModifierKeys::ctrlAltCommandModifiers);
    // Velocity mode is in effect when the mode flag and the held swap keys disagree. In that mode,
    // distance does not map to value.
    if (getVelocityBasedMode() != swapped)
        return false;

    switch (getSliderStyle())
    {
        case RotaryHorizontalDrag:
        case RotaryVerticalDrag:
        case RotaryHorizontalVerticalDrag:
        case IncDecButtons:
            return true;
        case LinearHorizontal:
        case LinearVertical:
        case LinearBar:
        case LinearBarVertical:
            // A linear slider that jumps to the mouse position uses absolute positions, not
            // distance.
            return ! getSliderSnapsToMousePosition();
        default:
            return false;
    }
}

void InteractiveSlider::mouseDown (const juce::MouseEvent& e)
{
    // Remembers whether alt was held at the press, so that alt released before mouse-up still
    // counts.
    resetPending = e.mods.isAltDown();
    // The sensitivity is set before the base class starts the drag.
    applyDragSensitivityFor (e);
    dragStart = lastDragPosition = e.position;
    dragOffset = {};
    juce::Slider::mouseDown (e);
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto previousPixels = getMouseDragSensitivity();
    // Example: a 100 px offset at 500 px becomes 800 px at 4000 px. That is still 0.2 of the
    // range, so the value stays put and later movement uses the new rate. The guard against 0
    // pixels avoids a division by zero.
    if (applyDragSensitivityFor (e) && dragMapsDistanceToValue (e) && previousPixels > 0)
        dragOffset *= (float) getMouseDragSensitivity() / (float) previousPixels;

    dragOffset += e.position - lastDragPosition;
    lastDragPosition = e.position;

    if (isEnabled())
        juce::Slider::mouseDrag (e.withNewPosition (dragStart + dragOffset));
}

void InteractiveSlider::mouseUp (const juce::MouseEvent& e)
{
    // The base class finishes the drag first. The reset then runs on the settled value.
    juce::Slider::mouseUp (e);

    // A release after any drag is never a reset.
    const auto isResetGesture = ! e.mouseWasDraggedSinceMouseDown() && (e.mods.isAltDown() || resetPending);
    resetPending = false;

    if (isResetGesture)
        runResetGesture();
}

void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The base class may first jump to the double-click return value. The reset gesture then
    // resends whatever value results.
    juce::Slider::mouseDoubleClick (e);
    runResetGesture();
}

void InteractiveSlider::runResetGesture()
{
    // A disabled control must not change its parameter.
    if (! isEnabled())
        return;

    if (onReset != nullptr)
        onReset();
    resendValue();
}
