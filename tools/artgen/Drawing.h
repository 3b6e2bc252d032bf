#pragma once

#include <juce_graphics/juce_graphics.h>

/** The shapes the pictures are built from: surfaces, hardware, knobs, lamps and lettering. All
    take positions in the picture's units and leave the context's state as they found it. */
namespace artgen::draw
{
using P = juce::Point<float>;
using F = juce::Rectangle<float>;
using juce::Colour;
using juce::ColourGradient;
using juce::Path;
namespace Colours = juce::Colours;

/** Point at angle degrees clockwise from twelve o'clock, radius from c. */
P polar (P c, float radius, float degrees);

/** A soft shadow of the shape, blurred by radius and moved by offset. */
void shadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset);
/** The same for a rounded rectangle. */
void shadow (juce::Graphics& g, F r, float corner, juce::Colour colour, int radius, juce::Point<int> offset);

/** Raised plate: a vertical gradient body, a light upper edge, a dark lower edge and an outline. */
void raisedPanel (juce::Graphics& g, F r, float corner, juce::Colour top, juce::Colour bottom);

/** Sunken area: dark fill, an inner shadow along the top and a faint lit lip along the bottom. */
void sunkenPanel (juce::Graphics& g, F r, float corner, juce::Colour fill);

/** Countersunk cross-head screw. */
void screw (juce::Graphics& g, P c, float radius, float slotDegrees);

/** Ticks of a knob's travel: count ticks from -arc to +arc degrees, between radii r1 and r2;
    every majorEvery-th tick (from the first) is longer by extra. */
void knobScale (juce::Graphics& g, P c, float r1, float r2, int count, float arc, juce::Colour colour, float width, int majorEvery = 0, float extra = 0.0f);

/** Dark round seat a knob sits in: its shadow on the surface. */
void knobSeat (juce::Graphics& g, P c, float radius, float strength = 1.0f);

/** Text in a rectangle, with letter spacing (a fraction of the height). */
void text (juce::Graphics& g, const juce::String& s, F r, juce::Font font, juce::Colour colour, juce::Justification just = juce::Justification::centred, float tracking = 0.0f);

/** Knob: a skirt, a cap and a pointer at twelve o'clock. Shading is radially symmetric, since
    the editor turns the whole picture. */
struct KnobLook
{
    float skirtRadius, capRadius;
    juce::Colour skirt, capCentre, capEdge;
    int knurls; // ridges around the skirt, 0 for none
    juce::Colour pointer;
    float pointerWidth, pointerFrom, pointerTo; // radii of the pointer line
    bool skirtPointer = false;                  // a notch on the skirt under the pointer
    juce::Colour ring{};                        // thin ring round the cap, transparent for none
};
void knob (juce::Graphics& g, P c, const KnobLook& look);

/** Lamp: metal bezel with a glass lens; lit draws the burning lens and its light. */
void lampBezel (juce::Graphics& g, P c, float radius);
void lampLens (juce::Graphics& g, P c, float radius, juce::Colour hue, bool lit);
/** Light around a lit lamp, fading to nothing at the edge of area (an ellipse). */
void glow (juce::Graphics& g, F area, juce::Colour hue, float strength);
inline void glow (juce::Graphics& g, P c, float radius, juce::Colour hue, float strength)
{
    glow (g, F (2 * radius, 2 * radius).withCentre (c), hue, strength);
}

/** Foot switch seen from above: a hex nut and a domed cap; pressed sinks and darkens the cap. */
void footSwitch (juce::Graphics& g, P c, float radius, bool pressed);

/** Mini toggle switch: round nut and a bat pointing at degrees. */
void miniToggle (juce::Graphics& g, P c, float radius, float degrees);

/** Hexagon around c, one corner at twelve o'clock. */
juce::Path hexagon (P c, float radius);
} // namespace artgen::draw
