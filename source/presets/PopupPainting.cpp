/*
 * Stateless drawing helpers shared by the popups: icons scaled to a rectangle, rounded row
 * highlights, the shadowed panel, and list-box colours and insets.
 */
#include "presets/PopupPainting.h"

#include "ui/lookandfeel/PanelStyle.h"
#include "ui/lookandfeel/ShadowedPanel.h"

namespace huxDSP::presets
{
void drawTickMark (juce::Graphics& g, juce::Rectangle<float> r)
{
    // Points are fractions of r: in a 20 x 20 box at the origin the tick runs through (3, 11), (8,
    // 16) and (17, 4).
    juce::Path tick;
    tick.startNewSubPath (r.getX() + 0.15f * r.getWidth(), r.getY() + 0.55f * r.getHeight());
    tick.lineTo (r.getX() + 0.4f * r.getWidth(), r.getY() + 0.8f * r.getHeight());
    tick.lineTo (r.getX() + 0.85f * r.getWidth(), r.getY() + 0.2f * r.getHeight());

    g.setColour (juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> r, float opacity)
{
    // m is the shorter side and (d, f) the top-left of the centred m x m square: r = 40 x 20 at
    // the origin gives m = 20, d = 10, f = 0.
    const auto m = juce::jmin (r.getWidth(), r.getHeight());
    const auto d = r.getCentreX() - m * 0.5f;
    const auto f = r.getCentreY() - m * 0.5f;
    // Corner radius is 18 percent of m, capped at 3: m = 10 gives 1.8, m = 20 gives 3.
    const auto c = juce::jmin (0.18f * m, 3.0f);
    const auto shoulder = f + 0.33f * m;

    juce::Path folder;
    // The outline runs from the shoulder up over the tab, then clockwise round the body, with a
    // quadratic curve at each corner.
    folder.startNewSubPath (d + c, shoulder);
    folder.lineTo (d + 0.1f * m, shoulder);
    folder.lineTo (d + 0.2f * m, f + 0.18f * m);
    folder.lineTo (d + 0.65f * m, f + 0.18f * m);
    folder.lineTo (d + 0.75f * m, shoulder);
    folder.lineTo (d + m - c, shoulder);
    folder.quadraticTo (d + m, shoulder, d + m, shoulder + c);
    folder.lineTo (d + m, f + m - c);
    folder.quadraticTo (d + m, f + m, d + m - c, f + m);
    folder.lineTo (d + c, f + m);
    folder.quadraticTo (d, f + m, d, f + m - c);
    folder.lineTo (d, shoulder + c);
    folder.quadraticTo (d, shoulder, d + c, shoulder);
    folder.closeSubPath();

    // Opacity outside 0 to 1 is clamped to fully clear or fully opaque.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (opacity * 255.0f))));
    g.strokePath (folder, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void fillPopupRowBackground (juce::Graphics& g, int width, int height, juce::Colour colour)
{
    g.setColour (colour);
    // jmax keeps rows under 8 px wide or 4 px high from getting a negative size.
    g.fillRoundedRectangle (4.0f, 2.0f, (float) juce::jmax (0, width - 8), (float) juce::jmax (0, height - 4), 12.0f);
}

void paintPopupPanel (juce::Graphics& g, juce::Rectangle<int> bounds, const Controller::Style& style)
{
    auto panel = makePopupPanelStyle (style.popupBase);
    panel.cornerRadius = 12.0f;
    drawShadowedPanel (g, bounds.toFloat(), panel);
}

void stylePopupListBox (juce::ListBox& listBox, int rowHeight)
{
    listBox.setRowHeight (juce::jmax (1, rowHeight));
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    for (auto* scrollBar : { &listBox.getVerticalScrollBar(), &listBox.getHorizontalScrollBar() })
    {
        scrollBar->setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff383838));
        scrollBar->setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    }
}

juce::Rectangle<int> popupListBounds (int width, int height)
{
    // A 200 x 300 popup gives a list at (4, 4), 192 x 292.
    return { 4, 4, juce::jmax (0, width - 8), juce::jmax (0, height - 8) };
}
} // namespace huxDSP::presets
