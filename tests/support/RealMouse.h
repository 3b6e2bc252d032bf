#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Puts the system's mouse pointer over a point of a component that is showing in a window (on
    the test display) and lets JUCE see it there, so that isMouseOver and hover work as for a
    user. Pumps messages until JUCE agrees, up to the deadline; returns whether it does.
    GUI tests that use it should not run beside others that move the pointer. */
bool moveRealMouseTo (juce::Component& component, juce::Point<int> localPoint, int timeoutMs = 20000);
