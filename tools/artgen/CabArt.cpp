// The cab view: the EQ panel with its fader slots, the EQ and UNMUD lamps, the cab slots'
// panel, and the fader caps.

#include "ArtPalette.h"
#include "Drawing.h"
#include "Picture.h"
#include "ViewLayout.h"

namespace artgen
{
namespace
{
using namespace draw;
namespace cl = layout::cab;

// Hues of the two lit legend pictures; the unlit pills in the background use drawLegend's fixed
// greys.
const Colour eqLampColour = palette::red;
const Colour unmudLampColour = palette::pink;
// drawFaderCap centres the cap at (48, 48), the middle of its 96-unit square, and sizes its grip
// ridges and lines from these two values.
constexpr float capWidth = 38.0f, capHeight = 12.0f;

// An 84 x 34 pill centred on the toggle and raised 6 units. drawLegend and drawLitLegend both
// start from it, so the lit picture lies exactly over the unlit pill.
F legendPill (juce::Rectangle<int> toggle)
{
    return F (84, 34).withCentre (toggle.toFloat().getCentre().translated (0, -6));
}

// A groove 6 wide, centred on x and running from 4 above the thumb's travel to 4 below it, with
// five ticks on each side. In bell bands the middle tick (0 dB) is longer.
void drawFaderSlot (juce::Graphics& g, float x, bool bell)
{
    const float top = (float) cl::thumbTopY, bottom = (float) cl::thumbBottomY;
    sunkenPanel (g, { x - 3.0f, top - 4.0f, 6.0f, bottom - top + 8.0f }, 3.0f, palette::ink);

    // Bells: +12, +6, 0, -6, -12 dB; filters and UNMUD: five even steps.
    g.setColour (palette::cream.withAlpha (0.45f));
    for (int i = 0; i <= 4; ++i)
    {
        // i runs 0 to 4, so the ticks mark the ends and quarter points of the travel; e.g. top 100
        // and bottom 300 give y = 100, 150, 200, 250, 300.
        const float y = top + (bottom - top) * (float) i / 4.0f;
        const float len = bell && i == 2 ? 9.0f : 6.0f;
        // The left tick always ends at x - 5 (x - 9 - len + 6 plus a width of len - 2), so a
        // longer tick grows outward. Drawn widths are 4, or 7 for the middle tick of a bell.
        g.fillRect (x - 9.0f - len + 6.0f, y - 0.5f, len - 2.0f, 1.0f);
        g.fillRect (x + 9.0f, y - 0.5f, len - 2.0f, 1.0f);
    }
}

// texts must hold at least three strings, drawn top, middle and bottom of the travel, each in a 36
// x 14 box centred on its point.
void drawScaleLabels (Canvas& canvas, float x, const juce::String* texts)
{
    const float top = (float) cl::thumbTopY, bottom = (float) cl::thumbBottomY;
    for (int i = 0; i < 3; ++i)
    {
        const float y = top + (bottom - top) * (float) i / 2.0f;
        text (canvas.g(), texts[i], { x - 18, y - 7, 36, 14 }, canvas.fonts.medium (11.0f), palette::creamDim, juce::Justification::centred);
    }
}

void drawLegend (Canvas& canvas, juce::Rectangle<int> toggle, const char* legend)
{
    auto& g = canvas.g();
    const auto pill = legendPill (toggle);
    sunkenPanel (g, pill.expanded (4.0f), 13.0f, Colour (0xFF121214));
    g.setGradientFill (ColourGradient (Colour (0xFF2E2E32), 0, pill.getY(), Colour (0xFF1E1E21), 0, pill.getBottom(), false));
    g.fillRoundedRectangle (pill, 9.0f);
    g.setColour (Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (pill.reduced (0.5f), 9.0f, 1.0f);
    text (g, legend, pill, canvas.fonts.bold (13.0f), palette::creamFaint, juce::Justification::centred, 0.2f);
}

// Paints the 992 x 576 cab view, where later layers cover earlier ones: grained floor, the EQ card
// and its UNMUD bay, fader slots, scales, unlit legends, then the lower panel with its recesses,
// knob seats and captions.
void drawBackground (Canvas& canvas)
{
    auto& g = canvas.g();
    const F view (0, 0, 992, 576);
    g.setGradientFill (ColourGradient (palette::floorTop, 0, 0, palette::floorBottom, 0, 576, false));
    g.fillRect (view);
    Path all;
    all.addRectangle (view);
    canvas.grain (all, 4, 3);

    // EQ panel under the card.
    const auto card = cl::eqCard.toFloat();
    shadow (g, card, 14.0f, Colours::black.withAlpha (0.8f), 18, { 0, 8 });
    raisedPanel (g, card, 14.0f, palette::panelTop, palette::panelBottom);
    // The bay starts 36 left of the eleventh fader and is 84 wide, inset 10 from the card's top
    // and bottom. This needs barX to hold at least 11 entries.
    const F unmudBay ((float) cl::barX[10] - 36.0f, card.getY() + 10.0f, 84.0f, card.getHeight() - 20.0f);
    sunkenPanel (g, unmudBay, 10.0f, Colour (0xFF1A1A1D));

    text (g, "CAB EQ", { card.getX() + 16, card.getY() + 8, 120, 18 }, canvas.fonts.jost (16.0f), palette::cream, juce::Justification::centredLeft, 0.2f);

    // Faders 1 to 8 get the bell slot with a longer 0 dB tick; faders 0, 9 and 10 get five even
    // ticks.
    for (int i = 0; i < 11; ++i)
        drawFaderSlot (g, (float) cl::barX[i], i >= 1 && i <= 8);

    // CharPointer_UTF8 makes JUCE read the literal as UTF-8, so the labels use this sign and not a
    // hyphen.
    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const juce::String db[]{ "+12", "0", minus + "12" };
    const juce::String unmudDb[]{ "0", minus + "12", minus + "24" };
    // The EQ scales sit midway between faders 0 and 1 and between 8 and 9. The UNMUD scale sits 33
    // right of fader 10, inside the bay, which spans 36 left to 48 right of that fader.
    drawScaleLabels (canvas, 0.5f * (float) (cl::barX[0] + cl::barX[1]), db);
    drawScaleLabels (canvas, 0.5f * (float) (cl::barX[8] + cl::barX[9]), db);
    drawScaleLabels (canvas, (float) cl::barX[10] + 33.0f, unmudDb);

    drawLegend (canvas, cl::eqToggle, "EQ");
    drawLegend (canvas, cl::unmudToggle, "UNMUD");

    // The two cab slots share one panel; RANDO and the blend sit between them.
    const F lower (32, 380, 928, 188);
    shadow (g, lower, 14.0f, Colours::black.withAlpha (0.8f), 18, { 0, 8 });
    raisedPanel (g, lower, 14.0f, palette::panelTop, palette::panelBottom);

    // Each recess is grown by 3, so a dark rim shows round its control.
    for (auto r : { cl::selector1, cl::randoButton, cl::selector2 })
        sunkenPanel (g, r.toFloat().expanded (3.0f), 14.0f, Colour (0xFF141417));
    for (auto r : { cl::onButton1, cl::phaseButton1, cl::onButton2, cl::phaseButton2 })
        sunkenPanel (g, r.toFloat().expanded (3.0f), 14.0f, Colour (0xFF141417));
    for (auto r : { cl::volKnob1, cl::delayKnob1, cl::volKnob2, cl::delayKnob2 })
        knobSeat (g, r.toFloat().getCentre(), 34.0f, 0.8f);

    // Centres a 120-wide caption between the left edge of the first knob and the right edge of the
    // second, at a fixed y of 541 near the panel's foot.
    const auto groupCaption = [&] (juce::Rectangle<int> left, juce::Rectangle<int> right, const char* caption)
    {
        const float cx = 0.5f * (float) (left.getX() + right.getRight());
        text (g, caption, { cx - 60, 541, 120, 16 }, canvas.fonts.bold (12.0f), palette::creamDim, juce::Justification::centred, 0.35f);
    };
    groupCaption (cl::volKnob1, cl::delayKnob1, "CAB 1");
    groupCaption (cl::volKnob2, cl::delayKnob2, "CAB 2");
}

void drawLitLegend (Canvas& canvas, juce::Rectangle<int> toggle, const char* legend, Colour hue)
{
    auto& g = canvas.g();
    // The lit picture has its own origin, so the pill is moved by minus the toggle's top-left
    // corner and keeps its place relative to that corner.
    const auto pill = legendPill (toggle).translated ((float) -toggle.getX(), (float) -toggle.getY());
    // A 108 x 80 glow around the pill, drawn first so the pill covers its middle.
    glow (g, F (108, 80).withCentre (pill.getCentre()), hue, 0.8f);
    // The pill's fill is the hue darkened 35% at the top and 60% at the bottom; its outline is a
    // brightened hue.
    g.setGradientFill (ColourGradient (hue.interpolatedWith (Colours::black, 0.35f), 0, pill.getY(), hue.interpolatedWith (Colours::black, 0.6f), 0, pill.getBottom(), false));
    g.fillRoundedRectangle (pill, 9.0f);
    g.setColour (hue.brighter (0.4f).withAlpha (0.7f));
    g.drawRoundedRectangle (pill.reduced (0.5f), 9.0f, 1.0f);
    text (g, legend, pill, canvas.fonts.bold (13.0f), palette::cream, juce::Justification::centred, 0.2f);
}

void drawFaderCap (Canvas& canvas, Colour hue, bool lit)
{
    auto& g = canvas.g();
    const P c (48, 48);
    const F cap = F (capWidth, capHeight).withCentre (c);
    // Only lit caps get the glow of radius 30; the OFF cap has none.
    if (lit)
        glow (g, c, 30.0f, hue, 0.45f);
    Path shape;
    shape.addRoundedRectangle (cap, 3.0f);
    shadow (g, shape, Colours::black.withAlpha (0.8f), 5, { 0, 3 });
    g.setGradientFill (ColourGradient (hue.brighter (0.25f), 0, cap.getY(), hue.darker (0.5f), 0, cap.getBottom(), false));
    g.fillPath (shape);
    // Grip: ridges across the cap either side of its centre line.
    g.setColour (Colours::black.withAlpha (0.25f));
    // The ridges sit 10 and 14 units either side of the centre line; with capHeight 12 each ridge
    // is 8 tall after the 2-unit insets.
    for (float x : { -14.0f, -10.0f, 10.0f, 14.0f })
        g.fillRect (c.x + x - 0.5f, cap.getY() + 2.0f, 1.0f, capHeight - 4.0f);
    g.setColour (Colours::black.withAlpha (0.75f));
    // A dark centre line, 2 tall and capWidth - 4 = 34 long, drawn over the gradient and the
    // ridges.
    g.fillRect (cap.getX() + 2.0f, c.y - 1.0f, capWidth - 4.0f, 2.0f);
    g.setColour (Colours::white.withAlpha (0.35f));
    g.fillRect (cap.getX() + 2.0f, cap.getY() + 0.5f, capWidth - 4.0f, 1.0f);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (cap, 3.0f, 0.8f);
}
} // namespace

void addCabPictures (std::vector<Picture>& list)
{
    // In every entry the first pair of numbers is twice the second; e.g. 1984 x 1152 against the
    // 992 x 576 that drawBackground paints.
    list.push_back ({ "CAB_BG", 1984, 1152, 992, 576, true, drawBackground });
    list.push_back ({ "CAB_EQLED_ON", 224, 192, 112, 96, false, [] (Canvas& c)
                      { drawLitLegend (c, cl::eqToggle, "EQ", eqLampColour); } });
    list.push_back ({ "CAB_BRUNTLED_ON", 224, 192, 112, 96, false, [] (Canvas& c)
                      { drawLitLegend (c, cl::unmudToggle, "UNMUD", unmudLampColour); } });

    // One fader-cap picture: its name, its hue and whether it glows. Only the OFF entry is unlit.
    struct Cap
    {
        const char* name;
        Colour hue;
        bool lit;
    };
    const Cap caps[]{ { "CAB_SLIDER_GREEN", palette::green, true },
                      { "CAB_SLIDER_WHITE", Colour (0xFFE4E2DC), true },
                      { "CAB_SLIDER_PINK", palette::pink, true },
                      { "CAB_SLIDER_OFF", Colour (0xFF55565A), false },
                      { "CAB_SLIDER_BLUE", palette::blue, true } };
    // Each lambda captures its Cap by value, so it still holds the name, hue and flag after caps
    // goes out of scope when this function returns.
    for (const auto& cap : caps)
        list.push_back ({ cap.name, 192, 192, 96, 96, false, [cap] (Canvas& c)
                          { drawFaderCap (c, cap.hue, cap.lit); } });
}
} // namespace artgen
