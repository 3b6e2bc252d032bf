#include "support/ActiveWindow.h"

#include "support/MessagePump.h"

bool showAsActiveWindow (juce::Component& window, int timeoutMs)
{
    if (! window.isOnDesktop())
        window.addToDesktop (0);

    window.setVisible (true);

    // Asking for the focus before the window manager has mapped the window does nothing, and
    // JUCE can miss the focus event of a window that the window manager focuses by itself: ask
    // again now and then, and put up a fresh window when the focus came without the event.
    juce::uint32 lastRequestMs = 0;
    int requests = 0;
    return pumpMessagesUntil ([&] {
        auto* peer = window.getPeer();
        if (peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess())
            return true;

        const auto now = juce::Time::getMillisecondCounter();
        if (lastRequestMs == 0 || now - lastRequestMs >= 100)
        {
            if (peer != nullptr && peer->isFocused() && ++requests % 5 == 0)
            {
                window.removeFromDesktop();
                window.addToDesktop (0);
                window.setVisible (true);
            }
            window.toFront (true);
            lastRequestMs = now;
        }
        return false; },
                              timeoutMs);
}
