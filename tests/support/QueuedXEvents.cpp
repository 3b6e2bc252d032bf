// JUCE's X11 declarations (its display and its dynamically loaded Xlib functions).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/QueuedXEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>

namespace juce
{
// The hidden window that JUCE's X handler skips, created with the display connection.
extern ::Window juce_messageWindowHandle;
} // namespace juce

void wakeForQueuedXEvents (int maxWaitMs)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;

    if (display == nullptr || juce::juce_messageWindowHandle == 0)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();

    if (x11.xEventsQueued (display, QueuedAlready) == 0)
        return;

    // Sent with no event mask, the event goes to the window's own client: this program.
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = juce::juce_messageWindowHandle;
    wake.xclient.format = 32;
    x11.xSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x11.xFlush (display);

    pollfd socket{ x11.xConnectionNumber (display), POLLIN, 0 };
    poll (&socket, 1, maxWaitMs);
}
