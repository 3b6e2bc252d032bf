/*
 * Counts nested drags, keeps the parameter picked at the outermost start, opens the host gesture
 * lazily in write, and closes it when the outermost drag ends or the object is destroyed.
 */
#include "editor/views/sfx/KnobGesture.h"

KnobGesture::~KnobGesture()
{
    closeGesture();
}

void KnobGesture::dragStarted (juce::RangedAudioParameter* parameterOfTheDrag)
{
    // Only the outermost start picks the parameter; nested starts just add to the depth.
    if (depth++ == 0)
        parameter = parameterOfTheDrag;
}

void KnobGesture::dragEnded()
{
    // An end with no matching start is ignored, so depth never goes below zero.
    if (depth == 0 || --depth > 0)
        return;

    closeGesture();
    parameter = nullptr;
}

juce::RangedAudioParameter* KnobGesture::parameterOr (juce::RangedAudioParameter* fallback) const noexcept
{
    return isDragging() ? parameter : fallback;
}

void KnobGesture::write (juce::RangedAudioParameter& target, float normalisedValue)
{
    if (target.getValue() == normalisedValue)
        return;

    // Writes to any other parameter, or outside a drag, go to the host with no gesture.
    if (isDragging() && &target == parameter && ! gestureOpen)
    {
        target.beginChangeGesture();
        gestureOpen = true;
    }
    target.setValueNotifyingHost (normalisedValue);
}

void KnobGesture::closeGesture()
{
    if (gestureOpen && parameter != nullptr)
        parameter->endChangeGesture();
    gestureOpen = false;
}
