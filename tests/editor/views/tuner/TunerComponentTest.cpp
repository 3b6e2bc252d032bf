/*
 * Drives TunerComponent with synthetic readings on a clock the tests set, then checks the
 * TunerDisplay it exposes, the pixels it renders and the areas it repaints. The TunerPanel fixture
 * builds the panel from a reading callback returning what play or silence last chose, stamped with
 * now, an empty second argument, and a clock returning now. tickAt sets the clock and calls tick,
 * where the panel takes its reading. The tests cover the needle's limit, hold and fades after
 * loss, freshness, label texts and colours, glides, resizing, meter colours, repaint areas, the
 * mode switch, and ReferenceControl's drag, wheel and double-click.
 */
#include "editor/views/tuner/TunerComponent.h"
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "support/RepaintRecorder.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// runFor steps the clock by this much until it reaches its end, so a run may overshoot by up to
// one tick.
constexpr double tickSeconds = 0.016;

/** A panel on a clock the test sets, fed by a provider that plays what the test says: a note at
    some cents stamped with the current time, or a reading without a pitch. */
class TunerPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.setSize (608, 400);
    }

    void setFastMode (bool fast)
    {
        // The getter always reports the given mode, and the empty second argument leaves the panel
        // no setter.
        panel.setFastModeHandlers ([fast] { return fast; }, {});
    }

    void play (float cents, float frequency = 440.0f, int midiNote = 69)
    {
        // Starts from a default reading so no field of an earlier one carries over; takeReading
        // fills in the time.
        next = {};
        next.valid = true;
        next.cents = cents;
        next.frequency = frequency;
        next.midiNote = midiNote;
    }

    void silence() { next = {}; }

    void tickAt (double t)
    {
        now = t;
        panel.tick();
    }

    void runFor (double seconds)
    {
        // The end is fixed before the loop, so the loop ends whatever tick does.
        for (const auto end = now + seconds; now < end;)
            tickAt (now + tickSeconds);
    }

    const TunerDisplay& display() const { return panel.getDisplay(); }

    /** The bounds of the panel's label whose text ends with suffix. */
    juce::Rectangle<int> labelEndingWith (const juce::String& suffix)
    {
        for (auto* child : panel.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().endsWith (suffix))
                return label->getBounds();
        return {};
    }

    /** The reading a panel of this fixture takes at a tick. */
    TunerComponent::Reading takeReading() const
    {
        // With stampReadings off, the reading keeps whatever time the test put in next, so it can
        // age.
        auto reading = next;
        if (stampReadings)
            reading.time = now;
        return reading;
    }

    double now = 1000.0;
    TunerComponent::Reading next;
    bool stampReadings = true;
    // Declared after now, next and stampReadings, so they are initialised before the panel's
    // constructor could call back into them.
    TunerComponent panel { [this] { return takeReading(); }, {}, [this] { return now; } };
};

TEST_F (TunerPanel, NeedleApproachesButNeverReachesTheMeterEnd)
{
    // Beyond 45 cents the needle heads for 45 + 5 x over / (over + 5): 48.75 at 60 cents.
    const std::pair<float, float> cases[] = { { 60.0f, 48.75f }, { -60.0f, -48.75f }, { 500.0f, 49.9457f }, { 30.0f, 30.0f } };

    for (const auto& [cents, limit] : cases)
    {
        play (cents);
        auto closest = 0.0f;
        for (int tick = 0; tick < 200; ++tick)
        {
            tickAt (now + tickSeconds);
            closest = display().getNeedle();
            // Stops as soon as the needle passes its expected limit on the same side, so an
            // overshoot remains the value checked instead of being pulled back by later ticks.
            if (std::abs (closest) > std::abs (limit) + 0.0001f && std::signbit (closest) == std::signbit (limit))
                break;
        }
        EXPECT_NEAR (closest, limit, 0.001f) << cents;
        EXPECT_LE (std::abs (display().getDisplayCents()), 50.0f);
        // Returns the needle to the centre between cases, so each starts from rest.
        play (0.0f);
        runFor (2.0);
    }
}

TEST_F (TunerPanel, ShowsTheNoteHoldsItThenFadesToADashOnceTheSignalIsLost)
{
    const struct
    {
        bool fast;
        // Fast mode holds the last note longer, 0.32 s against 0.25 s, but fades the note quicker,
        // 0.10 s against 0.13 s.
        double hold, noteFade;
    } modes[] = { { true, 0.32, 0.10 }, { false, 0.25, 0.13 } };

    for (const auto& mode : modes)
    {
        SCOPED_TRACE (mode.fast ? "fast" : "normal");
        setFastMode (mode.fast);

        play (20.0f, 446.0f, 70);
        runFor (1.0);
        EXPECT_FALSE (display().isLost());
        EXPECT_EQ (display().getNoteText(), "Bb");
        EXPECT_FLOAT_EQ (display().getNoteAlpha(), 1.0f);
        EXPECT_EQ (display().getFrequencyText(), "446 Hz");
        EXPECT_EQ (display().getCentsText(), "+20 Cents");

        // The engine publishes readings without a pitch (0 cents) once the string stops.
        const auto lastFresh = now;
        silence();
        // Two milliseconds either side of the hold time, measured from the last stamped reading.
        tickAt (lastFresh + mode.hold - 0.002);
        EXPECT_FALSE (display().isLost()) << "inside the hold time";
        EXPECT_NEAR (display().getNeedle(), 20.0f, 0.5f) << "the needle keeps to the last note";
        EXPECT_EQ (display().getNoteText(), "Bb");
        EXPECT_EQ (display().getCentsText(), "+20 Cents");

        tickAt (lastFresh + mode.hold + 0.002);
        EXPECT_TRUE (display().isLost());
        EXPECT_EQ (display().getFrequencyText(), "");
        EXPECT_EQ (display().getCentsText(), "");

        // The note fades out, then "-" fades in at alpha 0.4.
        tickAt (now + mode.noteFade * 0.5);
        EXPECT_EQ (display().getNoteText(), "Bb");
        EXPECT_LT (display().getNoteAlpha(), 1.0f);
        // Two more fade lengths after the half-way point give the note time to fade out and the
        // dash time to reach 0.4.
        tickAt (now + mode.noteFade);
        tickAt (now + mode.noteFade);
        EXPECT_EQ (display().getNoteText(), "-");
        EXPECT_FLOAT_EQ (display().getNoteAlpha(), 0.4f);

        // Lost, the needle decays towards the centre and the light fades out.
        const auto needleAtLoss = display().getNeedle();
        runFor (1.0);
        // One second of decay must bring the needle within a tenth of where it stood at the loss.
        EXPECT_LT (std::abs (display().getNeedle()), std::abs (needleAtLoss) * 0.1f);
        EXPECT_FLOAT_EQ (display().getBrightness(), 0.0f);
        EXPECT_FLOAT_EQ (display().getActiveLevel(), 0.0f);
    }
}

TEST_F (TunerPanel, AReadingOlderThanItsFreshnessCountsAsNone)
{
    play (5.0f);
    runFor (0.5);
    ASSERT_TRUE (display().isFresh());

    // The same valid reading, no longer renewed.
    stampReadings = false;
    next.time = now;
    // Just inside and just outside 0.35 s from the stamp. A valid but stale reading then leads to
    // lost, as silence does.
    tickAt (now + 0.349);
    EXPECT_TRUE (display().isFresh());
    tickAt (next.time + 0.351);
    EXPECT_FALSE (display().isFresh());
    runFor (0.5);
    EXPECT_TRUE (display().isLost());
}

TEST_F (TunerPanel, LabelsRoundTheFrequencyAndSignTheCents)
{
    const struct
    {
        float cents, frequency;
        const char* centsText;
        const char* frequencyText;
    } cases[] = {
        { -0.4f, 440.4f, "+0 Cents", "440 Hz" },
        { 0.0f, 82.5f, "+0 Cents", "83 Hz" },
        { -12.0f, 0.0f, "-12 Cents", "" },
        { 7.0f, 1046.2f, "+7 Cents", "1046 Hz" },
    };

    for (const auto& c : cases)
    {
        play (c.cents, c.frequency);
        runFor (3.0);
        EXPECT_EQ (display().getCentsText(), c.centsText) << c.cents;
        EXPECT_EQ (display().getFrequencyText(), c.frequencyText) << c.frequency;
    }
}

// A string glides through several notes: at every tick the note, frequency and cents texts the
// panel's labels show belong to one reading the tuner made (a note whose frequency is that many
// cents off it), also while the note fades from one to the next.
struct Glide
{
    const char* name;
    float fromHz, toHz;
    bool fastMode;
};

class TunerPanelGlide : public TunerPanel,
                        public ::testing::WithParamInterface<Glide>
{
};

TEST_P (TunerPanelGlide, LabelsShowOneReadingAtEveryTick)
{
    setFastMode (GetParam().fastMode);

    std::set<juce::String> madeReadings;
    const auto shown = [this] (const juce::String& suffix) {
        for (auto* child : panel.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().endsWith (suffix))
                return label->getText();
        return juce::String();
    };

    constexpr int ticks = 250;
    int ticksWithTexts = 0;
    for (int tick = 0; tick <= ticks; ++tick)
    {
        // The frequency moves geometrically from fromHz to toHz over 250 ticks, so the pitch
        // advances by equal cents each tick; 120 to 150 Hz spans about 386 cents.
        const auto hz = GetParam().fromHz * std::pow (GetParam().toHz / GetParam().fromHz, (float) tick / ticks);
        // At 120 Hz exactNote is about 46.51, so note is 47 and cents about -49.
        const auto exactNote = 69.0f + 12.0f * std::log2 (hz / 440.0f);
        const auto note = juce::roundToInt (exactNote);
        const auto cents = 100.0f * (exactNote - (float) note);
        play (cents, hz, note);
        // Records each reading in the labels' format, note, rounded Hz and signed rounded cents,
        // so a shown trio must match one of them exactly.
        madeReadings.insert (tunerPitchClass (note) + ", " + juce::String (juce::roundToInt (hz)) + " Hz, " + (juce::roundToInt (cents) >= 0 ? "+" : "") + juce::String (juce::roundToInt (cents)) + " Cents");
        tickAt (now + tickSeconds);

        // Each label's own text must equal the display's. Whenever a frequency is shown, the trio
        // must be one the tuner made, even mid-fade between notes.
        const auto frequencyText = shown (" Hz"), centsText = shown (" Cents");
        EXPECT_EQ (frequencyText, display().getFrequencyText()) << tick;
        EXPECT_EQ (centsText, display().getCentsText()) << tick;
        if (frequencyText.isNotEmpty())
        {
            ++ticksWithTexts;
            EXPECT_EQ (madeReadings.count (display().getNoteText() + ", " + frequencyText + ", " + centsText), 1u)
                << "tick " << tick << ": " << display().getNoteText() << ", " << frequencyText << ", " << centsText;
        }
    }

    // More than 187 of the 250 ticks must show texts, so a panel that blanked them during fades
    // would fail.
    EXPECT_GT (ticksWithTexts, ticks * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P (Glides,
                          TunerPanelGlide,
                          ::testing::Values (Glide { "UpThroughFourNotes", 120.0f, 150.0f, true },
                                             Glide { "DownThroughFourNotes", 150.0f, 120.0f, true },
                                             Glide { "UpInSlowMode", 120.0f, 150.0f, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (TunerPanel, EnteringTheOneCentWindowFlashesTheLabelsGreenFor150Ms)
{
    const juce::Colour green (0xff00e676), plain (0xff669bbc);

    play (30.0f);
    runFor (1.0);
    EXPECT_EQ (display().getLabelColour(), plain);

    play (0.0f);
    // The flash is timed from the first tick on which the display counts as in tune.
    while (! display().isInTune())
        tickAt (now + tickSeconds);
    const auto entered = now;
    EXPECT_EQ (display().getLabelColour(), green);

    // 149 and 151 ms after entering bracket the 150 ms flash, and the display stays in tune after
    // it ends.
    tickAt (entered + 0.149);
    EXPECT_EQ (display().getLabelColour(), green);
    tickAt (entered + 0.151);
    EXPECT_EQ (display().getLabelColour(), plain);
    EXPECT_TRUE (display().isInTune());
}

// The note and the figures are drawn in the colours the display gives them at each tick: the
// note in full while it is shown and faded to 0.4 as the idle dash, the figures plain or in
// the green of the in-tune flash.
TEST_F (TunerPanel, LabelsDrawTheirTextsInTheDisplaysColours)
{
    const juce::Colour green (0xff00e676), plain (0xff669bbc), noteColour (0xffe6e7e8);
    // Counts pixels within two levels per channel of colour inside the label whose text ends with
    // labelText.
    const auto pixelsOf = [this] (const juce::String& labelText, juce::Colour colour) {
        return countPixels (renderComponent (panel), labelEndingWith (labelText), [colour] (juce::Colour c) {
            return std::abs (c.getRed() - colour.getRed()) <= 2 && std::abs (c.getGreen() - colour.getGreen()) <= 2 && std::abs (c.getBlue() - colour.getBlue()) <= 2;
        });
    };

    play (30.0f);
    runFor (1.0);
    EXPECT_GT (pixelsOf ("A", noteColour), 200);
    EXPECT_GT (pixelsOf ("Hz", plain), 5);
    EXPECT_GT (pixelsOf ("Cents", plain), 5);
    EXPECT_EQ (pixelsOf ("Cents", green), 0);

    play (0.0f);
    while (! display().isInTune())
        tickAt (now + tickSeconds);
    EXPECT_GT (pixelsOf ("Hz", green), 5);
    EXPECT_GT (pixelsOf ("Cents", green), 5);
    EXPECT_EQ (pixelsOf ("Cents", plain), 0);
    runFor (0.2);
    EXPECT_GT (pixelsOf ("Cents", plain), 5) << "after the flash";

    silence();
    runFor (1.0);
    ASSERT_EQ (display().getNoteText(), "-");
    const auto dash = labelEndingWith ("-");
    // The panel's colour just left of the dash. The dash must be the note colour blended 40% over
    // it, matching alpha 0.4.
    const auto body = renderComponent (panel).getPixelAt (dash.getX() - 2, dash.getCentreY());
    EXPECT_EQ (pixelsOf ("-", noteColour), 0);
    EXPECT_GT (pixelsOf ("-", body.interpolatedWith (noteColour, 0.4f)), 20);
}

// A label's text is laid out on its line once per text: a panel resized while it plays paints
// its texts where a panel made at the new size and given the same readings paints them.
TEST_F (TunerPanel, AResizedPanelPaintsItsTextsAsAPanelMadeAtItsSize)
{
    // A second panel on the same reading source and clock, made at 640 x 420, is the reference.
    TunerComponent madeAtSize { [this] { return takeReading(); }, {}, [this] { return now; } };
    madeAtSize.setSize (640, 420);

    const struct
    {
        const char* name;
        std::function<void (int)> input; // given the tick's number within the phase
        double seconds;
    } phases[] = {
        { "attack in tune", [this] (int) { play (0.0f, 440.0f, 69); }, 0.5 },
        { "a new note while the old fades", [this] (int) { play (-10.3f, 110.2f, 45); }, 0.06 },
        { "a high note", [this] (int) { play (23.4f, 1046.5f, 84); }, 0.4 },
        { "gliding", [this] (int n) { play (-40.0f + 1.7f * (float) n, 82.0f + 0.9f * (float) n, 40); }, 0.6 },
        { "lost", [this] (int) { silence(); }, 1.0 },
    };
    // Advances the clock by hand and ticks both panels at each step, so they see identical
    // readings and times; input gets its tick count within the phase.
    const auto playPhases = [&] (const std::function<void (const char*)>& atEachEnd) {
        for (const auto& phase : phases)
        {
            int n = 0;
            for (const auto end = now + phase.seconds; now < end;)
            {
                phase.input (n++);
                now += tickSeconds;
                panel.tick();
                madeAtSize.tick();
            }
            atEachEnd (phase.name);
        }
    };

    // The first run only lets the panel lay out its texts at the old size. After the resize the
    // phases replay, and the two panels must render identically at each phase's end.
    playPhases ([] (const char*) {});
    panel.setSize (madeAtSize.getWidth(), madeAtSize.getHeight());
    playPhases ([&] (const char* name) {
        EXPECT_TRUE (imagesMatch (renderComponent (panel), renderComponent (madeAtSize))) << name;
    });
}

TEST_F (TunerPanel, MeterShowsARedCentreWhileIdleAndGreenCentreBarsInTune)
{
    // 608 x 400: meter bars from x 48, 10.24 px apart, between y 234 and 338; bar 25 is centred
    // at x 304.5, bar 20 at 252.5.
    const juce::Colour red (0xffff4040), green (0xff00e676);
    // Strong green with little red: the red centre and the blue light both fail it.
    const auto isGreen = [] (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 60; };

    // A single tick with no note played leaves the panel idle.
    tickAt (now + tickSeconds);
    auto image = renderComponent (panel);
    EXPECT_TRUE (pixelNear (image, 304, 286, red, 2));
    EXPECT_FALSE (isGreen (image.getPixelAt (304, 286)));

    play (0.0f);
    runFor (1.0);
    image = renderComponent (panel);
    EXPECT_TRUE (pixelNear (image, 304, 286, green, 2));
    EXPECT_FALSE (isGreen (image.getPixelAt (252, 286))) << "bar 20 stays dark";

    play (-10.0f);
    runFor (2.0);
    image = renderComponent (panel);
    EXPECT_FALSE (isGreen (image.getPixelAt (304, 286)));
    const auto light = image.getPixelAt (252, 286);
    // Bar 20 lies five bars left of the centre bar, and the light there has strong blue.
    EXPECT_GT (light.getBlue(), 200) << "the light sits on bar 20 at -10 cents";
}

// A tick repaints only what it changed: a settled display (idle, or a steady note) repaints
// nothing, and a moving note only the meter and the labels whose text changes, never the panel
// around them.
TEST_F (TunerPanel, RepaintsOnlyWhatATickChanged)
{
    panel.setVisible (true);
    auto& recorder = RepaintRecorder::attachTo (panel);

    const struct
    {
        const char* name;
        std::function<void()> input;
    } settled[] = {
        { "idle", [this] { silence(); } },
        { "a steady note", [this] { play (10.0f); } },
    };
    for (const auto& c : settled)
    {
        c.input();
        // Three seconds to settle, then one more second of ticks must request no repaint at all.
        runFor (3.0);
        recorder.clear();
        runFor (1.0);
        EXPECT_EQ (recorder.totalArea(), 0) << c.name;
    }

    recorder.clear();
    for (int tick = 0; tick < 60; ++tick)
    {
        // Cents and frequency both change every tick, so the meter and both figure labels repaint.
        play (-20.0f + 0.5f * (float) tick, 430.0f + 0.2f * (float) tick);
        tickAt (now + tickSeconds);
    }
    const juce::Rectangle<int> meter { 28, 228, 552, 116 }; // the bars lie between y 234 and 338
    EXPECT_GT (recorder.totalArea(), 0);
    EXPECT_TRUE (recorder.allWithin ({ meter, labelEndingWith ("Hz"), labelEndingWith ("Cents") }));
}

TEST_F (TunerPanel, ClickingTheTitleSwitchesTheModeAndItsColour)
{
    bool engineFast = true;
    // The setter records what the panel asks of the engine, and the getter reports it back.
    panel.setFastModeHandlers ([&] { return engineFast; }, [&] (bool on) { engineFast = on; });

    const auto titleColour = [this] {
        const auto image = renderComponent (panel);
        // Over 50 pixels of that exact colour in the title area mean the title is drawn in it,
        // which happens here only once fast mode is off.
        return countPixels (image, { 18, 40, 192, 40 }, [] (juce::Colour c) { return c == juce::Colour (0xff669cbd); }) > 50;
    };
    EXPECT_FALSE (titleColour());

    // A mouseUp at (100, 60) lands in the title and turns fast mode off.
    panel.mouseUp (makeMouseEvent (panel, { 100.0f, 60.0f }));
    EXPECT_FALSE (engineFast);
    EXPECT_FALSE (panel.isFastMode());
    EXPECT_TRUE (titleColour());

    panel.mouseUp (makeMouseEvent (panel, { 300.0f, 200.0f }));
    EXPECT_FALSE (engineFast) << "a click outside the title";

    // The engine's mode wins at the next tick.
    engineFast = true;
    // The panel reads the engine's mode on each tick, and that mode overrides the panel's own.
    tickAt (now + tickSeconds);
    EXPECT_TRUE (panel.isFastMode());
    EXPECT_FALSE (titleColour());
}

TEST (TunerReferenceControl, DragsInHertzRoundingHalvesAwayFromZeroWithinItsRange)
{
    // Each hertz takes eight pixels of drag upward. -4 px gives +0.5, rounded away from zero to
    // 441; +4 px gives 439; -3 px gives +0.375, which rounds to 440. Results are clamped to
    // 390..470, so a start at 500 with no drag stores 470.
    const struct
    {
        float start;
        int dragPixels;
        float expected;
    } cases[] = {
        { 440.0f, -80, 450.0f }, { 440.0f, -4, 441.0f }, { 440.0f, 4, 439.0f }, { 440.0f, -3, 440.0f },
        { 440.0f, -1000, 470.0f }, { 440.0f, 1000, 390.0f }, { 465.0f, -80, 470.0f }, { 500.0f, 0, 470.0f },
    };

    for (const auto& c : cases)
    {
        float engine = c.start;
        std::vector<float> stored;
        TunerComponent::ReferenceControl control;
        control.setSize (96, 40);
        control.getter = [&] { return engine; };
        control.setter = [&] (float hz) {
            stored.push_back (hz);
            engine = hz;
        };

        control.mouseDown (makeMouseEvent (control, { 48.0f, 20.0f }));
        control.mouseDrag (makeMouseEvent (control, { 48.0f, 20.0f + (float) c.dragPixels }));
        control.mouseUp (makeMouseEvent (control, { 48.0f, 20.0f + (float) c.dragPixels }));
        EXPECT_EQ (engine, c.expected) << c.start << " Hz dragged " << c.dragPixels << " px";
        // Exactly two values reach the setter over the down, drag and up, whatever the drag's
        // length.
        EXPECT_EQ (stored.size(), 2u);
    }
}

TEST (TunerReferenceControl, WheelStepsOneHertzAndDoubleClickReturnsTo440)
{
    float engine = 445.0f;
    TunerComponent::ReferenceControl control;
    control.getter = [&] { return engine; };
    control.setter = [&] (float hz) { engine = hz; };
    const auto event = makeMouseEvent (control, {});

    juce::MouseWheelDetails wheel {};
    // Each wheel event moves one hertz in the sign of deltaY, whatever its size, and a zero delta
    // changes nothing.
    for (const auto& [delta, expected] : { std::pair { 0.2f, 446.0f }, std::pair { -0.7f, 445.0f }, std::pair { 0.0f, 445.0f } })
    {
        wheel.deltaY = delta;
        control.mouseWheelMove (event, wheel);
        EXPECT_EQ (engine, expected) << delta;
    }

    engine = 470.0f;
    wheel.deltaY = 1.0f;
    control.mouseWheelMove (event, wheel);
    // At the top of the range, a step up is clamped.
    EXPECT_EQ (engine, 470.0f);

    control.mouseDoubleClick (event);
    EXPECT_EQ (engine, 440.0f);

    TunerComponent::ReferenceControl unwired;
    unwired.mouseWheelMove (event, wheel);
    // With neither getter nor setter the control keeps its own value, starting from 440, so one
    // step up reads 441.
    EXPECT_EQ (unwired.getValue(), 441.0f) << "without a getter it starts from 440";
}
} // namespace
