// The window background with its header, the maker's logo, the tuner icon, the tab icons and
// the program icon.

#include "ArtPalette.h"
#include "Drawing.h"
#include "Picture.h"
#include "ViewLayout.h"

namespace artgen
{
namespace
{
using namespace draw;
namespace hl = layout::header;

F toF (juce::Rectangle<int> r)
{
    return r.toFloat();
}

void drawMeterSlot (juce::Graphics& g, juce::Rectangle<int> meter, bool ticksLeft)
{
    sunkenPanel (g, toF (meter).expanded (3.0f), 5.0f, palette::recess);
    // One tick per 12 dB: the meter maps -60..0 dB linearly onto its height.
    g.setColour (palette::creamFaint);
    const float x = ticksLeft ? (float) meter.getX() - 9.0f : (float) meter.getRight() + 5.0f;
    for (int i = 0; i <= 5; ++i)
    {
        const float y = (float) meter.getY() + (float) meter.getHeight() * (float) i / 5.0f;
        g.fillRect (x, y - 0.5f, i == 0 ? 4.0f : 3.0f, 1.0f);
    }
}

void drawWindowBackground (Canvas& canvas)
{
    auto& g = canvas.g();
    const F window (0, 0, 992, 720);
    const F header (0, 0, 992, (float) hl::height);

    // Below the header the tab views cover everything: a plain floor keeps the file small.
    g.setColour (palette::floorBottom);
    g.fillRect (window);

    g.setGradientFill (ColourGradient (Colour (0xFF262629), 0, 0, Colour (0xFF1A1A1D), 0, header.getBottom(), false));
    g.fillRect (header);
    Path headerArea;
    headerArea.addRectangle (header);
    canvas.grain (headerArea, 5, 3);

    // Lower edge of the header: a lit bevel over a dark seam.
    g.setColour (Colours::white.withAlpha (0.07f));
    g.fillRect (0.0f, header.getBottom() - 3.0f, 992.0f, 1.0f);
    g.setColour (Colours::black.withAlpha (0.8f));
    g.fillRect (0.0f, header.getBottom() - 2.0f, 992.0f, 2.0f);

    // Input section at the left, output at the right, the preset bar's channel in the middle.
    sunkenPanel (g, { 36, 22, 228, 116 }, 14.0f, Colour (0xFF17171A));
    sunkenPanel (g, { 832, 22, 124, 116 }, 14.0f, Colour (0xFF17171A));
    sunkenPanel (g, toF (hl::presetBar).expanded (4.0f), 15.0f, Colour (0xFF141417));
    sunkenPanel (g, toF (hl::tunerButton.getUnion (hl::monoStereoButton)).expanded (4.0f), 15.0f, Colour (0xFF141417));

    for (auto knob : { hl::inputKnob, hl::gateKnob, hl::outputKnob })
        knobSeat (g, toF (knob).getCentre(), 45.0f, 0.8f);

    drawMeterSlot (g, hl::inputMeter, true);
    drawMeterSlot (g, hl::outputMeter, false);

    // Tabs sit in shallow wells; the selected one gets the editor's white dot over its socket.
    for (auto tab : hl::tabs)
    {
        sunkenPanel (g, toF (tab).expanded (3.0f), 7.0f, Colour (0xFF18181B));
        const auto dot = toF (hl::tabDot (tab));
        g.setColour (Colours::white.withAlpha (0.06f));
        g.fillEllipse (dot.translated (0, 0.75f));
        g.setColour (palette::ink);
        g.fillEllipse (dot);
    }

    text (g, "GALDREN", { 40, 3, 220, 17 }, canvas.fonts.jost (14.0f), palette::cream.withAlpha (0.55f), juce::Justification::centredLeft, 0.32f);
}

void drawLogo (Canvas& canvas)
{
    // Drawn at 88 x 29 from 189 x 64: set in file pixels.
    auto& g = canvas.g();
    const juce::String hux ("hux"), dsp ("DSP");
    auto font = canvas.fonts.jost (64.0f);
    font = font.withHeight (juce::jmin (64.0f, 64.0f * 180.0f / (font.getStringWidthFloat (hux) + font.getStringWidthFloat (dsp))));
    const float width = font.getStringWidthFloat (hux) + font.getStringWidthFloat (dsp);
    const float x = (189.0f - width) * 0.5f;
    text (g, hux, { x, 0, 189, 64 }, font, palette::cream, juce::Justification::centredLeft);
    text (g, dsp, { x + font.getStringWidthFloat (hux), 0, 189, 64 }, font, palette::red, juce::Justification::centredLeft);
}

void drawTunerIcon (Canvas& canvas)
{
    // A tuning fork, drawn in the 24 x 24 square the editor gives it.
    auto& g = canvas.g();
    Path fork;
    fork.startNewSubPath (8.0f, 2.5f);
    fork.lineTo (8.0f, 11.0f);
    fork.quadraticTo (8.0f, 15.0f, 12.0f, 15.0f);
    fork.quadraticTo (16.0f, 15.0f, 16.0f, 11.0f);
    fork.lineTo (16.0f, 2.5f);
    fork.startNewSubPath (12.0f, 15.0f);
    fork.lineTo (12.0f, 21.5f);
    g.setColour (palette::cream);
    g.strokePath (fork, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** The glyph of one tab, in the tab's own units, in colour c. */
void drawTabGlyph (juce::Graphics& g, int tab, Colour c)
{
    g.setColour (c);
    switch (tab)
    {
    case 0: // a stomp box: two knobs and a foot switch
    {
        const F body (15, 4, 18, 24);
        g.drawRoundedRectangle (body, 3.0f, 1.6f);
        g.fillEllipse (18.5f, 7.5f, 4.0f, 4.0f);
        g.fillEllipse (25.5f, 7.5f, 4.0f, 4.0f);
        g.drawEllipse (20.0f, 18.0f, 8.0f, 8.0f, 1.6f);
        g.fillEllipse (22.5f, 20.5f, 3.0f, 3.0f);
        break;
    }
    case 1: // an amplifier head: grille over a row of knobs
    {
        const F body (8, 6, 48, 21);
        g.drawRoundedRectangle (body, 3.0f, 1.6f);
        for (float x = 13.0f; x < 52.0f; x += 4.0f)
            g.fillRect (x, 10.0f, 1.6f, 7.0f);
        for (float x = 14.0f; x < 52.0f; x += 7.0f)
            g.fillEllipse (x - 1.6f, 20.4f, 3.2f, 3.2f);
        break;
    }
    case 2: // a cabinet with one speaker
    {
        const F body (11, 3, 26, 26);
        g.drawRoundedRectangle (body, 3.0f, 1.6f);
        g.drawEllipse (15.5f, 7.5f, 17.0f, 17.0f, 1.6f);
        g.fillEllipse (21.5f, 13.5f, 5.0f, 5.0f);
        break;
    }
    default: // a rack unit: ears, knobs and a lamp
    {
        const F body (6, 9, 52, 15);
        g.drawRoundedRectangle (body, 2.5f, 1.6f);
        g.fillEllipse (8.8f, 15.0f, 2.6f, 2.6f);
        g.fillEllipse (52.6f, 15.0f, 2.6f, 2.6f);
        for (float x : { 20.0f, 28.0f, 36.0f })
            g.drawEllipse (x - 2.6f, 13.9f, 5.2f, 5.2f, 1.4f);
        g.fillEllipse (44.0f, 14.5f, 4.0f, 4.0f);
        break;
    }
    }
}

void drawTabIcon (Canvas& canvas, int tab, bool on)
{
    auto& g = canvas.g();
    if (on)
    {
        drawTabGlyph (g, tab, palette::cream);
        return;
    }

    // Bypassed: the glyph dims and a red stroke crosses it.
    drawTabGlyph (g, tab, palette::creamFaint);
    const float w = tab == 1 || tab == 3 ? 64.0f : 48.0f;
    const juce::Line<float> slash (w * 0.5f - 11.0f, 27.0f, w * 0.5f + 11.0f, 5.0f);
    g.setColour (Colour (0xFF1A1A1D));
    g.drawLine (slash, 4.2f);
    g.setColour (palette::red);
    g.drawLine (slash, 2.0f);
}

void drawProgramIcon (Canvas& canvas)
{
    auto& g = canvas.g();
    const F tile (8, 8, 240, 240);
    g.setGradientFill (ColourGradient (Colour (0xFF2C2C30), 0, tile.getY(), Colour (0xFF151517), 0, tile.getBottom(), false));
    g.fillRoundedRectangle (tile, 44.0f);
    g.setColour (Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (tile.reduced (1.5f), 42.0f, 2.0f);

    const P c (128, 104);
    KnobLook look{ 52, 40, Colour (0xFF202022), Colour (0xFF4A4A4E), Colour (0xFF1C1C1E), 36, palette::cream, 5.0f, 14.0f, 38.0f };
    knobScale (g, c, 60, 68, 11, layout::defaultArcDegrees, palette::creamDim, 3.0f);
    knob (g, c, look);
    g.setColour (palette::red);
    g.fillRoundedRectangle (72, 176, 112, 5, 2.5f);
    text (g, "GALDREN", { 8, 186, 240, 44 }, canvas.fonts.jost (34.0f), palette::cream, juce::Justification::centred, 0.12f);
}
} // namespace

void addHeaderPictures (std::vector<Picture>& list)
{
    list.push_back ({ "GAL_Z0_BG", 1488, 1080, 992, 720, true, drawWindowBackground });
    list.push_back ({ "huxDSP_SPLASH", 189, 64, 189, 64, false, drawLogo });
    list.push_back ({ "TUNER_ICON", 60, 60, 24, 24, false, drawTunerIcon });

    struct Tab
    {
        const char* on;
        const char* off;
        int width;
    };
    const Tab tabs[]{ { "GAL_ICON_PED_ON", "GAL_ICON_PED_OFF", 72 },
                      { "GAL_ICON_AMP_ON", "GAL_ICON_AMP_OFF", 96 },
                      { "GAL_ICON_CAB_ON", "GAL_ICON_CAB_OFF", 72 },
                      { "GAL_ICON_SFX_ON", "GAL_ICON_SFX_OFF", 96 } };
    for (int i = 0; i < 4; ++i)
    {
        const float units = (float) tabs[i].width / 1.5f;
        list.push_back ({ tabs[i].on, tabs[i].width, 48, units, 32, false, [i] (Canvas& c)
                          { drawTabIcon (c, i, true); } });
        list.push_back ({ tabs[i].off, tabs[i].width, 48, units, 32, false, [i] (Canvas& c)
                          { drawTabIcon (c, i, false); } });
    }

    list.push_back ({ "GALDREN_ICON", 256, 256, 256, 256, false, drawProgramIcon });
}
} // namespace artgen
