#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Puts the system's mouse pointer over a point of a component that is showing in a window (on
    the test display) and lets JUCE see it there, so that isMouseOver and hover work as for a
    user. Pumps messages until JUCE agrees, up to the deadline; returns whether it does.
    Name the test suite of a test that uses it *RealMouse*: CTest runs those one at a time. */
bool moveRealMouseTo (juce::Component& component, juce::Point<int> localPoint, int timeoutMs = 20000);
