#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce::galdren_standalone
{
/** The standalone host's own dark colour scheme (banner, settings panel, device selector),
    separate from the editor's. Several constants share a value but not a role. */
struct StandalonePalette
{
    static const Colour bannerBackground; // the banner's fill
    static const Colour text;             // banner message, selector row labels, channel frames
    static const Colour windowBackground; // window and list backgrounds of the settings
    static const Colour panelDivider;     // line under the settings panel's header
    static const Colour buttonFill;       // a resting button; the banner's bottom line
    static const Colour buttonHover;      // a hovered button; popup highlight; scroll-bar track
    static const Colour fieldBackground;  // combo boxes; unlit meter blocks
    static const Colour accent;           // focus outlines, ticks, scroll-bar thumb
    static const Colour accentHover;      // a hovered accent button
    static const Colour danger;           // a button in its danger state
    static const Colour dangerHover;      // a hovered button in its danger state
    static const Colour meterLit;         // lit input-meter blocks
    static const Colour meterPeak;        // the lit top block of the input meter
    static const Colour labelText;        // labels and toggle text of the settings
    static const Colour disabledText;     // a disabled tick
    static const Colour popupBackground;  // popup menus
};
} // namespace juce::galdren_standalone
