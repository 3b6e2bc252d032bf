#include "support/ActiveWindow.h"

#include "support/MessagePump.h"

bool showAsActiveWindow (juce::Component& window, int timeoutMs)
{
    if (! window.isOnDesktop())
        window.addToDesktop (0);

    window.setVisible (true);

    // Asking for the focus before the window manager has mapped the window does nothing, and
    // another program's new window may take the focus meanwhile: ask again now and then.
    juce::uint32 lastRequestMs = 0;
    return pumpMessagesUntil ([&] {
        auto* peer = window.getPeer();
        if (peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess())
            return true;

        const auto now = juce::Time::getMillisecondCounter();
        if (lastRequestMs == 0 || now - lastRequestMs >= 100)
        {
            window.toFront (true);
            lastRequestMs = now;
        }
        return false; },
                              timeoutMs);
}
