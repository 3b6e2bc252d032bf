#include "support/RealMouse.h"

#include "support/MessagePump.h"

bool moveRealMouseTo (juce::Component& component, juce::Point<int> localPoint, int timeoutMs)
{
    return pumpMessagesUntil (
        [&component, localPoint] {
            auto* peer = component.getPeer();
            if (peer == nullptr || ! component.isShowing())
                return false;

            // The window manager may still be placing the window: aim again on every try.
            const auto screenPoint = component.localPointToGlobal (localPoint);
            juce::Desktop::setMousePosition (screenPoint);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    peer->globalToLocal (screenPoint.toFloat()),
                                    juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());

            auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
            return (under == &component || component.isParentOf (under))
                   && component.getLocalPoint (nullptr, juce::Desktop::getMousePosition()) == localPoint;
        },
        timeoutMs);
}
