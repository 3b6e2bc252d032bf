// JUCE's X11 declarations: its display connection and its dynamically loaded Xlib functions.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowFirstFrame.h"

namespace juce::galdren_standalone
{
namespace
{
using SetWindowBackgroundPixmap = int (*) (::Display*, ::Window, ::Pixmap);

// Not in JUCE's table of Xlib functions: taken from the Xlib that JUCE loads, so that the program
// links no X library of its own.
SetWindowBackgroundPixmap setWindowBackgroundPixmap()
{
    static DynamicLibrary xlib ("libX11.so.6");
    static const auto function = (SetWindowBackgroundPixmap) xlib.getFunction ("XSetWindowBackgroundPixmap");
    return function;
}
} // namespace

void showFirstFrameAsBackground (Component& window)
{
    auto* peer = window.getPeer();
    auto* system = XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || system == nullptr || system->getDisplay() == nullptr || window.getWidth() <= 0 || window.getHeight() <= 0)
        return;

    const auto setBackground = setWindowBackgroundPixmap();
    if (setBackground == nullptr)
        return;

    auto* display = system->getDisplay();
    const auto nativeWindow = (::Window) peer->getNativeHandle();
    auto& x11 = *X11Symbols::getInstance();
    const XWindowSystemUtilities::ScopedXLock lock;

    XWindowAttributes attributes {};
    if (x11.xGetWindowAttributes (display, nativeWindow, &attributes) == 0 || (attributes.depth != 24 && attributes.depth != 32))
        return;

    const auto scale = peer->getPlatformScaleFactor();
    auto frame = window.createComponentSnapshot (window.getLocalBounds(), true, (float) scale).convertedToFormat (Image::ARGB);
    const Image::BitmapData pixels (frame, Image::BitmapData::readOnly);

    // JUCE's ARGB pixels are the X server's 32-bit TrueColor pixels, least significant byte first.
    XImage image {};
    image.width = frame.getWidth();
    image.height = frame.getHeight();
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*> (pixels.data);
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = attributes.depth;
    image.bytes_per_line = pixels.lineStride;
    image.bits_per_pixel = 32;
    image.red_mask = 0xff0000;
    image.green_mask = 0xff00;
    image.blue_mask = 0xff;
    if (x11.xInitImage (&image) == 0)
        return;

    const auto pixmap = x11.xCreatePixmap (display, nativeWindow, (unsigned int) image.width, (unsigned int) image.height, (unsigned int) attributes.depth);
    if (auto gc = x11.xCreateGC (display, pixmap, 0, nullptr))
    {
        x11.xPutImage (display, pixmap, gc, &image, 0, 0, 0, 0, (unsigned int) image.width, (unsigned int) image.height);
        x11.xFreeGC (display, gc);
        setBackground (display, nativeWindow, pixmap);
    }

    // The window keeps the picture as long as it needs it.
    x11.xFreePixmap (display, pixmap);
    x11.xFlush (display);
}
} // namespace juce::galdren_standalone
