#pragma once

#include <juce_graphics/juce_graphics.h>

/** One drop shadow of a shadowed panel. */
struct PanelShadow
{
    juce::Colour colour;  // its alpha is the shadow's strength; alpha 0 switches the shadow off
    int radius = 0;       // blur radius in pixels (at least 2 is used)
    float spread = 0.0f;  // pixels the shadow grows on every side
    float offsetY = 0.0f; // pixels the shadow moves down
};

/** The look of a shadowed panel (drawShadowedPanel): a rounded, translucent body over two drop
    shadows, a light band fading down from the top, a dark band rising from the bottom and an
    outline. A plain value: copy a factory's result and change single fields. */
struct PanelStyle
{
    PanelShadow shadowA; // outer
    PanelShadow shadowB; // inner
    juce::Colour gradientTop;
    juce::Colour gradientBottom;
    juce::Colour outline;
    juce::Colour highlight; // the top band's colour at its top
    juce::Colour shade;     // the bottom band's colour at its bottom
    float cornerRadius = 18.0f;
    float outlineWidth = 1.0f;
};

/** The dark card and dialog style. */
PanelStyle makeDefaultPanelStyle();

/** The popup style, tinted by a base colour. */
PanelStyle makePopupPanelStyle (juce::Colour base);
