#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A mouse event from the main mouse source, for calling a component's mouse handlers directly
    (no window needed): at position in the component's coordinates (also taken as where the
    button went down), with the given modifiers (buttons included), click count and whether the
    mouse was dragged since the button went down.
    slider.mouseUp (makeMouseEvent (slider, { 20, 20 }, leftButton | juce::ModifierKeys::altModifier)); */
juce::MouseEvent makeMouseEvent (juce::Component& component,
                                 juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                 int numberOfClicks = 1,
                                 bool wasDragged = false);

/** Sends the windowing system's view of the mouse to a component showing in a window: the
    pointer at localPoint with these buttons held. A change of buttons presses or releases, so
    JUCE dispatches to the component (or the child under the point), its mouse listeners
    included, and counts double-clicks. The display's pointer does not move. A press first pumps
    messages until the window is viewable and the component shows, laid out over the point (a
    test failure when that does not come within a minute). */
void sendMouseThroughPeer (juce::Component& component, juce::Point<int> localPoint, juce::ModifierKeys buttons);
