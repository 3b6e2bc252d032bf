/*
 * Draws the reusable surfaces and hardware that the picture functions combine into art. Most
 * functions open a Graphics::ScopedSaveState, so their colour, fill, clip and transform changes
 * end with the call; the two shadow overloads set no state of their own, and polar and hexagon
 * draw nothing. Every angle goes through polar, which measures degrees clockwise from twelve
 * o'clock on a y-down canvas, so screw, knobScale, knob, hexagon and miniToggle share one
 * convention. Each shape lays a base fill and then paints highlights, shading and outlines over
 * it, so the order of fills inside a function decides what shows.
 */
#include "Drawing.h"

#include "ArtPalette.h"

namespace artgen::draw
{
using juce::Graphics;

// sin gives x and minus cos gives y, which puts 0 degrees straight up and 90 to the right when y
// grows downward; e.g. c (0, 0), radius 10: 90 gives (10, 0) and 180 gives (0, 10).
P polar (P c, float radius, float degrees)
{
    const auto a = juce::degreesToRadians (degrees);
    return { c.x + radius * std::sin (a), c.y - radius * std::cos (a) };
}

void shadow (Graphics& g, const Path& shape, Colour colour, int radius, juce::Point<int> offset)
{
    juce::DropShadow (colour, radius, offset).drawForPath (g, shape);
}

// Builds the rounded-rectangle path and hands it to the path overload, so both overloads cast the
// same shadow.
void shadow (Graphics& g, F r, float corner, Colour colour, int radius, juce::Point<int> offset)
{
    Path shape;
    shape.addRoundedRectangle (r, corner);
    shadow (g, shape, colour, radius, offset);
}

// The body gets a top-to-bottom gradient, then the clip is cut to the body so the 6-unit top
// highlight and the 5-unit bottom shade stay inside the rounded corners. An inner light line and
// an outer dark outline finish the edge, and the saved state restores the clip on return.
void raisedPanel (Graphics& g, F r, float corner, Colour top, Colour bottom)
{
    Graphics::ScopedSaveState state (g);
    g.setGradientFill (ColourGradient (top, 0, r.getY(), bottom, 0, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);

    // Light catches the upper edge, the lower edge turns away from it.
    Path body;
    body.addRoundedRectangle (r, corner);
    // Must follow the body fill and come before the edge strips: the strips are plain rectangles
    // and would paint over the rounded corners without it.
    g.reduceClipRegion (body);
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.10f), 0, r.getY(), Colours::white.withAlpha (0.0f), 0, r.getY() + 6.0f, false));
    g.fillRect (r.withHeight (6.0f));
    g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.0f), 0, r.getBottom() - 5.0f, Colours::black.withAlpha (0.35f), 0, r.getBottom(), false));
    g.fillRect (r.withTop (r.getBottom() - 5.0f));
    g.setColour (Colours::white.withAlpha (0.09f));
    g.drawRoundedRectangle (r.reduced (1.0f), corner - 1.0f, 1.0f);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (r.reduced (0.25f), corner, 0.75f);
}

// Draws a lit lip, then the dark fill, then clips to the hollow for a 5-unit inner shadow that
// fades from 0.55 black to clear, then the outline.
void sunkenPanel (Graphics& g, F r, float corner, Colour fill)
{
    Graphics::ScopedSaveState state (g);
    // The lip below catches light first, so the hollow reads as cut into the surface.
    g.setColour (Colours::white.withAlpha (0.06f));
    // Filled first and one unit lower, so the fill covers all of the lip except a one-unit sliver
    // under the bottom edge.
    g.fillRoundedRectangle (r.translated (0, 1.0f), corner);
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);

    Path hollow;
    hollow.addRoundedRectangle (r, corner);
    g.reduceClipRegion (hollow);
    g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.55f), 0, r.getY(), Colours::black.withAlpha (0.0f), 0, r.getY() + 5.0f, false));
    g.fillRect (r.withHeight (5.0f));
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (r.reduced (0.25f), corner, 0.75f);
}

// A shadow disc grown by 0.8 and dropped 0.6, a steel head lighter at the top, then two slots at
// slotDegrees and slotDegrees + 90, each crossing c from 0.72 of the radius on one side to the
// other.
void screw (Graphics& g, P c, float radius, float slotDegrees)
{
    Graphics::ScopedSaveState state (g);
    const F head (c.x - radius, c.y - radius, 2 * radius, 2 * radius);
    g.setColour (Colours::black.withAlpha (0.5f));
    g.fillEllipse (head.expanded (0.8f).translated (0, 0.6f));
    ColourGradient metal (palette::steelLight.darker (0.3f), c.x, c.y - radius, palette::steelDark, c.x, c.y + radius, false);
    g.setGradientFill (metal);
    g.fillEllipse (head);
    g.setColour (Colours::black.withAlpha (0.75f));
    // Slot width follows the head but never drops below 0.6; e.g. radius 4 gives 1.12.
    const auto w = juce::jmax (0.6f, radius * 0.28f);
    for (float a : { slotDegrees, slotDegrees + 90.0f })
        g.drawLine ({ polar (c, radius * 0.72f, a), polar (c, radius * 0.72f, a + 180.0f) }, w);
}

// Spreads the ticks evenly from -arc to +arc.
void knobScale (Graphics& g, P c, float r1, float r2, int count, float arc, Colour colour, float width, int majorEvery, float extra)
{
    Graphics::ScopedSaveState state (g);
    g.setColour (colour);
    for (int i = 0; i < count; ++i)
    {
        // Dividing by count - 1 lands the first and last ticks exactly on -arc and +arc; e.g.
        // count 11, arc 135 gives a tick every 27 degrees.
        const float a = -arc + 2.0f * arc * (float) i / (float) (count - 1);
        // Major ticks count from i = 0; majorEvery 0 turns them off. A major tick is 1.25 times as
        // wide and reaches extra beyond r2.
        const bool major = majorEvery > 0 && i % majorEvery == 0;
        const float outer = r2 + (major ? extra : 0.0f);
        g.drawLine ({ polar (c, r1, a), polar (c, outer, a) }, major ? width * 1.25f : width);
    }
}

// The shadow disc is centred 8% of the radius below c, so it shows mostly under the knob; e.g.
// radius 34 lowers it 2.72.
void knobSeat (Graphics& g, P c, float radius, float strength)
{
    Graphics::ScopedSaveState state (g);
    ColourGradient seat (Colours::black.withAlpha (0.55f * strength), c.x, c.y + radius * 0.08f, Colours::black.withAlpha (0.0f), c.x + radius, c.y + radius * 0.08f, true);
    // The darkness stays near full out to 72% of the radius (0.42 against 0.55 at the centre),
    // then falls to clear at the rim, which gives the seat a soft edge.
    seat.addColour (0.72, Colours::black.withAlpha (0.42f * strength));
    g.setGradientFill (seat);
    g.fillEllipse (c.x - radius, c.y - radius + radius * 0.08f, 2 * radius, 2 * radius);
}

void text (Graphics& g, const juce::String& s, F r, juce::Font font, Colour colour, juce::Justification just, float tracking)
{
    Graphics::ScopedSaveState state (g);
    g.setColour (colour);
    // tracking goes in as the font's extra kerning factor. The saved state keeps that font and
    // colour from reaching the caller's later drawing.
    g.setFont (font.withExtraKerningFactor (tracking));
    g.drawText (s, r, just, false);
}

// Layers in order: skirt gradient, knurls, skirt outline, optional skirt notch, cap shadow, domed
// cap, highlight ring, optional ring, pointer. Only the pointer and the notch have a direction,
// both at 0 degrees.
void knob (Graphics& g, P c, const KnobLook& look)
{
    Graphics::ScopedSaveState state (g);
    const auto circle = [c] (float r)
    { return F (c.x - r, c.y - r, 2 * r, 2 * r); };

    // Skirt: dark ring with ridges, darker toward its rim.
    ColourGradient skirt (look.skirt.brighter (0.25f), c.x, c.y, look.skirt.darker (0.6f), c.x + look.skirtRadius, c.y, true);
    // Puts the plain skirt colour exactly where the cap's edge meets the skirt. The proportion
    // stays within 0..1 only while capRadius does not exceed skirtRadius.
    skirt.addColour (look.capRadius / look.skirtRadius, look.skirt);
    g.setGradientFill (skirt);
    g.fillEllipse (circle (look.skirtRadius));

    if (look.knurls > 0)
    {
        g.setColour (Colours::black.withAlpha (0.45f));
        const auto w = juce::jmax (0.5f, look.skirtRadius * 0.04f);
        for (int i = 0; i < look.knurls; ++i)
        {
            // Knurls are evenly spaced around the full circle; e.g. 36 knurls sit 10 degrees
            // apart, each running from just outside the cap to just inside the skirt's rim.
            const float a = 360.0f * (float) i / (float) look.knurls;
            g.drawLine ({ polar (c, look.capRadius + 0.6f, a), polar (c, look.skirtRadius - 0.4f, a) }, w);
        }
    }
    g.setColour (Colours::black.withAlpha (0.8f));
    g.drawEllipse (circle (look.skirtRadius - 0.4f), 0.8f);

    if (look.skirtPointer)
    {
        g.setColour (look.pointer);
        g.drawLine ({ polar (c, look.capRadius + 1.0f, 0.0f), polar (c, look.skirtRadius - 0.6f, 0.0f) }, look.pointerWidth);
    }

    // Cap: a shallow dome, lit evenly from above, with a bright ring where its rim turns.
    g.setColour (Colours::black.withAlpha (0.55f));
    // A dark disc 0.8 wider than the cap, drawn before the cap so it shows only as a thin rim
    // around it.
    g.fillEllipse (circle (look.capRadius + 0.8f));
    ColourGradient cap (look.capCentre, c.x, c.y, look.capEdge, c.x + look.capRadius, c.y, true);
    cap.addColour (0.82, look.capCentre.interpolatedWith (look.capEdge, 0.55f));
    g.setGradientFill (cap);
    g.fillEllipse (circle (look.capRadius));
    g.setColour (Colours::white.withAlpha (0.16f));
    g.drawEllipse (circle (look.capRadius - 0.7f), juce::jmax (0.5f, look.capRadius * 0.05f));
    // A default-constructed Colour is transparent, so the ring appears only when a KnobLook sets
    // one.
    if (! look.ring.isTransparent())
    {
        g.setColour (look.ring);
        g.drawEllipse (circle (look.capRadius + 0.9f), 1.2f);
    }

    g.setColour (look.pointer);
    g.drawLine ({ polar (c, look.pointerFrom, 0.0f), polar (c, look.pointerTo, 0.0f) }, look.pointerWidth);
}

void lampBezel (Graphics& g, P c, float radius)
{
    Graphics::ScopedSaveState state (g);
    const F outer (c.x - radius, c.y - radius, 2 * radius, 2 * radius);
    g.setColour (Colours::black.withAlpha (0.6f));
    // The bezel's shadow is grown by 1 and dropped by 1, so it shows below the ring.
    g.fillEllipse (outer.expanded (1.0f).translated (0, 1.0f));
    ColourGradient ring (palette::steelLight.darker (0.2f), c.x, c.y - radius, palette::steelDark.darker (0.4f), c.x, c.y + radius, false);
    g.setGradientFill (ring);
    g.fillEllipse (outer);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.drawEllipse (outer.reduced (radius * 0.22f), juce::jmax (0.6f, radius * 0.08f));
}

void lampLens (Graphics& g, P c, float radius, Colour hue, bool lit)
{
    Graphics::ScopedSaveState state (g);
    const F lens (c.x - radius, c.y - radius, 2 * radius, 2 * radius);
    if (lit)
    {
        // Lit, the lens is hottest at the centre (75% toward white), 35% toward white at 45% of
        // the radius, and pure hue at the rim. Unlit, it is the hue heavily darkened, centred a
        // little above c.
        ColourGradient burn (hue.interpolatedWith (Colours::white, 0.75f), c.x, c.y, hue, c.x + radius, c.y, true);
        burn.addColour (0.45, hue.interpolatedWith (Colours::white, 0.35f));
        g.setGradientFill (burn);
    }
    else
    {
        ColourGradient glass (hue.darker (2.2f).withMultipliedSaturation (0.8f), c.x, c.y - radius * 0.3f, hue.darker (5.0f), c.x + radius, c.y, true);
        g.setGradientFill (glass);
    }
    g.fillEllipse (lens);

    // A small reflection of the room in the glass, the same lit or not.
    g.setColour (Colours::white.withAlpha (lit ? 0.55f : 0.22f));
    g.fillEllipse (c.x - radius * 0.45f, c.y - radius * 0.62f, radius * 0.5f, radius * 0.32f);
    g.setColour (Colours::black.withAlpha (0.5f));
    g.drawEllipse (lens, juce::jmax (0.5f, radius * 0.07f));
}

void glow (Graphics& g, F area, Colour hue, float strength)
{
    // A round gradient squeezed into the ellipse: scale a circle of the area's width.
    Graphics::ScopedSaveState state (g);
    const auto c = area.getCentre();
    const float radius = area.getWidth() * 0.5f;
    // Scaling y by height / width about the centre squeezes a circle as wide as the area into an
    // ellipse that fills it; e.g. 108 x 80 gives radius 54, scaled by about 0.74 to a vertical
    // radius of 40.
    g.addTransform (juce::AffineTransform::scale (1.0f, area.getHeight() / area.getWidth(), c.x, c.y));
    // Alpha falls from 0.55 x strength at the centre to 0.32 x at 25% and 0.10 x at 55% of the
    // radius, then to 0 at the edge.
    ColourGradient light (hue.withAlpha (0.55f * strength), c.x, c.y, hue.withAlpha (0.0f), c.x + radius, c.y, true);
    light.addColour (0.25, hue.withAlpha (0.32f * strength));
    light.addColour (0.55, hue.withAlpha (0.10f * strength));
    g.setGradientFill (light);
    g.fillEllipse (c.x - radius, c.y - radius, 2 * radius, 2 * radius);
}

Path hexagon (P c, float radius)
{
    Path p;
    for (int i = 0; i < 6; ++i)
    {
        // Vertices sit at 30, 90, 150 ... 330 degrees, so the top and bottom edges are flat and
        // the corners point at three and nine o'clock.
        const auto v = polar (c, radius, 30.0f + 60.0f * (float) i);
        if (i == 0)
            p.startNewSubPath (v);
        else
            p.lineTo (v);
    }
    p.closeSubPath();
    return p;
}

// Layers an ink disc, a steel washer inset by 1, a hex nut at 0.86 of the radius, then the cap.
// Pressed shrinks the cap from 0.62 to 0.56 of the radius, lowers it by 5% of the radius, darkens
// its gradient and dims its rim.
void footSwitch (Graphics& g, P c, float radius, bool pressed)
{
    Graphics::ScopedSaveState state (g);
    // Nut: a hexagon of turned steel with a washer under it.
    g.setColour (palette::ink);
    g.fillEllipse (c.x - radius, c.y - radius, 2 * radius, 2 * radius);
    ColourGradient washer (palette::steelMid, c.x, c.y - radius, palette::steelDark.darker (0.5f), c.x, c.y + radius, false);
    g.setGradientFill (washer);
    g.fillEllipse (c.x - radius + 1, c.y - radius + 1, 2 * radius - 2, 2 * radius - 2);
    const auto nut = hexagon (c, radius * 0.86f);
    ColourGradient steel (palette::steelLight, c.x, c.y - radius, palette::steelDark, c.x, c.y + radius, false);
    steel.addColour (0.5, palette::steelMid);
    g.setGradientFill (steel);
    g.fillPath (nut);
    g.setColour (Colours::black.withAlpha (0.55f));
    g.strokePath (nut, juce::PathStrokeType (0.8f));

    // Cap: a chrome dome; pressed, it sits lower in the nut and catches less light.
    const float capR = radius * (pressed ? 0.56f : 0.62f);
    const P capC (c.x, c.y + (pressed ? radius * 0.05f : 0.0f));
    g.setColour (Colours::black.withAlpha (pressed ? 0.75f : 0.6f));
    // The cap's shadow extends 1.2 to each side, 0.6 above and 1.8 below the cap, so it falls
    // mostly beneath it.
    g.fillEllipse (capC.x - capR - 1.2f, capC.y - capR - 0.6f, 2 * capR + 2.4f, 2 * capR + 2.4f);
    ColourGradient dome (pressed ? palette::steelMid : Colours::white, capC.x, capC.y - capR * 0.35f, pressed ? palette::steelDark.darker (0.6f) : palette::steelDark, capC.x, capC.y + capR, true);
    dome.addColour (0.45, pressed ? palette::steelDark : palette::steelMid.brighter (0.2f));
    g.setGradientFill (dome);
    g.fillEllipse (capC.x - capR, capC.y - capR, 2 * capR, 2 * capR);
    g.setColour (Colours::white.withAlpha (pressed ? 0.12f : 0.35f));
    g.drawEllipse (capC.x - capR + 0.8f, capC.y - capR + 0.8f, 2 * capR - 1.6f, 2 * capR - 1.6f, 0.6f);
}

void miniToggle (Graphics& g, P c, float radius, float degrees)
{
    Graphics::ScopedSaveState state (g);
    // Nut and washer.
    const auto nut = hexagon (c, radius);
    ColourGradient steel (palette::steelLight, c.x, c.y - radius, palette::steelDark, c.x, c.y + radius, false);
    g.setGradientFill (steel);
    g.fillPath (nut);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.strokePath (nut, juce::PathStrokeType (0.7f));
    g.setColour (palette::ink);
    // A dark hole at 0.55 of the radius, which the bat later covers at its base.
    g.fillEllipse (c.x - radius * 0.55f, c.y - radius * 0.55f, radius * 1.1f, radius * 1.1f);

    // Bat: a tapered chrome lever, widening toward its rounded tip.
    const float length = radius * 1.9f;
    const auto tip = polar (c, length, degrees);
    Path bat;
    // Returns the point r along the bat's direction, moved w to one side of it; sign picks which
    // side (degrees + 90 or - 90).
    const auto side = [&] (float r, float w, float sign)
    { return polar (c, r, degrees) + (polar ({ 0, 0 }, w, degrees + 90.0f * sign)); };
    // A trapezoid from half-width 0.28 of the radius at the nut to 0.42 at 1.9 radii out, plus a
    // ball of radius 0.45 on the tip.
    bat.startNewSubPath (side (0.0f, radius * 0.28f, 1.0f));
    bat.lineTo (side (length, radius * 0.42f, 1.0f));
    bat.lineTo (side (length, radius * 0.42f, -1.0f));
    bat.lineTo (side (0.0f, radius * 0.28f, -1.0f));
    bat.closeSubPath();
    bat.addEllipse (tip.x - radius * 0.45f, tip.y - radius * 0.45f, radius * 0.9f, radius * 0.9f);
    shadow (g, bat, Colours::black.withAlpha (0.7f), 3, { 0, 2 });
    // Lit along its length from above, so the bat reads the same pointing either way.
    ColourGradient chrome (Colours::white, c.x, c.y - radius * 0.6f, palette::steelDark, c.x, c.y + radius * 0.8f, false);
    chrome.addColour (0.45, palette::steelLight);
    g.setGradientFill (chrome);
    g.fillPath (bat);
    g.setColour (Colours::black.withAlpha (0.5f));
    g.strokePath (bat, juce::PathStrokeType (0.6f));
}
} // namespace artgen::draw
