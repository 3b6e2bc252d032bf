/*
 * Two factories that fill every PanelStyle field. The default style uses fixed dark colours. The
 * popup style derives its inner shadow and gradient from a base colour: brightened at the top,
 * darkened at the bottom, each with a fixed alpha.
 */
#include "ui/lookandfeel/PanelStyle.h"

PanelStyle makeDefaultPanelStyle()
{
    PanelStyle style;
    // The fields are in PanelShadow order: colour, radius, spread, offsetY. Here the blur radius
    // is 52, the spread 8 px and the shadow moves 16 px down.
    style.shadowA = { juce::Colour (0x7a000000), 52, 8.0f, 16.0f };
    style.shadowB = { juce::Colour (0x3b000000), 32, 4.0f, 5.0f };
    style.gradientTop = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    style.gradientBottom = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    style.outline = juce::Colours::white.withAlpha (0.18f);
    style.highlight = juce::Colours::white.withAlpha (0.08f);
    style.shade = juce::Colour (0x3d000000);
    style.cornerRadius = 18.0f;
    style.outlineWidth = 1.0f;
    return style;
}

PanelStyle makePopupPanelStyle (juce::Colour base)
{
    PanelStyle style;
    style.shadowA = { juce::Colour (0x4c000000), 36, 5.0f, 10.0f };
    // The inner shadow is a lighter tint of the base, not black, at alpha 0x24.
    style.shadowB = { base.brighter (0.24f).withAlpha ((juce::uint8) 0x24), 24, 2.0f, 2.0f };
    style.gradientTop = base.brighter (0.16f).withAlpha ((juce::uint8) 0xe6);
    style.gradientBottom = base.darker (0.24f).withAlpha ((juce::uint8) 0xd6);
    style.outline = juce::Colour (0x2effffff);
    style.highlight = juce::Colour (0x08ffffff);
    style.shade = juce::Colour (0x2e000000);
    style.cornerRadius = 18.0f;
    style.outlineWidth = 1.0f;
    return style;
}
