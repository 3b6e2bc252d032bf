/*
 * Builds mouse input for tests in two ways. makeMouseEvent assembles a juce::MouseEvent that a
 * test hands straight to a component's handlers. sendMouseThroughPeer instead feeds the pointer
 * state to the component's peer, so that JUCE's own dispatch runs. Before a new press, it pumps
 * messages until whyAClickWouldMiss reports nothing. It then converts the point to peer
 * coordinates and passes it on.
 */
#include "support/SyntheticMouse.h"

#include "support/MessagePump.h"
#include "support/QueuedXEvents.h"
#include "support/WindowReadiness.h"

#include <gtest/gtest.h>

namespace
{
// One minute, in milliseconds: the longest a press waits for its window to become clickable before
// the test fails.
constexpr int windowReadinessTimeoutMs = 60000;
} // namespace

juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods, int numberOfClicks, bool wasDragged)
{
    // One timestamp serves as both the event time and the button-down time, so the event reads as
    // a press that has just happened.
    const auto now = juce::Time::getCurrentTime();
    // The component is both the event component and the originating component, and position
    // doubles as the mouse-down position.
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
    // A press waits for what a user's press needs: on a busy machine the window manager may not
    // have mapped the window yet, or the window not have laid out its content.
    const auto press = buttons.isAnyMouseButtonDown() && ! juce::Desktop::getInstance().getMainMouseSource().isDragging();
    // Only a fresh press waits; moves while dragging and releases are sent at once. On timeout the
    // failure is recorded, but the event is still sent.
    if (press && ! pumpMessagesUntil ([&] { return whyAClickWouldMiss (component, localPoint).isEmpty(); }, windowReadinessTimeoutMs))
        ADD_FAILURE() << "a press at " << localPoint.toString() << " of " << component.getName() << " cannot reach it: "
                      << whyAClickWouldMiss (component, localPoint);
    wakeForQueuedXEvents();

    auto* peer = component.getPeer();
    // A component with no peer is not on the desktop: debug builds assert, and otherwise the event
    // is dropped.
    jassert (peer != nullptr);
    if (peer == nullptr)
        return;

    // The peer wants coordinates relative to its own window, so the point goes from component to
    // screen and then into peer space. For example, at unit scale a child at (10, 20) in its
    // window with localPoint (5, 5) arrives as (15, 25).
    const auto screenPoint = component.localPointToGlobal (localPoint);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            peer->globalToLocal (screenPoint.toFloat()),
                            buttons,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}
