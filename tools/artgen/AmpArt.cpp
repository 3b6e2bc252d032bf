// The amp view: the two amplifier heads with their knobs, lamps and channel icons, and a
// mesh tile.

#include "ArtPalette.h"
#include "Drawing.h"
#include "Picture.h"
#include "ViewLayout.h"

namespace artgen
{
namespace
{
using namespace draw;
namespace al = layout::amp;

// Per-head settings read by drawAmpBackground, drawGrille and ampKnob; the two heads below differ
// only in these values, and the shared drawing code stays the same.
struct AmpDesign
{
    bool meshGrille; // perforated steel instead of cloth
    const char* badge;
    Colour accent, tolex, piping, panelTop, panelBottom, grilleBase, grilleThread;
    // Nine x positions from the view layout, one per caption. Each is the left edge of a 48-pixel
    // knob whose centre lies 24 to the right, so the array must hold at least nine entries.
    const int* knobX;
    // Knob, jack and caption centres all sit 24 below this.
    int knobTop;
    // Caption i is printed above knob i.
    const char* captions[9];
    // Control panel area in view pixels. It also ends the grille, whose height is this top minus
    // 48.
    F panel;
};

// Used both for the unlit lens in the backgrounds and for the lit lamp pictures, so the on and off
// states match in hue.
const Colour gleanLampColour{ 0xFFFF3B4E };
const Colour lamp7170Colour{ 0xFFFF2A3D };

// A function-local static is built once, on first use, and the background and knob pictures then
// share that one instance.
const AmpDesign& glean()
{
    // With the panel at y 296, the grille is 296 − 48 = 248 high and runs from y 34 to 282, ending
    // 14 above the panel.
    static const AmpDesign d{ false, "777", palette::pink, Colour (0xFF202022), Colour (0xFFB9B4A8), Colour (0xFF3A3B3F), Colour (0xFF26272A), Colour (0xFF1B1B1D), Colour (0xFF3C3A37), al::gleanKnobX, al::gleanKnobTop, { "VOL 1", "VOL 2", "BASS", "MID", "TREBLE", "MASTER", "OUTPUT", "PRESENCE", "DEPTH" }, { 44, 296, 904, 136 } };
    return d;
}

const AmpDesign& amp7170()
{
    // With the panel at y 312, the grille is 264 high and runs from y 34 to 298.
    static const AmpDesign d{ true, "7170", palette::red, Colour (0xFF161617), Colour (0xFF7A1422), Colour (0xFF222224), Colour (0xFF141415), Colour (0xFF202023), Colour (0xFF38383B), al::knob7170X, al::knob7170Top, { "GAIN", "BLOOM", "BASS", "MID", "TREBLE", "MASTER", "OUTPUT", "PRESENCE", "DEPTH" }, { 44, 312, 904, 136 } };
    return d;
}

/** Where the lamps sit inside their pictures, in view pixels. */
const P gleanLampCentre{ 896.0f, 330.0f };
// The two lamp centres of the second head are 72 apart on one row.
const P power7170Centre{ 804.0f, 350.0f }, active7170Centre{ 876.0f, 350.0f };
// Lens radii. The bezels drawn round them are 5 and 4 larger.
constexpr float gleanLens = 14.0f, lens7170 = 8.5f;

/** Perforated steel: staggered round holes, pitch apart. */
void drawPerforation (juce::Graphics& g, F area, float pitch, float hole, Colour lip)
{
    // The row count's parity decides which rows are shifted by half a pitch.
    int row = 0;
    // Rows are 0.866 × pitch apart, so the staggered holes form an even triangular grid. Both
    // loops run one pitch past the far edges so that partly cut holes are still drawn; the
    // caller's clip trims them.
    for (float y = area.getY(); y < area.getBottom() + pitch; y += pitch * 0.866f, ++row)
        for (float x = area.getX() + (row % 2 == 0 ? 0.0f : pitch * 0.5f); x < area.getRight() + pitch; x += pitch)
        {
            // The lip is drawn 0.5 lower and the dark hole goes over it, which leaves only a thin
            // crescent on the lower edge.
            g.setColour (lip);
            g.fillEllipse (x - hole * 0.5f, y - hole * 0.5f + 0.5f, hole, hole);
            g.setColour (palette::ink);
            g.fillEllipse (x - hole * 0.5f, y - hole * 0.5f, hole, hole);
        }
}

void drawGrille (Canvas& canvas, F area, const AmpDesign& d)
{
    auto& g = canvas.g();
    g.setColour (d.grilleBase);
    g.fillRoundedRectangle (area, 6.0f);
    // The clip lasts until the function returns. The final outline is therefore clipped too, and
    // only the inner half of its 2-pixel stroke shows. The base fill above it is drawn before the
    // clip.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area.toNearestInt());
    if (d.meshGrille)
    {
        drawPerforation (g, area, 7.0f, 4.5f, d.grilleThread);
    }
    else
    {
        // A woven cloth: two sets of fine diagonal threads.
        for (float x = area.getX() - area.getHeight(); x < area.getRight(); x += 4.0f)
        {
            // Threads run at 45 degrees and are 4 apart. Starting one height left of the area lets
            // threads that enter from below still cover the left side. The second set is offset by
            // 2, fainter and thinner, and slopes the other way.
            g.setColour (d.grilleThread.withAlpha (0.8f));
            g.drawLine (x, area.getBottom(), x + area.getHeight(), area.getY(), 1.0f);
            g.setColour (d.grilleThread.withAlpha (0.45f));
            g.drawLine (x + 2.0f, area.getY(), x + 2.0f + area.getHeight(), area.getBottom(), 0.8f);
        }
    }
    // Light falls off toward the edges of the opening.
    ColourGradient shade (Colours::transparentBlack, area.getCentreX(), area.getCentreY(), Colours::black.withAlpha (0.55f), area.getX(), area.getY(), true);
    // The gradient is radial from the centre, with its radius reaching the top-left corner, so the
    // corners get the full 55% darkening.
    g.setGradientFill (shade);
    g.fillRect (area);
    g.setColour (Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (area, 6.0f, 2.0f);
}

/** The guitar's input: a jack socket in a hex nut. */
void drawInputJack (Canvas& canvas, P c)
{
    auto& g = canvas.g();
    // The steel gradient spans the nut's radius of 11 above and below the centre.
    const auto nut = hexagon (c, 11.0f);
    shadow (g, nut, Colours::black.withAlpha (0.8f), 4, { 0, 2 });
    ColourGradient steel (palette::steelLight, c.x, c.y - 11.0f, palette::steelDark, c.x, c.y + 11.0f, false);
    g.setGradientFill (steel);
    g.fillPath (nut);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.strokePath (nut, juce::PathStrokeType (0.7f));
    g.setColour (palette::steelDark);
    // A 15-pixel steel ring with a 10-pixel dark socket inside it.
    g.fillEllipse (F (15, 15).withCentre (c));
    g.setColour (palette::ink);
    g.fillEllipse (F (10, 10).withCentre (c));
    // Same box and offset (41 above centre) as the knob captions. The jack shares the knob row, so
    // its label lines up with theirs.
    text (g, "INPUT", { c.x - 40, c.y - 41, 80, 12 }, canvas.fonts.bold (10.0f), palette::cream, juce::Justification::centred, 0.08f);
}

void drawAmpBackground (Canvas& canvas, const AmpDesign& d)
{
    auto& g = canvas.g();
    // Matches the 992 × 576 view size given for both backgrounds in addAmpPictures.
    const F view (0, 0, 992, 576);
    g.setGradientFill (ColourGradient (palette::floorTop, 0, 0, palette::floorBottom, 0, 576, false));
    g.fillRect (view);

    // Cabinet in tolex, with piping round the front.
    const F cabinet (24, 14, 944, 462);
    // One path serves for the shadow, the tolex fill and the grain.
    Path body;
    body.addRoundedRectangle (cabinet, 20.0f);
    shadow (g, body, Colours::black.withAlpha (0.85f), 24, { 0, 12 });
    g.setGradientFill (ColourGradient (d.tolex.brighter (0.25f), 0, cabinet.getY(), d.tolex.darker (0.4f), 0, cabinet.getBottom(), false));
    g.fillPath (body);
    canvas.grain (body, 9, 2);
    g.setColour (Colours::white.withAlpha (0.08f));
    // A faint highlight 1 in from the edge and the piping 9 in, with the corner radii shrunk to
    // suit each inset.
    g.drawRoundedRectangle (cabinet.reduced (1.0f), 19.0f, 1.5f);
    g.setColour (d.piping);
    g.drawRoundedRectangle (cabinet.reduced (9.0f), 13.0f, 1.6f);

    // The grille spans the cabinet's inner width and stops 14 above the panel, since it starts at
    // y 34.
    const F grille (44, 34, 904, d.panel.getY() - 48.0f);
    drawGrille (canvas, grille, d);

    // Badge on the cloth.
    const F badge (grille.getCentreX() - 110, grille.getCentreY() - 46, 220, 92);
    // The shadow is the badge's own shape moved 3 down and drawn first, so the raised panel covers
    // all of it but the lower edge.
    g.setColour (Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (badge.translated (0, 3), 10.0f);
    raisedPanel (g, badge, 10.0f, Colour (0xFF2B2B2E), Colour (0xFF141416));
    // The design's name fills the badge's top 66 pixels, nudged 4 down. A 72-wide accent rule sits
    // 27 above the bottom, and the maker's name sits in the last 24.
    text (g, d.badge, badge.withTrimmedBottom (26).translated (0, 4), canvas.fonts.jost (54.0f), palette::cream, juce::Justification::centred, 0.04f);
    g.setColour (d.accent);
    g.fillRect (badge.getCentreX() - 36, badge.getBottom() - 27, 72.0f, 2.0f);
    text (g, "GALDREN", badge.withTop (badge.getBottom() - 24), canvas.fonts.bold (11.0f), palette::cream.withAlpha (0.8f), juce::Justification::centred, 0.5f);

    // Control panel.
    const auto panel = d.panel;
    raisedPanel (g, panel, 8.0f, d.panelTop, d.panelBottom);
    Path panelArea;
    panelArea.addRoundedRectangle (panel.reduced (2.0f), 6.0f);
    canvas.grain (panelArea, 4, 3);
    // Four screws, each 14 in from a corner of the panel.
    for (float x : { panel.getX() + 14.0f, panel.getRight() - 14.0f })
        for (float y : { panel.getY() + 14.0f, panel.getBottom() - 14.0f })
            screw (g, { x, y }, 4.0f, 20.0f);

    // The jack sits at x 92 on the knob row's centre line.
    drawInputJack (canvas, { 92.0f, (float) d.knobTop + 24.0f });

    // The count is fixed at nine, matching captions and the knobX entries that are read.
    for (int i = 0; i < 9; ++i)
    {
        // For example, a layout x of 200 gives a centre at x 224.
        const P c ((float) d.knobX[i] + 24.0f, (float) d.knobTop + 24.0f);
        // Only the seat and scale are painted here; the knob itself is a separate picture laid
        // over them.
        knobSeat (g, c, 21.0f);
        knobScale (g, c, 20.5f, 23.0f, 11, layout::defaultArcDegrees, palette::cream.withAlpha (0.7f), 1.0f, 5, 1.8f);
        text (g, d.captions[i], { c.x - 40, c.y - 41, 80, 12 }, canvas.fonts.bold (10.0f), palette::cream, juce::Justification::centred, 0.08f);
    }
}

// The shared head, then one unlit lamp with a bezel of radius 19.
void drawGleanBackground (Canvas& canvas)
{
    const auto& d = glean();
    drawAmpBackground (canvas, d);
    auto& g = canvas.g();
    lampBezel (g, gleanLampCentre, gleanLens + 5.0f);
    lampLens (g, gleanLampCentre, gleanLens, gleanLampColour, false);
    // The caption sits 24 below the lamp centre, clear of the bezel radius of 19.
    text (g, "ON", { gleanLampCentre.x - 40, gleanLampCentre.y + 24, 80, 12 }, canvas.fonts.bold (9.5f), palette::cream, juce::Justification::centred, 0.2f);
}

void draw7170Background (Canvas& canvas)
{
    const auto& d = amp7170();
    drawAmpBackground (canvas, d);
    auto& g = canvas.g();
    // Both lamps use the same lens, bezel and caption spacing; only the centre and the text
    // differ.
    const std::pair<P, const char*> lamps[]{ { power7170Centre, "POWER" }, { active7170Centre, "AMP" } };
    for (const auto& [c, caption] : lamps)
    {
        lampBezel (g, c, lens7170 + 4.0f);
        lampLens (g, c, lens7170, lamp7170Colour, false);
        // The caption sits 17 below the centre, clear of the bezel radius of 12.5.
        text (g, caption, { c.x - 40, c.y + 17, 80, 12 }, canvas.fonts.bold (9.5f), palette::cream, juce::Justification::centred, 0.2f);
    }
}

/** A lit lamp inside a picture that covers area (view pixels) of the view. */
void drawLitLamp (juce::Graphics& g, juce::Rectangle<int> area, P lamp, float lens, float glowRadius, Colour hue)
{
    // Turns the lamp's view position into picture coordinates. For instance, an area starting at
    // (832, 250) would put the lamp at (896, 330) at (64, 80).
    const P c = lamp - area.getPosition().toFloat();
    // The glow goes down first and the lit lens is drawn over it, so the glow shows only round the
    // lens.
    glow (g, c, glowRadius, hue, 1.0f);
    lampLens (g, c, lens, hue, true);
}

// Only the accent differs between heads, taken from the design at 80% alpha.
KnobLook ampKnob (const AmpDesign& d)
{
    return { 17.5f, 12.5f, Colour (0xFF171719), Colour (0xFF5C5C61), Colour (0xFF1E1E21), 32, palette::cream, 1.8f, 3.5f, 11.5f, true, d.accent.withAlpha (0.8f) };
}

void drawChannelIcon (Canvas& canvas, const char* name)
{
    // Drawn over the channel button (80 x 40); the editor lays its hover glow over the same pill.
    auto& g = canvas.g();
    // The 80 × 40 pill matches the icon pictures' view size.
    const F pill (0, 0, 80, 40);
    g.setColour (palette::buttonFill);
    g.fillRoundedRectangle (pill, 12.0f);
    g.setColour (Colours::white.withAlpha (0.08f));
    // A half-pixel inset keeps the 1-pixel outline inside the pill; the radius shrinks to 11.5
    // with it.
    g.drawRoundedRectangle (pill.reduced (0.5f), 11.5f, 1.0f);

    // Two opposed arrows: the click swaps channels.
    Path arrows;
    // The upper arrow points right along y 15 with its head at x 22. The lower one points left
    // along y 25 with its head at x 10. Each head's arms reach back 3.5 units.
    arrows.startNewSubPath (10, 15);
    arrows.lineTo (22, 15);
    arrows.startNewSubPath (18.5f, 11.5f);
    arrows.lineTo (22, 15);
    arrows.lineTo (18.5f, 18.5f);
    arrows.startNewSubPath (22, 25);
    arrows.lineTo (10, 25);
    arrows.startNewSubPath (13.5f, 21.5f);
    arrows.lineTo (10, 25);
    arrows.lineTo (13.5f, 28.5f);
    g.setColour (palette::creamDim);
    g.strokePath (arrows, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The name gets x 26 to 76, right of the arrows, which end at x 22.
    text (g, name, { 26, 0, 50, 40 }, canvas.fonts.jost (19.0f), palette::cream, juce::Justification::centred, 0.02f);
}

void drawMeshTile (Canvas& canvas)
{
    // Perforated steel, seamless: the holes repeat every 16 units.
    auto& g = canvas.g();
    // This fill, and every hole below, stays within the 128 × 128 tile.
    g.setColour (Colour (0xFF232326));
    g.fillRect (0, 0, 128, 128);
    // Rows 16 apart with alternate rows shifted by 8: the pattern repeats every 128 both ways.
    for (int row = 0; row <= 8; ++row)
        for (int col = -1; col <= 8; ++col)
        {
            // Column −1 and row 8 reach holes centred on or past the tile edges. Row 8 sits at y
            // 128 and is even like row 0, and even-row columns 0 and 8 sit at x 0 and 128. The
            // holes cut at one edge are therefore completed at the other.
            const float x = (float) col * 16.0f + (row % 2 == 0 ? 0.0f : 8.0f);
            const float y = (float) row * 16.0f;
            // As in drawPerforation, a faint lip 0.5 below each hole.
            g.setColour (Colours::white.withAlpha (0.07f));
            g.fillEllipse (x - 4.5f, y - 4.0f, 9, 9);
            g.setColour (palette::ink);
            g.fillEllipse (x - 4.5f, y - 4.5f, 9, 9);
        }
}
} // namespace

// In each entry the first size pair is twice the second, except for the mesh tile, where the two
// pairs are equal.
void addAmpPictures (std::vector<Picture>& list)
{
    list.push_back ({ "GAL_AMP_GLEAN_BG", 1984, 1152, 992, 576, true, drawGleanBackground });
    list.push_back ({ "GAL_AMP_7170_BG", 1984, 1152, 992, 576, true, draw7170Background });
    // The knob is centred in its 48 × 48 view size.
    list.push_back ({ "GAL_AMP_GLEAN_KNOB", 96, 96, 48, 48, false, [] (Canvas& c)
                      { knob (c.g(), { 24, 24 }, ampKnob (glean())); } });
    list.push_back ({ "GAL_AMP_7170_KNOB", 96, 96, 48, 48, false, [] (Canvas& c)
                      { knob (c.g(), { 24, 24 }, ampKnob (amp7170())); } });
    // The lamp's view centre is offset by the layout's lamp area, so the glow of radius 63 must
    // fit within that 128 × 160 picture.
    list.push_back ({ "GAL_AMP_GLEAN_LED", 256, 320, 128, 160, false, [] (Canvas& c)
                      { drawLitLamp (c.g(), al::gleanLamp, gleanLampCentre, gleanLens, 63.0f, gleanLampColour); } });
    list.push_back ({ "GAL_7170_POWER_ON", 288, 224, 144, 112, false, [] (Canvas& c)
                      { drawLitLamp (c.g(), al::lamp7170, power7170Centre, lens7170, 34.0f, lamp7170Colour); } });
    // Both lamps are placed relative to the same area, so both centres, 72 apart, must fit in its
    // 144-pixel width.
    list.push_back ({ "GAL_7170_ALL_ON", 288, 224, 144, 112, false, [] (Canvas& c)
                      {
                          drawLitLamp (c.g(), al::lamp7170, power7170Centre, lens7170, 34.0f, lamp7170Colour);
                          drawLitLamp (c.g(), al::lamp7170, active7170Centre, lens7170, 34.0f, lamp7170Colour);
                      } });
    // Each icon shows the same name as its head's badge.
    list.push_back ({ "GAL_GLEAN_ICON", 160, 80, 80, 40, false, [] (Canvas& c)
                      { drawChannelIcon (c, "777"); } });
    list.push_back ({ "GAL_7170_ICON", 160, 80, 80, 40, false, [] (Canvas& c)
                      { drawChannelIcon (c, "7170"); } });
    list.push_back ({ "GAL_AMP_RACK_GRID", 128, 128, 128, 128, true, drawMeshTile });
}
} // namespace artgen
