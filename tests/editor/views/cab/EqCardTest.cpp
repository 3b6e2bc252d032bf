/*
 * Tests the cab EQ card: where its bar thumbs are drawn, how captions and thumbs fade when the EQ
 * section is switched off or on, how touching an off section switches it on, and that each bar's
 * change marks the EQ for recomputation. The fixture owns a processor and a 960×272 card. Tests
 * drive time by calling card.animate with explicit millisecond stamps instead of a timer, so the
 * fades are deterministic. Parameterised suites take the case tables below, and the helpers read
 * thumb positions and cap colours back from rendered pixels. The UNMUD bar belongs to its own
 * section and stays lit throughout.
 */
#include "editor/views/cab/EqCard.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "support/ImageRendering.h"
#include "support/ParameterActivityRecorder.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace ids = ParameterIds;

// Index of the 1 kHz bell bar among the card's bars.
constexpr int bar1k = 5;
constexpr int unmudBar = CabView::EqCard::unmudBar;
// Expected x centre of each bar, in bar order. The thumb checks read a column 6 pixels to the
// right of these.
constexpr int barCentreX[]{ 96, 176, 256, 328, 400, 480, 560, 632, 704, 784, 864 };
constexpr int left = juce::ModifierKeys::leftButtonModifier;
constexpr float alphaStep = 1.0f / 255.0f; // a component keeps its alpha in 8 bits

class EqCardTest : public ::testing::Test
{
protected:
    // All the pixel positions in these tests assume this size.
    EqCardTest() { card.setSize (960, 272); }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.valueTreeState.getParameter (id); }

    // Writes 1 or 0 straight to the parameter's normalised value.
    void setSwitch (const char* id, bool on) { parameter (id).setValueNotifyingHost (on ? 1.0f : 0.0f); }

    /** The card's own painting, without the captions. */
    juce::Image renderThumbs()
    {
        return renderPainting (card.getWidth(), card.getHeight(), [this] (juce::Graphics& g) { card.paint (g); });
    }

    /** 16 ms ticks after fromMs for 304 ms, twice a full fade; returns the last tick's time. */
    juce::uint32 tickThroughTheFade (juce::uint32 fromMs)
    {
        auto now = fromMs;
        for (int i = 0; i < 19; ++i)
            card.animate (now += 16);
        return now;
    }

    TemporaryHome home;
    GaldrenAudioProcessor processor;
    CabView::EqCard card{ processor };
};

/** The vertical middle of the thumb's lit cap in a column beside the bar's centre (the cap's
    grip ridges and centre line are symmetric about it). */
float capCentreY (const juce::Image& image, int x)
{
    // Scans the whole column from top to bottom. top and bottom keep the first and last rows
    // brighter than 0.3, and the result is their midpoint. If no pixel is bright, both stay -1 and
    // the result is -1.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getBrightness() > 0.3f)
        {
            if (top < 0)
                top = y;
            bottom = y;
        }
    return 0.5f * (float) (top + bottom);
}

/** The mean colour of a small patch of the cap body just above the bar's thumb centre. */
juce::Colour capBodyColour (const juce::Image& image, int bar, float centreY)
{
    // Samples 6 pixels right of the bar centre, the column capCentreY reads, and 4 pixels above
    // the thumb centre.
    return image.getPixelAt (barCentreX[bar] + 6, juce::roundToInt (centreY) - 4);
}

//==============================================================================
struct ThumbCase
{
    const char* name;
    int bar;
    const char* id;
    float plainValue;
};

class EqCardThumb : public EqCardTest,
                    public ::testing::WithParamInterface<ThumbCase>
{
};

TEST_P (EqCardThumb, CentreRunsFrom224AtTheMinimumTo48AtTheMaximumThroughTheSkew)
{
    const auto& c = GetParam();
    auto& p = parameter (c.id);
    // The thumb follows the normalised value, so the plain value is first converted through the
    // skewed range.
    const auto normalised = p.convertTo0to1 (c.plainValue);
    p.setValueNotifyingHost (normalised);

    // The thumb travels 176 pixels: normalised 0 puts its centre at y 224 and 1 puts it at 48. For
    // example, 0.5 gives 224 − 88 = 136. The tolerance is one pixel.
    EXPECT_NEAR (capCentreY (renderThumbs(), barCentreX[c.bar] + 6), 224.0f - 176.0f * normalised, 1.0f);
}

// The filters' ranges are skewed: 80 Hz sits at 0.58 of the HPF's travel, not at 0.16.
INSTANTIATE_TEST_SUITE_P (Bars,
                          EqCardThumb,
                          ::testing::Values (ThumbCase{ "HpfMinimum", 0, ids::cabEqHPF, 20.0f },
                                             ThumbCase{ "HpfMaximum", 0, ids::cabEqHPF, 400.0f },
                                             ThumbCase{ "HpfAt80Hz", 0, ids::cabEqHPF, 80.0f },
                                             ThumbCase{ "LpfAt9kHz", 9, ids::cabEqLPF, 9000.0f },
                                             ThumbCase{ "Bell1kMinimum", bar1k, ids::eq1k, -12.0f },
                                             ThumbCase{ "Bell1kMaximum", bar1k, ids::eq1k, 12.0f },
                                             ThumbCase{ "UnmudAtMinus6", unmudBar, ids::unmudThresh, -6.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EqCardTest, BarsShowNothingButTheirThumbs)
{
    // Renders the whole component, then checks that each bar is dark above and below its thumb.
    const auto image = renderComponent (card);
    for (int bar : { 0, bar1k, unmudBar })
    {
        // The same position formula as the thumb tests, taken from the slider's own proportion.
        const auto thumbY = juce::roundToInt (224.0f - 176.0f * card.getBar (bar).valueToProportionOfLength (card.getBar (bar).getValue()));
        const auto column = card.getBar (bar).getBounds();
        // Two areas of the bar's column: from the top down to 48 pixels above the thumb centre,
        // and from 48 pixels below it down to y 228. No pixel there may be brighter than 0.05, so
        // the bar shows no track.
        for (auto area : { column.withBottom (thumbY - 48), column.withTop (thumbY + 48).withBottom (228) })
            EXPECT_EQ (countPixels (image, area, [] (juce::Colour c) { return c.getBrightness() > 0.05f; }), 0) << "bar " << bar;
    }
}

//==============================================================================
struct FadeCase
{
    const char* name;
    juce::uint32 firstTickMs;
    std::vector<int> laterTicksMs; // after the switch, as steps from the previous tick
    float expectedFade;
};

class EqCardFade : public EqCardTest,
                   public ::testing::WithParamInterface<FadeCase>
{
};

TEST_P (EqCardFade, MovesByTheTickCappedAt100MsOver150Ms)
{
    const auto& c = GetParam();
    card.animate (c.firstTickMs); // only starts the clock
    // Switching off starts a fade from 1 down to 0.
    card.setEqEnabled (false);

    auto now = c.firstTickMs;
    for (auto step : c.laterTicksMs)
        card.animate (now += (juce::uint32) step);

    // A caption's alpha is 0.3 plus 0.7 of the fade, so fully on is 1 and fully off is 0.3. For
    // example, one 16 ms tick gives a fade of 1 − 16/150 ≈ 0.893 and an alpha of about 0.925.
    EXPECT_NEAR (card.getCaption (bar1k).getAlpha(), 0.3f + 0.7f * c.expectedFade, alphaStep);
    EXPECT_EQ (card.getCaption (unmudBar).getAlpha(), 1.0f) << "the UNMUD section stays on";
}

// A step longer than 100 ms counts as 100, so 400 ms moves the fade by 100/150. A zero step moves
// nothing. Ten 16 ms ticks, 160 ms in all, pass the 150 ms fade. A start 8 ms before the 32-bit
// millisecond counter wraps still measures a 16 ms step, because the unsigned subtraction wraps
// too.
INSTANTIATE_TEST_SUITE_P (Ticks,
                          EqCardFade,
                          ::testing::Values (FadeCase{ "OneTickOf16Ms", 100000, { 16 }, 1.0f - 16.0f / 150.0f },
                                             FadeCase{ "LateTickOf400MsCountsAs100", 100000, { 400 }, 1.0f - 100.0f / 150.0f },
                                             FadeCase{ "NoTimeNoMove", 100000, { 0 }, 1.0f },
                                             FadeCase{ "TenTicksFinishTheFade", 100000, { 16, 16, 16, 16, 16, 16, 16, 16, 16, 16 }, 0.0f },
                                             FadeCase{ "AcrossTheCounterWrap", 0xFFFFFFF8u, { 16 }, 1.0f - 16.0f / 150.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct SwitchOffCase
{
    const char* name;
    bool hideFlag;
    bool clockRunning;
    bool visibleAtOnce;
    float alphaAtOnce;
};

class EqCardSwitchOff : public EqCardTest,
                        public ::testing::WithParamInterface<SwitchOffCase>
{
};

TEST_P (EqCardSwitchOff, CaptionsDimToThirtyPercentAndHideOnlyWithTheFlag)
{
    const auto& c = GetParam();
    // hideCabEqText decides whether switched-off captions end up hidden or only dimmed.
    processor.hideCabEqText = c.hideFlag;
    juce::uint32 now = 100000;
    // Without an earlier animate call the card has no clock yet, and switching off applies the end
    // look at once.
    if (c.clockRunning)
        card.animate (now);

    card.setEqEnabled (false);
    for (int bar = 0; bar < unmudBar; ++bar)
    {
        // Right after switching off: before the clock runs, captions are already at 0.3 and hidden
        // if the flag is set. With the clock running they stay visible at full alpha until ticks
        // move the fade.
        EXPECT_EQ (card.getCaption (bar).isVisible(), c.visibleAtOnce) << "bar " << bar;
        EXPECT_NEAR (card.getCaption (bar).getAlpha(), c.alphaAtOnce, alphaStep) << "bar " << bar;
    }

    tickThroughTheFade (now);
    for (int bar = 0; bar < unmudBar; ++bar)
    {
        // After the fade, every section caption before UNMUD sits at 0.3 and is visible unless the
        // flag hides it.
        EXPECT_EQ (card.getCaption (bar).isVisible(), ! c.hideFlag) << "bar " << bar;
        EXPECT_NEAR (card.getCaption (bar).getAlpha(), 0.3f, alphaStep) << "bar " << bar;
    }
    EXPECT_TRUE (card.getCaption (unmudBar).isVisible());
    EXPECT_EQ (card.getCaption (unmudBar).getAlpha(), 1.0f);

    // Switched on again: the captions show at once at 30 % and come back over the fade.
    card.setEqEnabled (true);
    EXPECT_TRUE (card.getCaption (bar1k).isVisible());
    // Starting 1000 ms later keeps the stamps past the 304 ms covered by the earlier ticks.
    tickThroughTheFade (now + 1000);
    EXPECT_EQ (card.getCaption (bar1k).getAlpha(), 1.0f);
}

// Before the first animation step the look jumps; afterwards it fades.
INSTANTIATE_TEST_SUITE_P (Flag,
                          EqCardSwitchOff,
                          ::testing::Values (SwitchOffCase{ "HiddenBeforeTheClock", true, false, false, 0.3f },
                                             SwitchOffCase{ "HiddenAfterTheFade", true, true, true, 1.0f },
                                             SwitchOffCase{ "ShownBeforeTheClock", false, false, true, 0.3f },
                                             SwitchOffCase{ "ShownAfterTheFade", false, true, true, 1.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EqCardTest, SwitchedOffSectionCrossFadesItsThumbsToGrey)
{
    // getValue is normalised, so this is the thumb centre from the same 224 − 176·v formula.
    const auto centreY = 224.0f - 176.0f * parameter (ids::eq1k).getValue();
    const auto lit = renderThumbs();

    card.animate (100000);
    card.setEqEnabled (false);
    // 75 ms into a 150 ms fade.
    card.animate (100075); // half way
    const auto half = renderThumbs();
    // The ticks from 100075 on finish the fade.
    tickThroughTheFade (100075);
    const auto off = renderThumbs();

    // Every sample is taken at the same point of each render, so the colours compare like for
    // like.
    const auto white = capBodyColour (lit, bar1k, centreY), grey = capBodyColour (off, bar1k, centreY);
    EXPECT_GT (white.getBrightness(), 0.7f) << "the bell's white cap";
    EXPECT_LT (grey.getBrightness(), 0.45f) << "the grey cap";
    EXPECT_LT (grey.getSaturation(), 0.1f);
    // Grey at half opacity over the backdrop, then white at half over that.
    EXPECT_NEAR (capBodyColour (half, bar1k, centreY).getBrightness(), 0.5f * white.getBrightness() + 0.25f * grey.getBrightness(), 0.04f);

    const auto pinkY = 224.0f - 176.0f * parameter (ids::unmudThresh).getValue();
    // UNMUD's switch is separate from the EQ bypass, so its cap renders the same in both images.
    EXPECT_EQ (capBodyColour (off, unmudBar, pinkY), capBodyColour (lit, unmudBar, pinkY)) << "the UNMUD cap keeps its colour";
}

//==============================================================================
struct TouchCase
{
    const char* name;
    int bar;
    const char* barId;
    const char* switchId;
    bool switchValueBefore;
    bool doubleClick; // the reset gesture instead of a drag
    // 1 when the touch must switch the section on, 0 when the section is already on.
    int expectedSwitchWrites;
};

class EqCardTouch : public EqCardTest,
                    public ::testing::WithParamInterface<TouchCase>
{
};

TEST_P (EqCardTouch, SwitchesAnOffSectionOnInOneGestureBeforeTheValueMoves)
{
    const auto& c = GetParam();
    // Puts the section into the case's state: cabEqBypass true means off, while unmudOn false
    // means off.
    setSwitch (c.switchId, c.switchValueBefore);
    auto& slider = card.getBar (c.bar);

    // Created after the setup write, so only the touch's own parameter traffic is counted.
    ParameterActivityRecorder recorder (processor);
    if (c.doubleClick)
    {
        // Only the reset gesture: a real double-click's presses would start drags first.
        slider.mouseDoubleClick (makeMouseEvent (slider, { 24.0f, 120.0f }, left, 2));
    }
    else
    {
        // The press alone must already switch the section, before any bar value is written.
        slider.mouseDown (makeMouseEvent (slider, { 24.0f, 120.0f }));
        EXPECT_EQ (recorder.of (c.switchId).writes, c.expectedSwitchWrites) << "switched at the drag's start";
        EXPECT_EQ (recorder.of (c.barId).writes, 0) << "before the value moves";
        // Dragging up 40 pixels then writes the bar's own value.
        slider.mouseDrag (makeMouseEvent (slider, { 24.0f, 80.0f }, left, 1, true));
        slider.mouseUp (makeMouseEvent (slider, { 24.0f, 80.0f }, {}, 1, true));
        EXPECT_GT (recorder.of (c.barId).writes, 0) << "the bar's own value";
    }

    const auto n = c.expectedSwitchWrites;
    // All three counts kept for the switch must equal n: one complete gesture when the section is
    // switched on, nothing otherwise.
    EXPECT_EQ (recorder.of (c.switchId), (ParameterActivityRecorder::Counts{ n, n, n })) << "one gesture, or nothing";
    // Switching on raises unmudOn but lowers cabEqBypass, so the expected value depends on which
    // switch this is.
    const bool switchValueWhenOn = juce::String (c.switchId) == ids::unmudOn;
    // When the section was not switched, the parameter keeps its earlier value.
    EXPECT_EQ (parameter (c.switchId).getValue() > 0.5f, c.expectedSwitchWrites > 0 ? switchValueWhenOn : c.switchValueBefore);
    // Every gesture that began must also have ended, including the bar's drag.
    EXPECT_TRUE (recorder.gesturesBalanced());
}

// Each section is touched by a drag while off and while on, and by the reset gesture while off.
// Only touches of an off section write the switch.
INSTANTIATE_TEST_SUITE_P (Sections,
                          EqCardTouch,
                          ::testing::Values (TouchCase{ "DragBellWithEqOff", bar1k, ids::eq1k, ids::cabEqBypass, true, false, 1 },
                                             TouchCase{ "DragBellWithEqOn", bar1k, ids::eq1k, ids::cabEqBypass, false, false, 0 },
                                             TouchCase{ "ResetBellWithEqOff", bar1k, ids::eq1k, ids::cabEqBypass, true, true, 1 },
                                             TouchCase{ "DragUnmudWithUnmudOff", unmudBar, ids::unmudThresh, ids::unmudOn, false, false, 1 },
                                             TouchCase{ "DragUnmudWithUnmudOn", unmudBar, ids::unmudThresh, ids::unmudOn, true, false, 0 },
                                             TouchCase{ "ResetUnmudWithUnmudOff", unmudBar, ids::unmudThresh, ids::unmudOn, false, true, 1 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// The parameter tree hears nothing from a re-sent value that did not change; the card's own
// callback must still tell the audio thread to recompute the EQ.
TEST_F (EqCardTest, EveryBarsValueChangeMarksTheEqDirty)
{
    ParameterActivityRecorder recorder (processor);
    // resendValue pushes the unchanged value back through the slider, which the parameter tree
    // ignores.
    for (int bar = 0; bar < CabView::EqCard::numBars; ++bar)
    {
        // Cleared before each bar, so each bar must set it again on its own.
        processor.eqDirty = false;
        card.getBar (bar).resendValue();
        EXPECT_TRUE (processor.eqDirty.load()) << "bar " << bar;
    }
    // Nothing reached the parameters, so the dirty flag can only have come from the card's
    // callback.
    EXPECT_EQ (recorder.totalWrites(), 0);
}
} // namespace
