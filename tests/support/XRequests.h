#pragma once

/** How many requests this program has sent the X server on JUCE's display connection so far
    (Xlib's request serial), or 0 before JUCE has opened the display. Two readings that agree
    mean nothing was asked of the window system in between. Message thread. */
unsigned long sentXRequests();
