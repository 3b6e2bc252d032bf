// JUCE's X11 declarations, to leave an event in Xlib's queue the way a round trip to the server does.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct PaintCounter : public juce::Component
{
    void paint (juce::Graphics&) override { ++paints; }

    int paints = 0;
};

// An event that arrived while the program waited for the server's answer to something else sits
// in Xlib's queue, not on the socket JUCE watches; pumping still dispatches it.
TEST (MessagePump, DispatchesEventsThatARoundTripLeftInXlibsQueue)
{
    PaintCounter window;
    window.setBounds (30, 30, 120, 80);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.paints > 0; }));
    ASSERT_TRUE (pumpPostedMessages());

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto& x11 = *juce::X11Symbols::getInstance();
    const auto painted = window.paints;
    x11.xClearArea (display, (::Window) window.getPeer()->getNativeHandle(), 0, 0, 0, 0, True); // an Expose
    x11.xSync (display, False);
    ASSERT_GT (x11.xEventsQueued (display, QueuedAlready), 0);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.paints > painted; }));
}
} // namespace
