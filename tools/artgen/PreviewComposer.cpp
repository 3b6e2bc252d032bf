/*
 * Builds preview images of each editor view from the generated pictures, for a visual look rather
 * than a check. writePreviews makes one Composer, whose cache renders each named picture once and
 * reuses it across views and looks. For each view and each of three looks, it draws the header
 * over a 992 × 720 image. It then shifts the origin below the header and draws the view clipped to
 * 992 × 576. Each composite is written whole, as four 2× quarters and as 4× detail crops, and a
 * lone header is zoomed last.
 */
#include "PreviewComposer.h"

#include "Picture.h"
#include "PngFiles.h"
#include "ViewLayout.h"

#include <cstdio>
#include <map>

namespace artgen
{
namespace
{
using juce::Colour;
namespace Colours = juce::Colours;
using juce::Graphics;
using R = juce::Rectangle<int>;
using F = juce::Rectangle<float>;

/** One look at the editor: where every knob stands and which lamps burn. */
struct State
{
    const char* name;
    float knob;     // 0..1 of every knob's travel
    bool lit;       // lamps, switches and power on
    bool alternate; // the other side of every two-way control: foot switches held, modern lever,
                    // VIB, advanced card open, pedals and cab tabs bypassed, phase flipped
};

// Three looks. The first has every knob at its start and everything off, the second every knob
// centred and lit, and the third every knob at its end, lit, with each two-way control switched.
const State states[]{ { "min-off", 0.0f, false, false }, { "mid-on", 0.5f, true, false }, { "max-mixed", 1.0f, true, true } };

class Composer
{
public:
    explicit Composer (const ArtFonts& f)
        : fonts (f)
    {
    }

    // Renders a picture on first request and keeps it. cache[name] inserts an entry, so a name no
    // picture has gives an empty image.
    const juce::Image& picture (const char* name)
    {
        auto& image = cache[name];
        if (! image.isValid())
            if (const auto* p = findPicture (name))
                image = render (*p, fonts);
        return image;
    }

    // The saved state puts the caller's opacity and resampling quality back afterwards.
    static void stretched (Graphics& g, const juce::Image& image, F target)
    {
        Graphics::ScopedSaveState s (g);
        g.setOpacity (1.0f); // images take the alpha of the last colour set
        g.setImageResamplingQuality (Graphics::highResamplingQuality);
        g.drawImage (image, target, juce::RectanglePlacement::stretchToFit);
    }

    /** An image knob: the picture turned about the centre of its bounds. */
    static void imageKnob (Graphics& g, const juce::Image& image, R bounds, float p, float arcDegrees, bool centredSquare)
    {
        Graphics::ScopedSaveState s (g);
        // p maps linearly onto -arc to +arc degrees. p 0 gives -arc, 0.5 leaves the picture
        // unturned, and 1 gives +arc.
        const auto angle = juce::degreesToRadians (-arcDegrees + 2.0f * arcDegrees * p);
        const auto b = bounds.toFloat();
        g.addTransform (juce::AffineTransform::rotation (angle, b.getCentreX(), b.getCentreY()));
        const float side = juce::jmin (b.getWidth(), b.getHeight());
        // With centredSquare, the picture goes into the largest square centred in bounds, so a
        // non-square bounds keeps the knob round. Without it, the picture fills bounds.
        stretched (g, image, centredSquare ? F (side, side).withCentre (b.getCentre()) : b);
    }

    /** The kit's drawn knob of the header and the cab view. */
    void masterKnob (Graphics& g, R bounds, float p)
    {
        // All sizes follow the bounds. For example, 60-unit bounds give an inner size of 56, r0
        // 28, arc radius 26.32, stroke 2.52, gap 5.6 and a cap radius of 19.88.
        const auto inner = bounds.toFloat().reduced (2.0f);
        const auto c = inner.getCentre();
        const float r0 = juce::jmin (inner.getWidth(), inner.getHeight()) * 0.5f;
        // The arc spans -135° to +135° from straight up, so p 0.5 points straight up.
        const float start = -0.75f * juce::MathConstants<float>::pi, end = -start;
        const float angle = start + p * (end - start);
        const float arcRadius = r0 - juce::jmax (1.0f, 0.06f * r0);
        const float stroke = juce::jlimit (2.0f, 6.0f, 0.18f * r0) / 2.0f;
        const float gap = juce::jmax (1.0f, 0.2f * r0);
        const juce::PathStrokeType type (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        juce::Path trackArc, valueArc;
        trackArc.addCentredArc (c.x, c.y, arcRadius, arcRadius, 0, start, end, true);
        valueArc.addCentredArc (c.x, c.y, arcRadius, arcRadius, 0, start, angle, true);
        g.setColour (Colour (0xFF5A5A5A));
        g.strokePath (trackArc, type);
        g.setColour (Colours::white);
        g.strokePath (valueArc, type);
        // The cap sits inside the arc by the stroke plus the gap.
        const float r = r0 - stroke - gap;
        g.setColour (Colour (0xFF383838));
        g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        g.setColour (Colours::black.withAlpha ((juce::uint8) 140));
        g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, juce::jmax (1.0f, 0.06f * r));
        const float s = juce::jlimit (2.5f, 6.5f, 0.2f * r);
        // The dot sits 0.6 of its size plus 4 units inside the cap's edge. sin and -cos turn the
        // angle, measured clockwise from the top, into screen x and y with y pointing down.
        const float d = r - 0.6f * s - 4.0f;
        g.setColour (Colours::white);
        g.fillEllipse (c.x + d * std::sin (angle) - s / 2, c.y - d * std::cos (angle) - s / 2, s, s);
    }

    // A flat rounded box with centred text. An empty label gives a plain box.
    void button (Graphics& g, R bounds, const juce::String& label, Colour textColour, float corner = 12.0f, float textHeight = 18.0f)
    {
        g.setColour (Colour (0xFF383838));
        g.fillRoundedRectangle (bounds.toFloat(), corner);
        g.setColour (textColour);
        g.setFont (fonts.medium (textHeight));
        g.drawText (label, bounds, juce::Justification::centred, true);
    }

    void label (Graphics& g, const juce::String& s, R bounds, float height = 18.0f, Colour c = Colours::white)
    {
        g.setColour (c);
        g.setFont (fonts.medium (height));
        g.drawText (s, bounds, juce::Justification::centred, true);
    }

    void header (Graphics& g, const State& state, int activeTab)
    {
        namespace hl = layout::header;
        // The header's background is stretched over the whole 992 × 720 editor. The view drawn
        // afterwards covers the part below the header.
        const auto& background = picture ("GAL_Z0_BG");
        stretched (g, background, { 0, 0, 992, 720 });

        for (auto meter : { hl::inputMeter, hl::outputMeter })
        {
            g.setColour (Colour (0xFF2D2D2D));
            g.fillRoundedRectangle (meter.toFloat(), 3.0f);
            // Lit looks fill 70% of each meter from the bottom, so a 100-unit meter fills its
            // lower 70 units. Unlit looks leave it empty.
            const int fill = juce::roundToInt ((float) meter.getHeight() * (state.lit ? 0.7f : 0.0f));
            g.setColour (Colours::white);
            g.fillRoundedRectangle (meter.withTop (meter.getBottom() - fill).toFloat(), 3.0f);
        }
        const std::pair<R, const char*> knobs[]{ { hl::inputKnob, "INPUT" }, { hl::gateKnob, "GATE" }, { hl::outputKnob, "OUTPUT" } };
        for (const auto& [knob, caption] : knobs)
        {
            masterKnob (g, knob, state.knob);
            label (g, caption, hl::knobLabel (knob));
        }

        button (g, hl::presetBar, "Factory/Default", Colour (0xFFF2F0E9));
        button (g, hl::tunerButton, {}, Colours::white);
        // Reads S in lit looks and M otherwise.
        button (g, hl::monoStereoButton, state.lit ? "S" : "M", Colours::white, 12.0f, 21.0f);

        const char* icons[][2]{ { "GAL_ICON_PED_ON", "GAL_ICON_PED_OFF" }, { "GAL_ICON_AMP_ON", "GAL_ICON_AMP_OFF" }, { "GAL_ICON_CAB_ON", "GAL_ICON_CAB_OFF" }, { "GAL_ICON_SFX_ON", "GAL_ICON_SFX_OFF" } };
        for (int i = 0; i < 4; ++i)
        {
            // The last look bypasses the pedals and cab tabs.
            const bool bypassed = state.alternate && (i == 0 || i == 2);
            stretched (g, picture (icons[i][bypassed ? 1 : 0]), hl::tabs[i].toFloat());
        }
        g.setColour (Colours::white);
        // The white dot marks the tab that writePreviews passes for the view.
        g.fillEllipse (hl::tabDot (hl::tabs[activeTab]).toFloat());

        stretched (g, picture ("huxDSP_SPLASH"), hl::logo.toFloat());
        stretched (g, picture ("TUNER_ICON"), hl::tunerIcon().toFloat());
    }

    void pedals (Graphics& g, const State& s)
    {
        namespace pl = layout::pedals;
        // Each pedal's knob picture is turned to the look's position. Lamps and pressed switches
        // are overlays, drawn only in the looks that need them, so otherwise the background's
        // unlit, unpressed art shows.
        stretched (g, picture ("GAL_PEDALS_BG"), { 0, 0, 992, 576 });
        const std::pair<R, const char*> knobs[]{ { pl::compKnob, "GAL_PEDALS_CMP_KNOB" }, { pl::compLevelKnob, "GAL_PEDALS_CMP_KNOB" }, { pl::odDriveKnob, "GAL_PEDALS_OD_KNOB" }, { pl::odToneKnob, "GAL_PEDALS_OD_KNOB" }, { pl::odLevelKnob, "GAL_PEDALS_OD_KNOB" }, { pl::odBiteKnob, "GAL_PEDALS_OD_KNOB" }, { pl::boostDriveKnob, "GAL_PEDALS_S_KNOB" }, { pl::boostAmountKnob, "GAL_PEDALS_S_KNOB" }, { pl::boostFreqKnob, "GAL_PEDALS_S_KNOB" } };
        for (const auto& [bounds, name] : knobs)
            imageKnob (g, picture (name), bounds, s.knob, layout::defaultArcDegrees, false);
        if (s.lit)
        {
            stretched (g, picture ("GAL_PEDALS_CMP_LED"), pl::compLed.toFloat());
            stretched (g, picture ("GAL_PEDALS_OD_LED"), pl::odLed.toFloat());
            stretched (g, picture ("GAL_PEDALS_S_LED"), pl::boostLed.toFloat());
        }
        // The lever picture shows modern mode; the last look shows it, the others vintage.
        if (s.alternate)
        {
            stretched (g, picture ("GAL_PEDALS_OD_SWITCH"), pl::vintageSwitch.toFloat());
            stretched (g, picture ("GAL_PEDALS_CMP_TOGGLE"), pl::compSwitch.toFloat());
            stretched (g, picture ("GAL_PEDALS_OD_TOGGLE"), pl::odSwitch.toFloat());
            stretched (g, picture ("GAL_PEDALS_S_TOGGLE"), pl::boostPressed.toFloat());
        }
    }

    void amp (Graphics& g, const State& s, bool is7170)
    {
        namespace al = layout::amp;
        stretched (g, picture (is7170 ? "GAL_AMP_7170_BG" : "GAL_AMP_GLEAN_BG"), { 0, 0, 992, 576 });
        // The 7170 always shows a lamp picture: the power lamp in unlit looks and all lamps in lit
        // ones. The other amp's lamp appears only in lit looks.
        if (is7170)
            stretched (g, picture (s.lit ? "GAL_7170_ALL_ON" : "GAL_7170_POWER_ON"), al::lamp7170.toFloat());
        else if (s.lit)
            stretched (g, picture ("GAL_AMP_GLEAN_LED"), al::gleanLamp.toFloat());

        const auto& knobImage = picture (is7170 ? "GAL_AMP_7170_KNOB" : "GAL_AMP_GLEAN_KNOB");
        for (int i = 0; i < 9; ++i)
        {
            // Nine knobs in a row, with x from the amp's table, one shared top and square bounds.
            const R bounds (is7170 ? al::knob7170X[i] : al::gleanKnobX[i], is7170 ? al::knob7170Top : al::gleanKnobTop, al::knobSize, al::knobSize);
            imageKnob (g, knobImage, bounds, s.knob, layout::defaultArcDegrees, true);
        }

        button (g, al::advancedButton, s.alternate ? "-" : "+", Colours::white.withAlpha (0.9f), 12.0f, 21.0f);
        if (s.alternate)
        {
            const char* toggles[]{ "HPF", "TIGHT", "BRIGHT", "SAG", "EL84", "SAFE" };
            // Toggles start 16 units into a card that begins at x 96. Each is as wide as its text
            // plus 16, with 8 between them. After the loop, x is the last toggle's end plus 8, so
            // the card width x - 8 + 16 - 96 reaches 16 past the last toggle.
            int x = 96 + 16;
            std::vector<std::pair<R, const char*>> placed;
            for (auto* t : toggles)
            {
                const int w = (int) std::ceil (fonts.medium (18.0f).getStringWidthFloat (t)) + 16;
                placed.push_back ({ { x, al::advancedButton.getY() + 8, w, 24 }, t });
                x += w + 8;
            }
            const F card (96, (float) al::advancedButton.getY(), (float) (x - 8 + 16 - 96), 40);
            g.setColour (Colour (0xDE0F0F12));
            g.fillRoundedRectangle (card, 12.0f);
            g.setColour (Colour (0x2EFFFFFF));
            g.drawRoundedRectangle (card.reduced (0.5f), 12.0f, 1.0f);
            for (const auto& [bounds, t] : placed)
                label (g, t, bounds, 18.0f, juce::String (t) == "SAFE" ? Colours::white : Colour (0xFF6C6E6F));
        }
        // The channel button shows the other amp's icon, and the alternate look lightens it.
        stretched (g, picture (is7170 ? "GAL_GLEAN_ICON" : "GAL_7170_ICON"), al::channelButton.toFloat());
        if (s.alternate)
        {
            g.setColour (Colours::white.withAlpha (0.15f));
            g.fillRoundedRectangle (al::channelButton.toFloat(), 12.0f);
        }
    }

    void cab (Graphics& g, const State& s)
    {
        namespace cl = layout::cab;
        stretched (g, picture ("CAB_BG"), { 0, 0, 992, 576 });

        const char* captions[]{ "HPF", "60 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz", "LPF", "UNMUD" };
        for (int i = 0; i < 11; ++i)
        {
            // HPF and LPF get green thumbs, UNMUD pink and the bands white. In an unlit look every
            // bar shows the off thumb.
            const char* thumb = i == 0 || i == 9 ? "CAB_SLIDER_GREEN" : (i == 10 ? "CAB_SLIDER_PINK" : "CAB_SLIDER_WHITE");
            const bool sectionOn = s.lit;
            // Spread the bars a little around the look's position so every height shows.
            const float p = juce::jlimit (0.0f, 1.0f, s.knob + (s.knob == 0.5f ? 0.35f * std::sin ((float) i) : 0.0f));
            // The thumb's centre moves from y 240 at p 0 up to 64 at p 1, inside a 96-unit picture
            // centred on the bar. In the mid look, bar 1 gets p = 0.5 + 0.35·sin 1 ≈ 0.794, which
            // puts its centre near y 100.
            const F rect ((float) cl::barX[i] - 48.0f, 16.0f + 224.0f - 176.0f * p - 48.0f, 96, 96);
            stretched (g, picture (sectionOn ? thumb : "CAB_SLIDER_OFF"), rect);
            const R caption (cl::barX[i] - 56, 16 + 228, 112, 16);
            label (g, captions[i], caption, 18.0f, Colour (0xFFE6E7E8).withAlpha (sectionOn ? 1.0f : 0.3f));
        }
        if (s.lit)
        {
            stretched (g, picture ("CAB_EQLED_ON"), cl::eqToggle.toFloat());
            stretched (g, picture ("CAB_BRUNTLED_ON"), cl::unmudToggle.toFloat());
        }

        button (g, cl::selector1, {}, Colours::white, 12.0f);
        button (g, cl::selector2, {}, Colours::white, 12.0f);
        g.setColour (Colours::white);
        g.setFont (fonts.medium (18.0f));
        g.drawText ("COBALT II", cl::selector1.reduced (10), juce::Justification::centredLeft);
        g.drawText ("OBSIDIAN III", cl::selector2.reduced (10), juce::Justification::centredLeft);
        label (g, "RANDO", cl::randoButton);

        for (auto knob : { cl::volKnob1, cl::delayKnob1, cl::volKnob2, cl::delayKnob2 })
            masterKnob (g, knob, s.knob);
        label (g, "VOL", cl::knobCaption (cl::volKnob1));
        label (g, "DELAY", cl::knobCaption (cl::delayKnob1));
        label (g, "VOL", cl::knobCaption (cl::volKnob2));
        label (g, "DELAY", cl::knobCaption (cl::delayKnob2));
        button (g, cl::onButton1, s.lit ? "ON" : "OFF", s.lit ? Colours::white : Colour (0xFFD90429));
        button (g, cl::onButton2, "ON", Colours::white);
        button (g, cl::phaseButton1, "PH", s.alternate ? Colour (0xFFD90429) : Colours::white);
        button (g, cl::phaseButton2, "PH", Colours::white);

        for (auto slider : { cl::blendSlider, cl::roomSlider })
        {
            const auto b = slider.toFloat();
            const float cy = b.getCentreY();
            // Both thumbs sit at the look's fraction of the slider width. Only the room slider is
            // filled up to its thumb.
            const float x = b.getX() + b.getWidth() * s.knob;
            g.setColour (Colour (0xFF2D2D2D));
            g.fillRoundedRectangle (b.getX(), cy - 2, b.getWidth(), 4, 3.0f);
            if (slider == cl::roomSlider)
            {
                g.setColour (Colours::white);
                g.fillRoundedRectangle (b.getX(), cy - 2, x - b.getX(), 4, 3.0f);
            }
            g.setColour (Colours::white);
            g.fillEllipse (x - 8, cy - 8, 16, 16);
        }
        // The blend text follows the look: the two ends show one cab at full, and anything between
        // shows an even split.
        label (g, s.knob == 0.0f ? "100% CAB 1" : (s.knob == 1.0f ? "100% CAB 2" : "50% / 50%"), cl::blendLabel);
        label (g, "ROOM", cl::roomLabel);
    }

    void rack (Graphics& g, const State& s)
    {
        namespace rl = layout::rack;
        stretched (g, picture ("GAL_RACK_BG"), { 0, 0, 992, 576 });
        const std::pair<R, const char*> knobs[]{ { rl::delayTime, "GAL_RACK_DLY_KNOB" }, { rl::delayFeedback, "GAL_RACK_DLY_KNOB" }, { rl::delayModDepth, "GAL_RACK_DLY_KNOB" }, { rl::delayMix, "GAL_RACK_DLY_KNOB" }, { rl::delayLevel, "GAL_RACK_DLY_KNOB" }, { rl::reverbPredelay, "GAL_RACK_REV_KNOB" }, { rl::reverbDecay, "GAL_RACK_REV_KNOB" }, { rl::reverbShimmer, "GAL_RACK_REV_KNOB" }, { rl::reverbHpf, "GAL_RACK_REV_KNOB" }, { rl::reverbLpf, "GAL_RACK_REV_KNOB" }, { rl::reverbMix, "GAL_RACK_REV_KNOB" }, { rl::chorusRate, "GAL_RACK_CHO_KNOB" }, { rl::chorusDepth, "GAL_RACK_CHO_KNOB" }, { rl::chorusMix, "GAL_RACK_CHO_KNOB" } };
        // The delay time knob turns through its own arc, and every other rack knob uses the
        // default.
        for (const auto& [bounds, name] : knobs)
            imageKnob (g, picture (name), bounds, s.knob, bounds == rl::delayTime ? layout::delayTimeArcDegrees : layout::defaultArcDegrees, false);

        // Unlike stretched, this fills bounds while keeping the picture's aspect and crops it to
        // bounds, so a picture that overhangs cannot spill onto its neighbours.
        const auto filled = [&] (const char* name, R bounds)
        {
            Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (bounds);
            g.setOpacity (1.0f);
            g.setImageResamplingQuality (Graphics::highResamplingQuality);
            g.drawImage (picture (name), bounds.toFloat(), juce::RectanglePlacement::fillDestination);
        };
        if (s.lit)
        {
            for (auto [name, bounds] : { std::pair{ "GAL_RACK_DLY_SWITCH_ON", rl::delayOn }, std::pair{ "GAL_RACK_REV_SWITCH_ON", rl::reverbOn }, std::pair{ "GAL_RACK_CHO_SWITCH_ON", rl::chorusOn }, std::pair{ "GAL_RACK_DLY_LED_SYNC_ON", rl::delaySync }, std::pair{ "GAL_RACK_CHO_LED_ON", rl::chorusPrePost } })
                filled (name, bounds);
        }
        // Stereo in the lit looks; the mono picture covers the switch otherwise.
        if (! s.lit)
            filled ("GAL_RACK_DLY_SWITCH_MS", rl::delayStereoMode);
        // The modulation mode picture is always drawn: VIB in the alternate look, CHO otherwise.
        filled (s.alternate ? "GAL_RACK_DLY__VIB" : "GAL_RACK_DLY__CHO", rl::delayModMode);
    }

private:
    const ArtFonts& fonts;
    std::map<juce::String, juce::Image> cache;
};

// Enlarges one area of the image by factor with low-quality resampling, to show single pixels up
// close. For example, a 496 × 288 quarter at factor 2 becomes 992 × 576.
juce::Image zoom (const juce::Image& source, R area, int factor)
{
    juce::Image out (juce::Image::RGB, area.getWidth() * factor, area.getHeight() * factor, true);
    Graphics g (out);
    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    g.drawImageTransformed (source.getClippedImage (area), juce::AffineTransform::scale ((float) factor));
    return out;
}
} // namespace

int writePreviews (const ArtFonts& fonts, const juce::File& folder)
{
    // Returns 1 only when the folder cannot be made, and then nothing is written.
    if (! folder.createDirectory())
        return 1;

    Composer composer (fonts);
    // tab is the header tab the view marks. Both amp views mark tab 1.
    struct View
    {
        const char* name;
        int tab;
        std::function<void (Graphics&, const State&)> draw;
        std::vector<std::pair<juce::String, R>> details; // view pixels, shown 4 x
    };
    const View views[]{
        { "pedals", 0, [&] (Graphics& g, const State& s)
          { composer.pedals (g, s); },
          { { "lever", { 376, 280, 248, 96 } }, { "vodo", { 56, 220, 224, 300 } } } },
        { "amp-777", 1, [&] (Graphics& g, const State& s)
          { composer.amp (g, s, false); },
          { { "lamp", { 800, 220, 180, 200 } } } },
        { "amp-7170", 1, [&] (Graphics& g, const State& s)
          { composer.amp (g, s, true); },
          { { "lamps", { 700, 290, 248, 140 } } } },
        { "cab", 2, [&] (Graphics& g, const State& s)
          { composer.cab (g, s); },
          { { "legends", { 330, 280, 340, 110 } }, { "faders", { 16, 16, 300, 272 } } } },
        { "rack", 3, [&] (Graphics& g, const State& s)
          { composer.rack (g, s); },
          { { "levers", { 200, 80, 480, 112 } } } },
    };

    for (const auto& view : views)
    {
        for (const auto& state : states)
        {
            // Each look gets a fresh image, so only the composer's picture cache carries over
            // between looks.
            juce::Image editor (juce::Image::RGB, 992, 720, true);
            {
                Graphics g (editor);
                composer.header (g, state, view.tab);
                // The saved state keeps the origin shift and the clip to the view drawing only,
                // after the header is done.
                Graphics::ScopedSaveState save (g);
                g.setOrigin (0, layout::header::height);
                // The clip keeps the view from drawing over the header.
                g.reduceClipRegion (0, 0, 992, 576);
                view.draw (g, state);
            }
            const auto base = juce::String (view.name) + "-" + state.name;
            png::write (editor, folder.getChildFile (base + ".png"));
            // Enlarged quarters for a close look at the drawn size.
            for (int q = 0; q < 4; ++q)
            {
                // Quarters of the view only, not the header. q 0 and 1 sit side by side at the
                // top, and 2 and 3 below them, each 496 × 288.
                const R area ((q % 2) * 496, layout::header::height + (q / 2) * 288, 496, 288);
                png::write (zoom (editor, area, 2), folder.getChildFile (base + "-zoom" + juce::String (q) + ".png"));
            }
            for (const auto& detail : view.details)
                png::write (zoom (editor, detail.second.translated (0, layout::header::height), 4), folder.getChildFile (base + "-" + detail.first + ".png"));
        }
    }

    // A lone header in the mid look with tab 1 marked, zoomed as two 496 × 144 halves.
    juce::Image header (juce::Image::RGB, 992, layout::header::height, true);
    {
        Graphics g (header);
        composer.header (g, states[1], 1);
    }
    png::write (zoom (header, { 0, 0, 496, 144 }, 2), folder.getChildFile ("header-zoom0.png"));
    png::write (zoom (header, { 496, 0, 496, 144 }, 2), folder.getChildFile ("header-zoom1.png"));

    std::printf ("previews written to %s\n", folder.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace artgen
