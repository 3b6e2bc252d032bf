/*
 * Tests for CabView: the blend readout text, how the blend parameter follows the two cab switches,
 * the random response picks, the rando button, the shared user bank, clamping of preset-selected
 * cabs, value captions while dragging, and the EQ lamp. The pure static helpers are driven with
 * fixed-seed generators so every draw repeats. The fixture-based tests build a processor and a
 * sized view under a fake UI clock. They then drive the view through the same calls the editor
 * makes, or through real clicks and mouse events. Finally they check the parameters, the selectors
 * and the rendered pixels.
 */
#include "editor/views/CabView.h"
#include "editor/views/CabSelector.h"
#include "editor/views/cab/EqCard.h"
#include "processor/FactoryIRs.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "support/ImageRendering.h"
#include "support/MessagePump.h"
#include "support/ParameterActivityRecorder.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
namespace ids = ParameterIds;
using Mode = CabSelector::IrMode;

// Member order matters here: the fake clock and temporary home are built before the processor, and
// the view is built last because it holds references to the processor and look-and-feel;
// destruction runs in reverse, so the view goes first.
class CabViewTest : public ::testing::Test
{
protected:
    // Gives the view a real size so its children have bounds for the mouse events, the lamp area
    // and the rendered image used below.
    CabViewTest() { view.setSize (992, 576); }

    // Looks the id up in the processor's value tree state; the id must name a registered
    // parameter.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.valueTreeState.getParameter (id); }

    void setPlain (const char* id, float value)
    {
        auto& p = parameter (id);
        // Converts a plain value to the parameter's normalised range before notifying the host, so
        // callers pass values in the parameter's own units, such as 4.0 for a cab index or -3.5
        // for a level.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    /** A cab switch flipped as the host or the user does, then the calls the editor makes. */
    void switchCab (const char* id, bool on)
    {
        setPlain (id, on ? 1.0f : 0.0f);
        // The blend rule runs first and the enable and slider refresh second, so the refresh shows
        // the blend the rule just wrote.
        view.updateBlendForCabSwitches();
        view.updateCabEnableAndBlend();
    }

    /** Publishes a user bank of n tiny responses named "User 1" ... */
    void setUserBank (int n)
    {
        AmpCore::UserIRBank::List bank;
        for (int i = 1; i <= n; ++i)
        {
            AmpCore::UserIRBank::IR ir;
            // One channel of eight samples holding a unit impulse at sample 0.
            ir.samples.setSize (1, 8);
            ir.samples.clear();
            ir.samples.setSample (0, 0, 1.0f);
            ir.name = "User " + juce::String (i);
            ir.path = "/irs/user" + juce::String (i) + ".wav";
            bank.push_back (std::move (ir));
        }
        // Replaces the processor's bank; n of zero publishes an empty bank.
        processor.setUserIRBank (std::move (bank));
    }

    // Freezes UiClock::nowMs so flash checks and animate times are repeatable.
    UiClock::ScopedFake clock;
    TemporaryHome home;
    GaldrenAudioProcessor processor;
    juce::LookAndFeel_V4 knobLookAndFeel;
    CabView view{ processor, knobLookAndFeel };
};

//==============================================================================
struct ReadoutCase
{
    const char* name;
    float blend;
    const char* expected;
};

class CabViewReadout : public ::testing::TestWithParam<ReadoutCase>
{
};

TEST_P (CabViewReadout, ShowsTheCabsSharesInSinglePrecision)
{
    // blendReadout turns the normalised blend into text, where 0 means all cab 1 and 1 means all
    // cab 2.
    EXPECT_EQ (CabView::blendReadout (GetParam().blend), GetParam().expected);
}

// 1 - 0.3 is 69.99... in double precision but 70 in single; 1 - 0.99 is just under 0.01.
INSTANTIATE_TEST_SUITE_P (Blends,
                          CabViewReadout,
                          ::testing::Values (ReadoutCase{ "OnlyCab1", 0.0f, "100% CAB 1" },
                                             ReadoutCase{ "OnlyCab2", 1.0f, "100% CAB 2" },
                                             ReadoutCase{ "Quarter", 0.25f, "75% / 25%" },
                                             ReadoutCase{ "PointThree", 0.3f, "70% / 30%" },
                                             ReadoutCase{ "Half", 0.5f, "50% / 50%" },
                                             ReadoutCase{ "PointNineNine", 0.99f, "0% / 100%" }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (CabViewTest, BlendFollowsTheCabSwitchesAndComesBack)
{
    // Sets the normalised blend directly, so 0.3 reads as "70% / 30%".
    parameter (ids::cabBlend).setValueNotifyingHost (0.3f);
    ParameterActivityRecorder recorder (processor);
    auto& blend = view.getBlendSlider();

    // Cab 2 off forces the blend to 0 (all cab 1) and disables the slider.
    switchCab (ids::cab2On, false);
    EXPECT_EQ (parameter (ids::cabBlend).getValue(), 0.0f);
    EXPECT_FALSE (blend.isEnabled());
    EXPECT_EQ (blend.getValue(), 0.0);
    EXPECT_EQ (view.getBlendLabel().getText(), "100% CAB 1");

    // Turning cab 2 back on restores the 0.3 held before the forced change.
    switchCab (ids::cab2On, true);
    EXPECT_FLOAT_EQ (parameter (ids::cabBlend).getValue(), 0.3f);
    EXPECT_TRUE (blend.isEnabled());
    EXPECT_EQ (view.getBlendLabel().getText(), "70% / 30%");

    // Both off: the slider shows the middle, the parameter keeps what the first switch-off gave it.
    switchCab (ids::cab1On, false);
    EXPECT_EQ (parameter (ids::cabBlend).getValue(), 1.0f);
    switchCab (ids::cab2On, false);
    EXPECT_EQ (parameter (ids::cabBlend).getValue(), 1.0f);
    EXPECT_FALSE (blend.isEnabled());
    EXPECT_EQ (blend.getValue(), 0.5);
    EXPECT_EQ (view.getBlendLabel().getText(), "50% / 50%");

    // The blend writes follow a switch: the host hears them, without gestures of their own.
    EXPECT_EQ (recorder.of (ids::cabBlend).writes, 3);
    EXPECT_EQ (recorder.of (ids::cabBlend).gestureBegins, 0);
}

TEST_F (CabViewTest, StateLoadedWithCab2OffKeepsItsBlendForWhenCab2ComesOn)
{
    // What a preset load does: the switch and the blend change together, then the editor refreshes.
    parameter (ids::cabBlend).setValueNotifyingHost (0.6f);
    setPlain (ids::cab2On, 0.0f);
    view.updateBlendForCabSwitches();
    view.updateCabEnableAndBlend();
    // The refresh applies the switch rule to the loaded blend, so it drops to 0 while cab 2 is
    // off.
    EXPECT_EQ (parameter (ids::cabBlend).getValue(), 0.0f);

    switchCab (ids::cab2On, true);
    // Cab 2 coming on brings back the loaded 0.6, not a value from before the load.
    EXPECT_FLOAT_EQ (parameter (ids::cabBlend).getValue(), 0.6f);
}

//==============================================================================
struct PickCase
{
    const char* name;
    int count, current;
    std::optional<int> avoid;
    std::set<int> allowed; // empty: no pick
};

class CabViewPick : public ::testing::TestWithParam<PickCase>
{
};

TEST_P (CabViewPick, DrawsOnlyAllowedIndicesAndEachOfThem)
{
    const auto& c = GetParam();
    std::mt19937 generator (1234);
    std::set<int> seen;

    // Two hundred draws from a fixed seed are enough to reach every allowed index while still
    // catching any disallowed one.
    for (int draw = 0; draw < 200; ++draw)
    {
        const auto pick = CabView::pickRandomIrIndex (c.count, c.current, c.avoid, generator);
        // A pick exists exactly when the case allows some index; with 0 or 1 responses nothing
        // differs from the current one, so nothing is drawn.
        ASSERT_EQ (pick.has_value(), ! c.allowed.empty());
        if (pick.has_value())
            seen.insert (*pick);
    }
    EXPECT_EQ (seen, c.allowed);
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          CabViewPick,
                          ::testing::Values (PickCase{ "EmptyList", 0, 1, std::nullopt, {} },
                                             PickCase{ "OneResponse", 1, 1, std::nullopt, {} },
                                             PickCase{ "TwoResponses", 2, 1, std::nullopt, { 2 } },
                                             PickCase{ "AvoidDroppedWhenItLeavesNothing", 2, 1, 2, { 2 } },
                                             PickCase{ "AvoidKeptWhileAnotherRemains", 3, 1, 2, { 3 } },
                                             PickCase{ "ZeroAvoidsNothing", 3, 2, 0, { 1, 3 } },
                                             PickCase{ "CurrentOutsideTheList", 3, 5, std::nullopt, { 1, 2, 3 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

// A property check over random lists of 2 to 12 responses with random current and avoid indices;
// avoid 0 stands for no index to avoid.
TEST (CabViewPickProperty, NeverTheCurrentNeverTheAvoidedWhileAnotherExists)
{
    std::mt19937 generator (20240527);
    std::uniform_int_distribution<int> counts (2, 12);

    for (int draw = 0; draw < 1000; ++draw)
    {
        const auto count = counts (generator);
        const auto current = std::uniform_int_distribution<int> (1, count) (generator);
        const auto avoid = std::uniform_int_distribution<int> (0, count) (generator);

        const auto pick = CabView::pickRandomIrIndex (count, current, avoid, generator);
        ASSERT_TRUE (pick.has_value());
        EXPECT_GE (*pick, 1);
        EXPECT_LE (*pick, count);
        EXPECT_NE (*pick, current);
        // Avoiding is only required when an index besides the current and the avoided one remains;
        // for example, count 2, current 1 and avoid 2 leaves only 2, so 2 is a valid pick.
        const auto anotherExists = count > 2 || avoid == 0 || avoid == current;
        EXPECT_TRUE (! anotherExists || *pick != avoid) << "count " << count << ", current " << current << ", avoid " << avoid;
    }
}

//==============================================================================
struct RandomCabsCase
{
    const char* name;
    CabView::RandomCabChoice cab1, cab2;
    std::optional<int> expected1, expected2;
};

class CabViewRandomCabs : public ::testing::TestWithParam<RandomCabsCase>
{
};

TEST_P (CabViewRandomCabs, SecondCabAvoidsTheFirstsPickInTheSameList)
{
    const auto& c = GetParam();
    std::mt19937 generator (7);
    // Cab 2's pick avoids cab 1's pick only when both choices use the same list. Going by the
    // cases, each choice lists a user-list flag, the current index and the list size.
    const auto [pick1, pick2] = CabView::pickRandomCabs (c.cab1, c.cab2, generator);
    EXPECT_EQ (pick1, c.expected1);
    EXPECT_EQ (pick2, c.expected2);
}

INSTANTIATE_TEST_SUITE_P (Lists,
                          CabViewRandomCabs,
                          ::testing::Values (RandomCabsCase{ "OneFactoryResponse", { false, 1, 1 }, { false, 1, 1 }, std::nullopt, std::nullopt },
                                             RandomCabsCase{ "TwoFactoryResponsesSwap", { false, 1, 2 }, { false, 2, 2 }, 2, 1 },
                                             RandomCabsCase{ "TwoFactoryResponsesBothOnOne", { false, 1, 2 }, { false, 1, 2 }, 2, 2 },
                                             RandomCabsCase{ "DifferentListsDoNotAvoid", { true, 1, 2 }, { false, 1, 2 }, 2, 2 },
                                             RandomCabsCase{ "EmptyUserBank", { true, 1, 0 }, { false, 1, 2 }, std::nullopt, 2 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Cab 1 is in user mode with an empty bank, so it has nothing to draw and keeps index 1 without
// flashing, while cab 2 draws a new factory response and flashes.
TEST_F (CabViewTest, RandoLeavesAUserCabWithAnEmptyBankAndFlashesTheOther)
{
    auto& selector1 = view.getCabSelector (1);
    auto& selector2 = view.getCabSelector (2);
    selector1.selectUserIr (1);
    selector2.selectFactoryIr (3);
    ASSERT_EQ (selector1.irMode, Mode::user);

    view.getRandoButton().triggerClick();
    // The click's effect is awaited by pumping messages until cab 2 leaves index 3.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return selector2.getSelectedIndex() != 3; }));

    EXPECT_EQ (selector1.irMode, Mode::user);
    EXPECT_EQ (selector1.getSelectedIndex(), 1);
    EXPECT_FALSE (selector1.isFlashing (UiClock::nowMs()));
    EXPECT_EQ (selector2.irMode, Mode::factory);
    EXPECT_TRUE (selector2.isFlashing (UiClock::nowMs()));
}

TEST_F (CabViewTest, RandoGivesBothCabsNewDifferentUserResponses)
{
    setUserBank (3);
    auto& selector1 = view.getCabSelector (1);
    auto& selector2 = view.getCabSelector (2);
    selector1.selectUserIr (1);
    selector2.selectUserIr (2);

    // With three user responses, cab 1 on 1 picks from 2 and 3, and cab 2 on 2 picks from 1 and 3
    // minus cab 1's pick, so both change and end up different.
    view.randomiseCabs();

    EXPECT_NE (selector1.getSelectedIndex(), 1);
    EXPECT_NE (selector2.getSelectedIndex(), 2);
    EXPECT_NE (selector1.getSelectedIndex(), selector2.getSelectedIndex());
    // The processor's user index must match what selector 1 shows.
    EXPECT_EQ (processor.getCabUserIRIndex (1), selector1.getSelectedIndex());
    EXPECT_TRUE (selector1.isFlashing (UiClock::nowMs()));
    EXPECT_TRUE (selector2.isFlashing (UiClock::nowMs()));
}

// The user bank is shared: a load or a return to factory through one selector can change
// what the other shows.
TEST_F (CabViewTest, UserBankReplacedThroughOneSelectorRefreshesTheOther)
{
    for (int from : { 1, 2 })
    {
        // Maps cab 1 to cab 2 and cab 2 to cab 1.
        const auto other = 3 - from;
        setUserBank (3);
        // Changed in the processor only, so the other selector still shows factory until told.
        processor.selectCabUserIR (other, 2);
        ASSERT_EQ (view.getCabSelector (other).irMode, Mode::factory);

        // The notification goes through the selector that made the change and must refresh the
        // other one.
        view.getCabSelector (from).onOtherCabChanged();
        EXPECT_EQ (view.getCabSelector (other).irMode, Mode::user) << "from cab " << from;
        EXPECT_EQ (view.getCabSelector (other).getSelectedIndex(), 2);

        // Returns the other cab to factory so the next pass starts from the same state.
        processor.selectCabFactoryIR (other);
        view.getCabSelector (other).refreshFromProcessor();
    }
}

// With user responses in both cabs, "Reload Factory IRs" is the way back: from either cab's
// menu it takes both to the factory responses their parameters select.
TEST_F (CabViewTest, ReloadFactoryIrsInUserModeTakesBothCabsBackToFactory)
{
    for (int from : { 1, 2 })
    {
        SCOPED_TRACE ("from cab " + juce::String (from));
        setUserBank (3);
        view.getCabSelector (1).selectUserIr (2);
        view.getCabSelector (2).selectUserIr (3);
        // The factory index parameters change while both cabs are in user mode; the reload must
        // then land on 4 and 9.
        setPlain (ids::cab1Index, 4.0f);
        setPlain (ids::cab2Index, 9.0f);

        // The reload entry is the second item of the selector's IR menu.
        const auto reload = view.getCabSelector (from).makeIrMenuRequest().items[1];
        ASSERT_EQ (reload.text, "Reload Factory IRs");
        ASSERT_TRUE (reload.enabled);
        reload.action();

        for (int cab : { 1, 2 })
        {
            EXPECT_EQ (processor.getCabUserIRIndex (cab), 0) << "cab " << cab;
            EXPECT_EQ (view.getCabSelector (cab).irMode, Mode::factory) << "cab " << cab;
        }
        EXPECT_EQ (view.getCabSelector (1).getSelectedIndex(), 4);
        EXPECT_EQ (view.getCabSelector (2).getSelectedIndex(), 9);
        // Selected indices count from 1 while the factory list is indexed from 0, so index 9 is
        // entry 8.
        EXPECT_EQ (view.getCabSelector (2).getComboBox().getText(), getFactoryIRs()[8].name);
        EXPECT_EQ (processor.getUserIRNames().size(), 3) << "the bank stays for the next choice";
    }
}

//==============================================================================
struct SelectCabCase
{
    const char* name;
    int userBankSize;
    int cab;
    bool useUserIr;
    int index;
    bool resetToFactoryFirst;
    Mode expectedMode;
    int expectedIndex; // 0: the last factory response
};

class CabViewSelectCab : public CabViewTest,
                         public ::testing::WithParamInterface<SelectCabCase>
{
};

TEST_P (CabViewSelectCab, SelectsWhatAPresetAsksForWithinTheLists)
{
    const auto& c = GetParam();
    setUserBank (c.userBankSize);
    // Each case starts from factory response 4 so a selection has to move the selector.
    view.getCabSelector (c.cab).selectFactoryIr (4);

    view.selectCab (c.cab, c.useUserIr, c.index, c.resetToFactoryFirst);

    auto& selector = view.getCabSelector (c.cab);
    // An expected index of 0 stands for the factory list's size, the last response.
    const auto expectedIndex = c.expectedIndex > 0 ? c.expectedIndex : getFactoryIRCount();
    EXPECT_EQ (selector.irMode, c.expectedMode);
    EXPECT_EQ (selector.getSelectedIndex(), expectedIndex);
    // The processor reports a user index only in user mode and 0 in factory mode.
    EXPECT_EQ (processor.getCabUserIRIndex (c.cab), c.expectedMode == Mode::user ? expectedIndex : 0);
}

INSTANTIATE_TEST_SUITE_P (Presets,
                          CabViewSelectCab,
                          ::testing::Values (SelectCabCase{ "UserIndexClampedToTheBank", 3, 2, true, 5, false, Mode::user, 3 },
                                             SelectCabCase{ "UserIndexBelowOne", 3, 2, true, 0, false, Mode::user, 1 },
                                             SelectCabCase{ "UserWithEmptyBankGetsFactoryOne", 0, 1, true, 2, false, Mode::factory, 1 },
                                             SelectCabCase{ "FactoryIndexZero", 0, 1, false, 0, false, Mode::factory, 1 },
                                             SelectCabCase{ "FactoryIndexBeyondTheList", 0, 2, false, 999, false, Mode::factory, 0 },
                                             SelectCabCase{ "ResetFirstIgnoresTheRest", 3, 1, true, 2, true, Mode::factory, 1 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct FlashTextCase
{
    const char* name;
    const char* id;
    float value;
    int knob; // -1: the room slider
    const char* expected;
};

class CabViewFlashText : public CabViewTest,
                         public ::testing::WithParamInterface<FlashTextCase>
{
};

TEST_P (CabViewFlashText, DragShowsTheValueInTheCaption)
{
    const auto& c = GetParam();
    setPlain (c.id, c.value);
    auto& slider = c.knob >= 0 ? view.getKnob (c.knob) : view.getRoomSlider();
    auto& label = c.knob >= 0 ? view.getKnobLabel (c.knob) : view.getRoomLabel();
    const auto caption = label.getText();

    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    // Pressing the knob replaces its caption with the formatted value: levels with one decimal and
    // dB, delays with three decimals and ms, and the room mix as a whole percentage, so 0.35 shows
    // "35%".
    slider.mouseDown (makeMouseEvent (slider, centre));
    EXPECT_EQ (label.getText(), c.expected);
    slider.mouseUp (makeMouseEvent (slider, centre, {}));

    // The caption comes back after the hold and the fades.
    for (int i = 0; i < 150; ++i)
        view.animate (clock.getMs() + (juce::uint32) (16 * i), 0.0f);
    EXPECT_EQ (label.getText(), caption);
}

INSTANTIATE_TEST_SUITE_P (Controls,
                          CabViewFlashText,
                          ::testing::Values (FlashTextCase{ "Level1", ids::cab1Vol, -3.5f, 0, "-3.5dB" },
                                             FlashTextCase{ "Delay1", ids::cab1Delay, 0.25f, 1, "0.250ms" },
                                             FlashTextCase{ "Level2", ids::cab2Vol, 6.0f, 2, "6.0dB" },
                                             FlashTextCase{ "Delay2", ids::cab2Delay, 1.5f, 3, "1.500ms" },
                                             FlashTextCase{ "Room", ids::shortRoomMix, 0.35f, -1, "35%" }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
int countLampPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // The EQ lamp is red; the unlit legend under it is grey.
    return countPixels (image, area, [] (juce::Colour c) { return c.getRed() > c.getGreen() + 80; });
}

TEST_F (CabViewTest, EqLampClickBypassesTheEqInOneGestureAndGoesDark)
{
    setPlain (ids::cabEqBypass, 0.0f);
    setPlain (ids::unmudOn, 1.0f);
    view.syncEqToggle();
    view.refreshEqCard();
    const auto lampArea = view.getEqToggle().getBounds();
    // Bypass off means the lamp is lit, so over 200 red pixels are expected in its area.
    ASSERT_GT (countLampPixels (renderComponent (view), lampArea), 200);

    ParameterActivityRecorder recorder (processor);
    // One frame at the current fake time before the click, so the fade frames below start from
    // this time.
    view.animate (clock.getMs(), 0.0f);
    view.getEqToggle().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return parameter (ids::cabEqBypass).getValue() > 0.5f; }));

    // The click records exactly one of each counted event for the bypass, unlike the switch-driven
    // blend writes that had no gesture.
    EXPECT_EQ (recorder.of (ids::cabEqBypass), (ParameterActivityRecorder::Counts{ 1, 1, 1 }));
    EXPECT_FALSE (view.getEqToggle().getToggleState());
    EXPECT_EQ (countLampPixels (renderComponent (view), lampArea), 0);

    // The card's EQ bars fade to their off look.
    for (int i = 1; i <= 10; ++i)
        view.animate (clock.getMs() + (juce::uint32) (16 * i), 0.0f);
    // After ten 16 ms frames, the EQ bar caption has faded to 0.3 alpha within one 8-bit step.
    EXPECT_NEAR (view.getEqCard().getCaption (5).getAlpha(), 0.3f, 1.0f / 255.0f);
    // The unmud bar, switched on above, keeps full alpha while the EQ is bypassed.
    EXPECT_EQ (view.getEqCard().getCaption (CabView::EqCard::unmudBar).getAlpha(), 1.0f);

    // And back on.
    view.getEqToggle().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return parameter (ids::cabEqBypass).getValue() < 0.5f; }));
    // A second click clears the bypass, and the lamp is lit again.
    EXPECT_GT (countLampPixels (renderComponent (view), lampArea), 200);
}
} // namespace
