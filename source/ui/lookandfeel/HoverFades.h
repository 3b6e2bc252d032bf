#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Hover fades for any framework component, kept outside the component.

    A registered component's hover amount moves towards 1 while the mouse is over it (or while it
    is forced) and towards 0 otherwise, at a full fade per 0.15 s; a disabled component (or one
    with a disabled parent) falls to 0 whatever the mouse does. Look-and-feels read the amount
    while painting; the editor's tick steps the fades and repaints what moves. An entry lives
    as long as its component. Message thread.
*/

/** Adds the component at amount 0. A component that already has an entry keeps it unchanged,
    includeChildren included. includeChildren: the mouse over a child counts as over it. */
void registerHover (juce::Component& component, bool includeChildren);

/** The component's hover amount, 0 ... 1; for a component that is not registered, 1 when
    fallback is true, else 0. Pass as fallback what the unanimated state would show (typically:
    the mouse is over it or it is down). */
float getHoverAmount (const juce::Component& component, bool fallback);

/** Holds the component's hover target at 1 (while dragged, or while its menu is open) or lets
    it go, and repaints it. An unregistered component is registered with includeChildren. */
void setHoverForced (juce::Component& component, bool forced);

/** Advances every hover amount by dtSeconds, repaints the components whose amount moved and
    drops the entries of deleted components. */
void stepHoverFades (float dtSeconds);
