#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Timed colour fades for any framework component, kept outside the component (a toggle's text
    fading after a click), on the UiClock. The editor's tick sweeps them. Message thread.
*/

/** Starts (or restarts) a fade of the component from one colour to another over durationMs
    (at least 1) and repaints it. */
void startColourFade (juce::Component& component, juce::Colour fromColour, juce::Colour toColour, int durationMs);

/** The fade's current colour while the component's fade runs; nothing otherwise. */
std::optional<juce::Colour> getColourFade (const juce::Component& component);

/** Repaints the components whose fade runs and drops finished fades and deleted components. */
void sweepTimedFades();
