/*
 * Moves the system pointer over a point of a component and pumps messages until JUCE sees the
 * component, or one of its children, under the mouse at exactly that local point.
 */
#include "support/RealMouse.h"

#include "support/MessagePump.h"
#include "support/SyntheticMouse.h"

bool moveRealMouseTo (juce::Component& component, juce::Point<int> localPoint, int timeoutMs)
{
    return pumpMessagesUntil (
        [&component, localPoint] {
            auto* peer = component.getPeer();
            // Without a peer, or while hidden, there is no window to aim at, so this try fails and
            // pumping continues.
            if (peer == nullptr || ! component.isShowing())
                return false;

            // The window manager may still be placing the window: aim again on every try.
            juce::Desktop::setMousePosition (component.localPointToGlobal (localPoint));
            sendMouseThroughPeer (component, localPoint, juce::ModifierKeys());

            auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
            // The component under the mouse and the pointer's real position must both agree, so a
            // pointer that lands on a different point of the same component is tried again.
            return (under == &component || component.isParentOf (under))
                   && component.getLocalPoint (nullptr, juce::Desktop::getMousePosition()) == localPoint;
        },
        timeoutMs);
}
