#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::galdren_standalone
{
/** Tells the window manager the smallest size the window's content may have (the
    WM_NORMAL_HINTS minimum size, beside the size and place JUCE tells), so that no window
    manager, tiling ones too, makes it smaller than its controls. JUCE replaces these hints
    whenever it moves or resizes the window itself: call it again after each of those.
    Nothing without a window. Message thread. */
void setMinimumWindowSize (Component& window, Point<int> minimumSize);
} // namespace juce::galdren_standalone
