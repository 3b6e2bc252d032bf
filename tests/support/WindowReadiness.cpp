// JUCE's X11 declarations (its display and its dynamically loaded Xlib functions).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/WindowReadiness.h"

namespace
{
::Window activeWindowOf (::Display* display)
{
    // Reads the root window's _NET_ACTIVE_WINDOW property on the default screen.
    auto& x11 = *juce::X11Symbols::getInstance();
    const auto root = x11.xRootWindow (display, x11.xDefaultScreen (display));
    // Passing True asks for the atom only if it already exists; when no client has created it the
    // result is None, and no window counts as active.
    const auto property = x11.xInternAtom (display, "_NET_ACTIVE_WINDOW", True);
    if (property == None)
        return None;

    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    ::Window active = None;
    // Asks for one item of type WINDOW from offset 0; anything other than exactly one 32-bit item
    // leaves active at None. Xlib returns format-32 data as longs, hence the unsigned long read.
    if (x11.xGetWindowProperty (display, root, property, 0, 1, False, XA_WINDOW, &type, &format, &items, &remaining, &data) == Success
        && data != nullptr && format == 32 && items == 1)
        active = (::Window) *reinterpret_cast<unsigned long*> (data);
    // The buffer is freed whenever Xlib returned one, including when its shape was rejected.
    if (data != nullptr)
        x11.xFree (data);
    return active;
}
} // namespace

WindowSystemView WindowSystemView::of (juce::Component& inWindow)
{
    auto* peer = inWindow.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    // No peer or no open display gives the all-false view.
    if (peer == nullptr || display == nullptr)
        return {};

    auto& x11 = *juce::X11Symbols::getInstance();
    const auto window = (::Window) peer->getNativeHandle();
    // JUCE's X lock keeps these queries from interleaving with JUCE's own use of the display.
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    WindowSystemView view;
    XWindowAttributes attributes{};
    // Only IsViewable counts, since a window mapped under an unmapped parent reports IsUnviewable.
    view.viewable = x11.xGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;

    ::Window focus = None;
    int revertTo = 0;
    x11.xGetInputFocus (display, &focus, &revertTo);
    // Compares the exact window, so focus held by any other window reads false.
    view.focused = focus == window;
    view.activeForWindowManager = activeWindowOf (display) == window;
    return view;
}

juce::String whyAClickWouldMiss (juce::Component& component, juce::Point<int> localPoint)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return "it is in no window";
    // The checks go from the window inward to the component, so the first unmet condition is the
    // one reported.
    if (! WindowSystemView::of (component).viewable)
        return "its window is not viewable yet";
    if (! component.isShowing())
        return "it does not show";
    // Bounds exclude their right and bottom edges, so for a width of 100, x == 100 misses.
    if (! component.getLocalBounds().contains (localPoint))
        return "it is not laid out over the point (its bounds: " + component.getLocalBounds().toString() + ")";
    return {};
}
