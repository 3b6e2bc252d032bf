#include "support/ActiveWindow.h"

#include "support/MessagePump.h"
#include "support/WindowReadiness.h"

bool showAsActiveWindow (juce::Component& window, int timeoutMs)
{
    if (! window.isOnDesktop())
        window.addToDesktop (0);

    window.setVisible (true);

    // A focus request before the window manager has mapped the window does nothing, and one it
    // takes up late moves the focus away and back after the test went on: ask only while the
    // window is viewable, and give the manager a second to answer before asking again (another
    // program's new window may have taken the focus meanwhile).
    juce::uint32 lastRequestMs = 0;
    const auto active = pumpMessagesUntil ([&] {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return false;

        const auto view = WindowSystemView::of (window);
        if (view.focused && view.activeForWindowManager && peer->isFocused() && juce::Process::isForegroundProcess())
            return true;

        const auto now = juce::Time::getMillisecondCounter();
        if (view.viewable && (lastRequestMs == 0 || now - lastRequestMs >= 1000))
        {
            window.toFront (true);
            lastRequestMs = now;
        }
        return false; },
                                           timeoutMs);

    // The checks ask the X server, and an answer can leave the window's FocusIn unread in Xlib's
    // queue. JUCE must handle it now: handled later, it moves the focus to the window, away from
    // the control the test has focused meanwhile.
    dispatchPendingMessages();
    return active;
}
