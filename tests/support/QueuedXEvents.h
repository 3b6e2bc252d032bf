#pragma once

/** Lets JUCE dispatch the X events that Xlib has already read off the display connection.

    JUCE reads X events only when the connection's socket has data. A call that waits for the
    X server's answer (which window has the focus, a sync, the pointer's position) reads the
    events that came before the answer into Xlib's queue, where they then wait for the next
    bytes on the socket: on a quiet display, a window's FocusIn can wait there for ever. When the
    queue holds events, this sends the program an event that JUCE ignores and waits up to
    maxWaitMs for it to reach the socket, so that the next dispatch of the message loop runs
    JUCE's X handler, which empties the queue. Does nothing before JUCE has opened the display.
    Message thread. */
void wakeForQueuedXEvents (int maxWaitMs = 100);
