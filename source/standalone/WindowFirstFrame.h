#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::galdren_standalone
{
/** Makes a picture of the window's content the background of its native window, so that the X
    server shows it the moment the window manager maps the window, before the program has
    handled a single expose: a loaded machine would otherwise show the window black until then.
    Painting later draws over it as usual. Nothing without a window. Message thread. */
void showFirstFrameAsBackground (Component& window);
} // namespace juce::galdren_standalone
