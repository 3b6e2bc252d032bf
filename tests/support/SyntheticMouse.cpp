#include "support/SyntheticMouse.h"

juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods, int numberOfClicks, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             numberOfClicks,
             wasDragged };
}

void sendMouseThroughPeer (juce::Component& component, juce::Point<int> localPoint, juce::ModifierKeys buttons)
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);
    if (peer == nullptr)
        return;

    const auto screenPoint = component.localPointToGlobal (localPoint);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            peer->globalToLocal (screenPoint.toFloat()),
                            buttons,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}
