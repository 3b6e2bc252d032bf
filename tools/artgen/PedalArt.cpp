// The pedals view: a pedalboard with three pedals, their knobs, lamps, pressed foot switches
// and the overdrive's mode lever.

#include "ArtPalette.h"
#include "Drawing.h"
#include "Picture.h"
#include "ViewLayout.h"

namespace artgen
{
namespace
{
using namespace draw;
namespace pl = layout::pedals;

// Describes a knob seat painted into the background. Only the centre of bounds places the seat and
// its scale, and the caption goes below that centre.
struct PedalKnob
{
    juce::Rectangle<int> bounds;
    const char* caption;
};

// Everything drawPedal and addPedalPictures need for one pedal. body and nameArea are in view
// units. knobs, led and footSwitch come from the shared layout, so the background and the overlay
// pictures agree on positions.
struct Pedal
{
    const char* name;
    const char* kind;
    Colour colour;
    F body;
    std::vector<PedalKnob> knobs;
    juce::Rectangle<int> led;
    // The lens radius. The background's unlit lens and the lit lamp picture both use it, and the
    // bezel is 3 units wider.
    float lampRadius;
    P footSwitch;
    F nameArea;
};

// The same red serves the unlit lens in the background and the lit lamp pictures, so an overlay
// keeps the hue of the lens under it.
const Colour lampRed{ 0xFFFF2A3D };
constexpr float footSwitchRadius = 20.0f;
// The scale's ticks run from 31 to 34.5 units out from the knob's centre, starting at the knob
// seat's radius of 31.
constexpr float knobTicksInner = 31.0f, knobTicksOuter = 34.5f;

// Built once. addPedalPictures' three name arrays and its index loop depend on this order:
// compressor, overdrive, boost.
const std::vector<Pedal>& pedals()
{
    static const std::vector<Pedal> list{
        { "VODO", "COMPRESSOR", Colour (0xFF29516F), { 60, 96, 216, 428 }, { { pl::compKnob, "COMP" }, { pl::compLevelKnob, "LEVEL" } }, pl::compLed, 5.5f, pl::compSwitch.toFloat().getCentre(), { 60, 304, 216, 84 } },
        { "VEVOV", "OVERDRIVE", Colour (0xFF7C1A27), { 380, 56, 240, 468 }, { { pl::odDriveKnob, "DRIVE" }, { pl::odLevelKnob, "LEVEL" }, { pl::odToneKnob, "TONE" }, { pl::odBiteKnob, "BITE" } }, pl::odLed, 5.5f, pl::odSwitch.toFloat().getCentre(), { 380, 436, 240, 80 } },
        { "ZAR", "BOOST", Colour (0xFF8A3E77), { 704, 56, 241, 468 }, { { pl::boostDriveKnob, "DRIVE" }, { pl::boostAmountKnob, "AMOUNT" }, { pl::boostFreqKnob, "FREQUENCY" } }, pl::boostLed, 6.0f, pl::boostPressed.toFloat().getCentre(), { 704, 384, 241, 96 } },
    };
    return list;
}

/** The overdrive's mode lever: a sunken plate with the switch; the bat points left (vintage)
    or right (modern). The plate is opaque, so the modern picture hides the vintage lever. */
void drawModeLever (juce::Graphics& g, P c, bool modern)
{
    // The plate is 42 units across, a radius of 21. The VINTAGE and MODERN labels in
    // drawBackground start 28 units out so they stay clear of it.
    const auto plate = F (42, 42).withCentre (c);
    ColourGradient rim (palette::steelMid, c.x, plate.getY(), palette::steelDark.darker (0.6f), c.x, plate.getBottom(), false);
    g.setGradientFill (rim);
    g.fillEllipse (plate);
    ColourGradient well (Colour (0xFF0E0E10), c.x, c.y - 6.0f, Colour (0xFF26262A), c.x, plate.getBottom(), false);
    g.setGradientFill (well);
    // The dark well is inset 2 units, leaving a thin rim of the steel gradient around it.
    g.fillEllipse (plate.reduced (2.0f));
    miniToggle (g, c, 8.0f, modern ? 90.0f : -90.0f);
}

// Paints back to front. The order is drop shadow, bevelled box, grained face, knob seats with
// scales and captions, unlit lamp, foot switch, then name and kind. Each step may cover the ones
// before it.
void drawPedal (Canvas& canvas, const Pedal& pedal)
{
    auto& g = canvas.g();
    const auto body = pedal.body;
    shadow (g, body, 16.0f, Colours::black.withAlpha (0.8f), 22, { 0, 10 });

    // A die-cast box: a bevelled rim around a flat painted face.
    raisedPanel (g, body, 16.0f, pedal.colour.brighter (0.25f), pedal.colour.darker (0.9f));
    // The flat face sits 7 units inside the body, within the bevel that raisedPanel drew.
    const auto face = body.reduced (7.0f);
    g.setGradientFill (ColourGradient (pedal.colour.brighter (0.05f), 0, face.getY(), pedal.colour.darker (0.45f), 0, face.getBottom(), false));
    g.fillRoundedRectangle (face, 11.0f);
    Path faceArea;
    faceArea.addRoundedRectangle (face, 11.0f);
    // Grain stays inside the face's rounded outline: up to 6 steps, in about one block of every 2.
    canvas.grain (faceArea, 6, 2);
    g.setColour (Colours::black.withAlpha (0.35f));
    g.drawRoundedRectangle (face, 11.0f, 1.0f);

    const auto ink = palette::cream;
    for (const auto& k : pedal.knobs)
    {
        const auto c = k.bounds.toFloat().getCentre();
        knobSeat (g, c, 31.0f);
        knobScale (g, c, knobTicksInner, knobTicksOuter, 11, layout::defaultArcDegrees, ink.withAlpha (0.75f), 1.3f, 5, 2.5f);
        // The caption box is 100 units wide, centred on the knob, and starts 35 units below the
        // centre. That is just past the scale's outer edge at 34.5.
        text (g, k.caption, { c.x - 50, c.y + 35, 100, 13 }, canvas.fonts.bold (10.5f), ink, juce::Justification::centred, 0.12f);
    }

    const auto lamp = pedal.led.toFloat().getCentre();
    lampBezel (g, lamp, pedal.lampRadius + 3.0f);
    lampLens (g, lamp, pedal.lampRadius, lampRed, false);

    // The foot switch's shadow falls on the face; the switch itself is all in its own circle.
    Path round;
    round.addEllipse (F (2 * footSwitchRadius, 2 * footSwitchRadius).withCentre (pedal.footSwitch));
    // The shadow comes from a plain circle of the switch's size and is drawn first, so it lies
    // under the switch.
    shadow (g, round, Colours::black.withAlpha (0.7f), 8, { 0, 3 });
    footSwitch (g, pedal.footSwitch, footSwitchRadius, false);

    const auto nameArea = pedal.nameArea;
    // The name fills the top 66% of nameArea, aligned to the bottom. The kind starts at 68%,
    // aligned to the top, so a small gap separates them. For the overdrive's 80-unit area, the
    // name takes units 0 to 52.8 and the kind takes 54.4 to 68.4.
    text (g, pedal.name, nameArea.withHeight (nameArea.getHeight() * 0.66f), canvas.fonts.jost (44.0f), ink, juce::Justification::centredBottom, 0.06f);
    text (g, pedal.kind, nameArea.withTrimmedTop (nameArea.getHeight() * 0.68f).withHeight (14.0f), canvas.fonts.bold (10.5f), ink.withAlpha (0.8f), juce::Justification::centredTop, 0.45f);
}

// Draws the whole opaque pedals view in its 992 × 576 units, and the canvas scales it to the
// file's pixels.
void drawBackground (Canvas& canvas)
{
    auto& g = canvas.g();
    const F view (0, 0, 992, 576);
    g.setGradientFill (ColourGradient (palette::floorTop, 0, 0, palette::floorBottom, 0, 576, false));
    g.fillRect (view);

    // The board: rails with dark gaps between them.
    for (float y = 20.0f; y < 560.0f; y += 56.0f)
    {
        // Rails start at y 20 and repeat every 56 units, each 46 high, which leaves 10-unit gaps.
        // The loop places ten rails, the last from 524 to 570, inside the 576-unit view.
        const F rail (12, y, 968, 46);
        g.setGradientFill (ColourGradient (Colour (0xFF242427), 0, rail.getY(), Colour (0xFF1A1A1C), 0, rail.getBottom(), false));
        g.fillRoundedRectangle (rail, 3.0f);
        g.setColour (Colours::white.withAlpha (0.06f));
        // A 1-unit light line along the top and a dark one along the bottom. Both are inset 2
        // units so they stay inside the rail's rounded corners.
        g.fillRect (rail.getX() + 2, rail.getY(), rail.getWidth() - 4, 1.0f);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.fillRect (rail.getX() + 2, rail.getBottom() - 1, rail.getWidth() - 4, 1.0f);
    }
    Path all;
    all.addRectangle (view);
    // Grain goes over the whole board here. The pedals drawn next cover most of it and grain their
    // own faces.
    canvas.grain (all, 4, 3);

    for (const auto& pedal : pedals())
        drawPedal (canvas, pedal);

    // The compressor's lamp sits low at the left: the maker's mark balances it.
    const auto lamp = pl::compLed.toFloat().getCentre();
    // The text is centred between the lamp's right side, taken as 16 units past the lamp's centre,
    // and the compressor face's right edge, 7 units in from the body.
    const float markCentre = 0.5f * (lamp.x + 16.0f + pedals()[0].body.getRight() - 7.0f);
    text (g, "huxDSP", { markCentre - 60, lamp.y - 11, 120, 22 }, canvas.fonts.jost (18.0f), palette::cream.withAlpha (0.6f), juce::Justification::centred, 0.04f);

    const auto lever = pl::vintageSwitch.toFloat().getCentre();
    drawModeLever (g, lever, false);
    // VINTAGE ends and MODERN starts 28 units from the lever's centre, clear of its 21-unit plate.
    const auto small = canvas.fonts.bold (9.0f);
    text (g, "VINTAGE", { lever.x - 94, lever.y - 6, 66, 12 }, small, palette::cream, juce::Justification::centredRight, 0.15f);
    text (g, "MODERN", { lever.x + 28, lever.y - 6, 66, 12 }, small, palette::cream, juce::Justification::centredLeft, 0.15f);
}

// The three pedal knobs differ only in accent. Every other value of the look is shared.
KnobLook pedalKnob (Colour accent)
{
    return { 27.0f, 19.5f, Colour (0xFF19191B), Colour (0xFF55555A), Colour (0xFF202023), 44, palette::cream, 2.6f, 6.0f, 18.5f, true, accent };
}

void drawKnob (Canvas& canvas, Colour accent)
{
    // Centred in the 81-unit square that addPedalPictures gives each knob picture.
    knob (canvas.g(), { 40.5f, 40.5f }, pedalKnob (accent));
}

void drawLamp (Canvas& canvas, float w, float h, float lensRadius)
{
    const P c (w * 0.5f, h * 0.5f);
    // The glow reaches the picture's shorter half-side less half a unit, so it stays inside the
    // picture. The lens is drawn lit here and unlit in the background.
    glow (canvas.g(), c, juce::jmin (w, h) * 0.5f - 0.5f, lampRed, 1.0f);
    lampLens (canvas.g(), c, lensRadius, lampRed, true);
}

void drawPressedSwitch (Canvas& canvas)
{
    // Centred in a 48-unit picture. One drawing serves all three pedals, placed over each one's
    // switch bounds.
    footSwitch (canvas.g(), { 24, 24 }, footSwitchRadius, true);
}
} // namespace

void addPedalPictures (std::vector<Picture>& list)
{
    // The background file is 1984 × 1152 pixels for 992 × 576 units, two pixels per unit. It is
    // the only opaque picture added here.
    list.push_back ({ "GAL_PEDALS_BG", 1984, 1152, 992, 576, true, drawBackground });

    const auto& p = pedals();
    const char* knobNames[]{ "GAL_PEDALS_CMP_KNOB", "GAL_PEDALS_OD_KNOB", "GAL_PEDALS_S_KNOB" };
    const char* lampNames[]{ "GAL_PEDALS_CMP_LED", "GAL_PEDALS_OD_LED", "GAL_PEDALS_S_LED" };
    const char* pressedNames[]{ "GAL_PEDALS_CMP_TOGGLE", "GAL_PEDALS_OD_TOGGLE", "GAL_PEDALS_S_TOGGLE" };
    for (size_t i = 0; i < 3; ++i)
    {
        // The accent is the pedal's colour brightened. It is captured by value, so each closure
        // draws its own pedal's knob.
        const auto accent = p[i].colour.brighter (0.6f);
        list.push_back ({ knobNames[i], 121, 121, 81, 81, false, [accent] (Canvas& c)
                          { drawKnob (c, accent); } });
        const auto lamp = p[i].led;
        const float lens = p[i].lampRadius;
        // A lamp picture takes the LED bounds' size in units and twice that size in pixels, so it
        // stretches exactly onto those bounds. For example, a 20 × 20 LED gives a 40 × 40 file.
        list.push_back ({ lampNames[i], lamp.getWidth() * 2, lamp.getHeight() * 2, (float) lamp.getWidth(), (float) lamp.getHeight(), false, [lamp, lens] (Canvas& c)
                          { drawLamp (c, (float) lamp.getWidth(), (float) lamp.getHeight(), lens); } });
        list.push_back ({ pressedNames[i], 96, 96, 48, 48, false, drawPressedSwitch });
    }
    // The lever in modern position. Its opaque plate, stretched over the same switch bounds, hides
    // the vintage lever in the background.
    list.push_back ({ "GAL_PEDALS_OD_SWITCH", 96, 96, 48, 48, false, [] (Canvas& c)
                      { drawModeLever (c.g(), { 24, 24 }, true); } });
}
} // namespace artgen
