#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Puts the component on the test display as a normal window, brings it to the front and pumps
    messages until it is the active window for the window manager and the X server, has the
    keyboard focus and JUCE counts the program as the active one (a call-out box closes itself
    while the program is not); returns whether that happened. On a busy machine the window
    manager may take seconds over it: the deadline is generous.
    Name the test suite of a test that relies on it *Focused*: CTest runs those one at a time. */
bool showAsActiveWindow (juce::Component& window, int timeoutMs = 60000);
