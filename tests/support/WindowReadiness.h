#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the window system says of the real window that holds a component, asked of the X
    server (and so never stale): whether it is mapped and viewable, whether it has the keyboard
    focus, and whether the window manager counts it as the active window (it says so once it has
    dealt with the window's mapping and the focus requests that came before). All false without
    a window. Message thread. */
struct WindowSystemView
{
    bool viewable = false, focused = false, activeForWindowManager = false;

    static WindowSystemView of (juce::Component& inWindow);
};

/** Why a press at localPoint of the component could not reach it yet: its window is not
    viewable, it does not show, or it is not laid out over the point. Empty when nothing stands in
    the way. Message thread. */
juce::String whyAClickWouldMiss (juce::Component& component, juce::Point<int> localPoint);
