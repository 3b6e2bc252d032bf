#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace huxDSP::presets
{
/** The preset bar's hover fades, carried by the component itself: a fader attached to a
    component moves the component's "hoverAlpha" property (a double, 0 ... 1) towards 1 while
    the mouse is over it or one of its children, or while the fader is forced, and towards 0
    otherwise, by 1/9 on each 16 ms tick, repainting the component as it goes. The component's
    "hoverFader" property keeps the fader alive for the component's lifetime. Message thread.
*/

/** Installs a fader on the component, once; nothing when it already has one. */
void attachHoverFader (juce::Component& component);

/** The component's "hoverAlpha" clamped to 0 ... 1; without the property, 1 when fallback is
    set, else 0. */
float getHoverAlpha (const juce::Component& component, bool fallback);

/** Holds the fader's target at 1 or lets it go, and starts its ticks; false when the component
    has no fader. */
bool setHoverFaderForced (juce::Component& component, bool forced);
} // namespace huxDSP::presets
