// JUCE's X11 declarations: its display connection and its dynamically loaded Xlib functions, so
// that these hints follow JUCE's own on the same connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowSizeHints.h"

namespace juce::galdren_standalone
{
void setMinimumWindowSize (Component& window, Point<int> minimumSize)
{
    auto* peer = window.getPeer();
    auto* system = XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || system == nullptr || system->getDisplay() == nullptr)
        return;

    auto& x11 = *X11Symbols::getInstance();
    const XWindowSystemUtilities::ScopedXLock lock;

    if (auto* hints = x11.xAllocSizeHints())
    {
        // What JUCE tells when it places the window, with the minimum size added.
        const auto scale = peer->getPlatformScaleFactor();
        const auto bounds = (peer->getBounds().toDouble() * scale).toNearestInt();
        hints->flags = USSize | USPosition | PMinSize;
        hints->x = bounds.getX();
        hints->y = bounds.getY();
        hints->width = bounds.getWidth();
        hints->height = bounds.getHeight();
        hints->min_width = roundToInt (minimumSize.x * scale);
        hints->min_height = roundToInt (minimumSize.y * scale);

        x11.xSetWMNormalHints (system->getDisplay(), (::Window) peer->getNativeHandle(), hints);
        x11.xFlush (system->getDisplay());
        x11.xFree (hints);
    }
}
} // namespace juce::galdren_standalone
