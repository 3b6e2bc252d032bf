#pragma once

/** Makes X errors harmless for the rest of the program, as JUCE does for its applications.

    Test programs are not JUCE applications, so JUCE leaves Xlib's default error handler in
    place, which ends the program on any X error. With several test programs on one display, a
    window of another program can vanish between JUCE asking which window has the focus and
    looking at that window's parents (BadWindow), which would end an unrelated test. Does nothing
    when libX11 cannot be loaded. */
void tolerateXErrors();
