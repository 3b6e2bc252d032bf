#pragma once

#include "ui/lookandfeel/PanelStyle.h"

/** Paints a shadowed panel (cards, dialogs, popups) into bounds: the two drop shadows, the body
    gradient from top to bottom, a light band fading down from the top, a dark band rising from
    the bottom and the outline, all inside the rounded rectangle of the bounds, so that nothing
    is drawn outside its corners and the shadows show only through the translucent body. Leaves
    the context's state as it found it. Message thread.
*/
void drawShadowedPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);

/** Composites one drop shadow of a panel with the given bounds and corner radius, in the
    context's current fill (drawShadowedPanel sets opaque black). Nothing when the shadow's alpha
    is 0. */
void drawCachedDropShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, const PanelShadow& shadow);
