// The effects view: three rack units (delay, reverb, chorus) in a rack, their knobs, power and
// sync buttons, lever selectors and the pre/post lamp.

#include "ArtPalette.h"
#include "Drawing.h"
#include "Picture.h"
#include "ViewLayout.h"

namespace artgen
{
namespace
{
using namespace draw;
using I = juce::Rectangle<int>;
namespace rl = layout::rack;

// A knob's place in view pixels, the caption printed under it, and the travel its scale spans in
// degrees.
struct RackKnob
{
    I bounds;
    const char* caption;
    float arc;
};

// One rack unit: the name and kind for its plate, an accent colour for the name and its knob
// pictures, the panel and name-plate rectangles in view pixels, and its knobs.
struct Unit
{
    const char* name;
    const char* kind;
    Colour accent;
    F panel;
    F nameArea;
    std::vector<RackKnob> knobs;
};

// The lens colour of every button lamp and of the pre/post lamp.
const Colour ledColour{ 0xFFFF2A3D };

// Built on the first call and shared by the background and the knob pictures; addRackPictures
// reads entries 0, 1 and 2 as delay, reverb and chorus, so this order matters.
const std::vector<Unit>& units()
{
    const float arc = layout::defaultArcDegrees;
    // Panels are 944 x 136 at x = 24, stacked 160 px apart (y = 62, 222, 382); only the delay's
    // TIME knob uses its own arc.
    static const std::vector<Unit> list{
        { "TIME", "DELAY", palette::red, { 24, 62, 944, 136 }, { 72, 62, 128, 136 }, { { rl::delayTime, "TIME", layout::delayTimeArcDegrees }, { rl::delayFeedback, "FEEDBACK", arc }, { rl::delayModDepth, "DEPTH", arc }, { rl::delayMix, "MIX", arc }, { rl::delayLevel, "LEVEL", arc } } },
        { "FLOOD", "REVERB", palette::pink, { 24, 222, 944, 136 }, { 72, 222, 164, 136 }, { { rl::reverbPredelay, "PREDELAY", arc }, { rl::reverbDecay, "DECAY", arc }, { rl::reverbShimmer, "SHIMMER", arc }, { rl::reverbHpf, "HPF", arc }, { rl::reverbLpf, "LPF", arc }, { rl::reverbMix, "MIX", arc } } },
        { "CIRCLE", "CHORUS", palette::green, { 24, 382, 944, 136 }, { 72, 382, 236, 136 }, { { rl::chorusRate, "RATE", arc }, { rl::chorusDepth, "DEPTH", arc }, { rl::chorusMix, "MIX", arc } } },
    };
    return list;
}

// Push buttons with a lamp: power of each unit, and the delay's sync.
P buttonLamp (I r)
{
    // The lamp sits 13 px below the top of r; for delayOn {848, 96, 64, 80} that is (880, 109).
    return { (float) r.getCentreX(), (float) r.getY() + 13.0f };
}
F buttonFace (I r)
{
    // A 38 x 30 face centred 43 px below the top of r; for delayOn it is centred at (880, 139).
    return F (38, 30).withCentre ({ (float) r.getCentreX(), (float) r.getY() + 43.0f });
}
constexpr float buttonLens = 4.5f;

void drawButton (Canvas& canvas, I r, const char* caption, bool lit, Colour hue)
{
    auto& g = canvas.g();
    const auto face = buttonFace (r);
    const auto lamp = buttonLamp (r);
    // Only the unlit state draws the bezel, the well and the caption. The background draws every
    // button unlit, and the lit pictures lie over it, so they add just the glow, the lit lens and
    // the pressed face.
    if (! lit)
    {
        lampBezel (g, lamp, buttonLens + 2.5f);
        sunkenPanel (g, face.expanded (3.0f), 8.0f, palette::ink);
        text (g, caption, { (float) r.getX() - 8, (float) r.getBottom() - 14, (float) r.getWidth() + 16, 12 }, canvas.fonts.bold (10.0f), palette::cream, juce::Justification::centred, 0.15f);
    }
    else
    {
        glow (g, lamp, 13.0f, hue, 1.0f);
    }
    lampLens (g, lamp, buttonLens, hue, lit);

    // Pressed in, the face sits lower and shows a lit line along its top.
    const auto cap = lit ? face.reduced (1.0f).translated (0, 1.0f) : face;
    // The lit face is darker, 1 px smaller on each side and 1 px lower than the unlit one.
    g.setGradientFill (ColourGradient (lit ? Colour (0xFF2E2E31) : Colour (0xFF3A3A3E), 0, cap.getY(), lit ? Colour (0xFF1C1C1E) : Colour (0xFF232326), 0, cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 6.0f);
    g.setColour (lit ? hue.withAlpha (0.9f) : Colours::white.withAlpha (0.12f));
    // The top stripe is inset 6 px at each end: 2 px tall in the hue when lit, a faint 1 px white
    // line when not.
    g.fillRoundedRectangle (cap.getX() + 6, cap.getY() + 2.0f, cap.getWidth() - 12, lit ? 2.0f : 1.0f, 1.0f);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (cap, 6.0f, 0.8f);
}

// Lever selectors: two labels on the panel, a plate with a slot, and the bat up or down.
F leverPlate (I r)
{
    return F (26, 40).withCentre (r.toFloat().getCentre());
}

void drawLever (juce::Graphics& g, I r, bool up)
{
    const auto plate = leverPlate (r);
    sunkenPanel (g, plate, 7.0f, Colour (0xFF131315));
    g.setColour (palette::ink);
    g.fillRoundedRectangle (F (5, 26).withCentre (plate.getCentre()), 2.5f);
    // The bat sits 8 px above or below the plate's centre, inside the 26 px slot (±13); for
    // delayModMode the centre is (480, 136), so up puts the bat at y = 128.
    const P bat (plate.getCentreX(), plate.getCentreY() + (up ? -8.0f : 8.0f));
    Path knobShape;
    knobShape.addEllipse (F (14, 14).withCentre (bat));
    // The shadow falls 2 px below the bat, so it reads as standing out of the plate.
    shadow (g, knobShape, Colours::black.withAlpha (0.8f), 3, { 0, 2 });
    ColourGradient chrome (Colours::white, bat.x, bat.y - 5, palette::steelDark, bat.x, bat.y + 7, true);
    chrome.addColour (0.5, palette::steelMid);
    g.setGradientFill (chrome);
    g.fillPath (knobShape);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.strokePath (knobShape, juce::PathStrokeType (0.7f));
}

void drawLeverLabels (Canvas& canvas, I r, const char* top, const char* bottom)
{
    const auto font = canvas.fonts.bold (10.0f);
    // Both boxes are 16 px wider than r, so captions wider than the control still centre on it;
    // the top box starts 2 px above r and the bottom one ends 2 px below it.
    text (canvas.g(), top, { (float) r.getX() - 8, (float) r.getY() - 2, (float) r.getWidth() + 16, 12 }, font, palette::cream, juce::Justification::centred, 0.12f);
    text (canvas.g(), bottom, { (float) r.getX() - 8, (float) r.getBottom() - 10, (float) r.getWidth() + 16, 12 }, font, palette::cream, juce::Justification::centred, 0.12f);
}

P prePostLamp()
{
    // 6 px above the centre of chorusPrePost {696, 408, 80, 80}, giving (736, 442).
    return { (float) rl::chorusPrePost.getCentreX(), (float) rl::chorusPrePost.getCentreY() - 6.0f };
}
constexpr float prePostLens = 6.0f;

void drawUnit (Canvas& canvas, const Unit& unit)
{
    auto& g = canvas.g();
    const auto panel = unit.panel;
    shadow (g, panel, 6.0f, Colours::black.withAlpha (0.85f), 14, { 0, 7 });
    raisedPanel (g, panel, 6.0f, Colour (0xFF2B2B2E), Colour (0xFF1B1B1D));
    Path faceArea;
    // The grain covers only the face between the ears: 40 px in from each side and 3 px in from
    // the top and bottom.
    faceArea.addRectangle (panel.reduced (40.0f, 3.0f));
    canvas.grain (faceArea, 5, 2);

    // Rack ears, each held by two screws, set off from the face by a seam.
    for (float x : { panel.getX() + 38.0f, panel.getRight() - 38.0f })
    {
        g.setColour (Colours::black.withAlpha (0.6f));
        g.fillRect (x - 0.5f, panel.getY() + 2, 1.0f, panel.getHeight() - 4);
        g.setColour (Colours::white.withAlpha (0.05f));
        g.fillRect (x + 0.5f, panel.getY() + 2, 1.0f, panel.getHeight() - 4);
    }
    // Screws sit 19 px in from each end, 22 px from the top and from the bottom: two per ear.
    for (float x : { panel.getX() + 19.0f, panel.getRight() - 19.0f })
        for (float y : { panel.getY() + 22.0f, panel.getBottom() - 22.0f })
            screw (g, { x, y }, 5.0f, 35.0f);

    // Name plate: the unit's name in its colour over what it is.
    const auto name = unit.nameArea;
    // The name fills the top 56 % of the plate and the kind starts at 58 %, in a 14 px line.
    text (g, unit.name, name.withHeight (name.getHeight() * 0.56f), canvas.fonts.jost (34.0f), unit.accent, juce::Justification::centredBottom, 0.04f);
    text (g, unit.kind, name.withTrimmedTop (name.getHeight() * 0.58f).withHeight (14), canvas.fonts.bold (11.0f), palette::cream, juce::Justification::centredTop, 0.5f);

    for (const auto& k : unit.knobs)
    {
        // Seat, scale and caption centre on the control's rectangle; the 100 px caption box starts
        // 33 px below the centre.
        const auto c = k.bounds.toFloat().getCentre();
        knobSeat (g, c, 31.0f);
        knobScale (g, c, 31.0f, 34.5f, 11, k.arc, palette::cream.withAlpha (0.7f), 1.2f, 5, 2.5f);
        text (g, k.caption, { c.x - 50, c.y + 33, 100, 13 }, canvas.fonts.bold (10.5f), palette::cream, juce::Justification::centred, 0.14f);
    }
}

void drawBackground (Canvas& canvas)
{
    auto& g = canvas.g();
    // The effects view's full size, 992 x 576.
    const F view (0, 0, 992, 576);
    g.setGradientFill (ColourGradient (palette::floorTop, 0, 0, palette::floorBottom, 0, 576, false));
    g.fillRect (view);

    // Rails with their square holes, behind the units' ears.
    for (float x : { 26.0f, 934.0f })
    {
        // Rails 32 px wide at x = 26 and 934 lie under the units' ears, whose seams are at 62 and
        // 930.
        const F rail (x, 0, 32, 576);
        g.setGradientFill (ColourGradient (Colour (0xFF2C2C2F), rail.getX(), 0, Colour (0xFF1C1C1E), rail.getRight(), 0, false));
        g.fillRect (rail);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.fillRect (rail.withWidth (1.0f));
        g.fillRect (rail.withX (rail.getRight() - 1.0f).withWidth (1.0f));
        // Square holes, 6 px, every 16 px from y = 10: 36 per rail, centred in the rail (13 + 6 +
        // 13 = 32).
        for (float y = 10.0f; y < 576.0f; y += 16.0f)
        {
            g.setColour (palette::ink);
            g.fillRect (x + 13.0f, y, 6.0f, 6.0f);
            g.setColour (Colours::white.withAlpha (0.07f));
            g.fillRect (x + 13.0f, y + 6.0f, 6.0f, 1.0f);
        }
    }
    Path all;
    all.addRectangle (view);
    // Grains the floor and the rails before the units are drawn, so the units show only their own
    // grain.
    canvas.grain (all, 4, 3);

    // Units first, so the buttons, levers and lamp are drawn over their panels.
    for (const auto& unit : units())
        drawUnit (canvas, unit);

    // Every button is drawn unlit here; the lit states come from the separate pictures.
    drawButton (canvas, rl::delaySync, "SYNC", false, ledColour);
    drawButton (canvas, rl::delayOn, "POWER", false, ledColour);
    drawButton (canvas, rl::reverbOn, "POWER", false, ledColour);
    drawButton (canvas, rl::chorusOn, "POWER", false, ledColour);

    drawLeverLabels (canvas, rl::delayModMode, "VIB", "CHO");
    // The modulation lever is drawn down, at CHO, and the stereo lever up, at STEREO.
    drawLever (g, rl::delayModMode, false);
    drawLeverLabels (canvas, rl::delayStereoMode, "STEREO", "MONO");
    drawLever (g, rl::delayStereoMode, true);

    // The pre/post lamp is drawn unlit, with only the POST caption under it.
    lampBezel (g, prePostLamp(), prePostLens + 3.0f);
    lampLens (g, prePostLamp(), prePostLens, ledColour, false);
    text (g, "POST", { prePostLamp().x - 40, prePostLamp().y + 16, 80, 12 }, canvas.fonts.bold (10.5f), palette::cream, juce::Justification::centred, 0.14f);
}

KnobLook rackKnob (Colour accent)
{
    // The accent appears twice: solid, and again at 60 % alpha.
    return { 27.0f, 20.5f, Colour (0xFF19191B), Colour (0xFF57575C), Colour (0xFF1F1F22), 48, accent, 2.6f, 6.5f, 19.5f, true, accent.withAlpha (0.6f) };
}

/** A picture that covers r of the view: draws in view pixels. */
template <typename Fn>
std::function<void (Canvas&)> inPlace (I r, Fn fn)
{
    return [r, fn] (Canvas& c)
    {
        // Shifting by r's origin lets drawing code written in view pixels land at the picture's
        // origin: for delayOn the lamp at (880, 109) ends up at (32, 13).
        c.g().addTransform (juce::AffineTransform::translation ((float) -r.getX(), (float) -r.getY()));
        fn (c);
    };
}
} // namespace

void addRackPictures (std::vector<Picture>& list)
{
    // The background is rendered at twice the 992 x 576 view in each direction.
    list.push_back ({ "GAL_RACK_BG", 1984, 1152, 992, 576, true, drawBackground });
    const auto& u = units();
    // Each knob picture is 160 px square for an 80 px view, drawn at its centre (40, 40); the
    // accent is captured by value from the shared list.
    list.push_back ({ "GAL_RACK_DLY_KNOB", 160, 160, 80, 80, false, [a = u[0].accent] (Canvas& c)
                      { knob (c.g(), { 40, 40 }, rackKnob (a)); } });
    list.push_back ({ "GAL_RACK_REV_KNOB", 160, 160, 80, 80, false, [a = u[1].accent] (Canvas& c)
                      { knob (c.g(), { 40, 40 }, rackKnob (a)); } });
    list.push_back ({ "GAL_RACK_CHO_KNOB", 160, 160, 80, 80, false, [a = u[2].accent] (Canvas& c)
                      { knob (c.g(), { 40, 40 }, rackKnob (a)); } });

    const auto switchPicture = [&list] (const char* name, I r, std::function<void (Canvas&)> fn)
    {
        // Each picture is rendered at twice r's size, spans r's size in view units and draws
        // through inPlace, so the code uses the same rectangles as the background.
        list.push_back ({ name, r.getWidth() * 2, r.getHeight() * 2, (float) r.getWidth(), (float) r.getHeight(), false, inPlace (r, fn) });
    };
    switchPicture ("GAL_RACK_DLY_SWITCH_ON", rl::delayOn, [] (Canvas& c)
                   { drawButton (c, rl::delayOn, "POWER", true, ledColour); });
    switchPicture ("GAL_RACK_REV_SWITCH_ON", rl::reverbOn, [] (Canvas& c)
                   { drawButton (c, rl::reverbOn, "POWER", true, ledColour); });
    switchPicture ("GAL_RACK_CHO_SWITCH_ON", rl::chorusOn, [] (Canvas& c)
                   { drawButton (c, rl::chorusOn, "POWER", true, ledColour); });
    switchPicture ("GAL_RACK_DLY_LED_SYNC_ON", rl::delaySync, [] (Canvas& c)
                   { drawButton (c, rl::delaySync, "SYNC", true, ledColour); });
    // The bat is drawn down, on the MONO side of the labels, the opposite of the background's
    // STEREO position.
    switchPicture ("GAL_RACK_DLY_SWITCH_MS", rl::delayStereoMode, [] (Canvas& c)
                   { drawLever (c.g(), rl::delayStereoMode, false); });
    // Down is the CHO label and up the VIB label, as in drawLeverLabels' order.
    switchPicture ("GAL_RACK_DLY__CHO", rl::delayModMode, [] (Canvas& c)
                   { drawLever (c.g(), rl::delayModMode, false); });
    switchPicture ("GAL_RACK_DLY__VIB", rl::delayModMode, [] (Canvas& c)
                   { drawLever (c.g(), rl::delayModMode, true); });
    switchPicture ("GAL_RACK_CHO_LED_ON", rl::chorusPrePost, [] (Canvas& c)
                   {
        // This glow is much wider (30) than a button's (13), and there is no face here, just glow
        // and lit lens over the background's bezel.
        glow (c.g(), prePostLamp(), 30.0f, ledColour, 1.0f);
        lampLens (c.g(), prePostLamp(), prePostLens, ledColour, true); });
}
} // namespace artgen
