#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The change gesture of a knob that its view writes to a parameter itself, without an
    attachment, as a host expects from a user's edit.

    The parameter is chosen when the knob's drag starts and kept for the drag's writes and its
    end, even if the view would pick another one meanwhile. The gesture opens at the drag's first
    real change, so a click that changes nothing leaves no empty gesture, and drags that the
    framework nests (the double-click inside a second press) count as one. A value equal to the
    parameter's is not sent. A gesture still open when the object goes is closed. Message thread.
*/
class KnobGesture
{
public:
    KnobGesture() = default;
    ~KnobGesture();

    void dragStarted (juce::RangedAudioParameter* parameterOfTheDrag);
    void dragEnded();

    bool isDragging() const noexcept { return depth > 0; }

    /** The drag's parameter while a drag runs, else fallback. */
    juce::RangedAudioParameter* parameterOr (juce::RangedAudioParameter* fallback) const noexcept;

    /** Sets the parameter's normalised value, notifying the host; inside the drag's gesture when
        it is the drag's parameter, else without a gesture. */
    void write (juce::RangedAudioParameter& parameter, float normalisedValue);

private:
    void closeGesture();

    juce::RangedAudioParameter* parameter = nullptr;
    int depth = 0;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE (KnobGesture)
};
