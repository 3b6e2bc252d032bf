/*
 * Tests AmpView laid out on a real processor, with a ParameterActivityRecorder counting each
 * parameter's writes and gesture begins and ends as a host would see them. showChannel copies what
 * the editor does when the channel changes: it writes channelSwitch, clears the recorder, then
 * rebinds, refreshes the power amp text and lays the view out again, so the counts afterwards hold
 * only what the view did itself. The tests cover knob positions for each channel, rebinding
 * without writes, the channel button's single gesture, hit testing on the lamps, the advanced
 * card's layout, text fades on a fake clock, and gestures that stay balanced when the channel
 * switches or the view goes mid-drag.
 */
#include "editor/views/AmpView.h"

#include "processor/GaldrenAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/ParameterActivityRecorder.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"
#include "ui/lookandfeel/ColourFades.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

namespace
{
/** The amp view at its size in the editor, on a real processor whose parameter traffic a
    host-like recorder counts. */
class AmpViewOnProcessor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole editor size, so that the absolute positions checked below match the view as
        // the editor shows it.
        view.setBounds (0, 0, 992, 576);
        showChannel (false); // a new processor starts on the 7170
    }

    // Reads the parameter's plain value straight from its atomic, with no conversion to the 0..1
    // range.
    float raw (const char* id) { return processor.valueTreeState.getRawParameterValue (id)->load(); }

    // Converts a plain value to the parameter's 0..1 range and notifies the host, so the recorder
    // sees one write with no gesture around it.
    void setPlain (const char* id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** What the editor does when "channelSwitch" changes. */
    void showChannel (bool is7170)
    {
        // Written before the recorder is cleared, so this write never shows up in the counts a
        // test checks.
        setPlain ("channelSwitch", is7170 ? 1.0f : 0.0f);
        recorder.clear();
        view.bindChannel (is7170);
        view.updatePowerAmpText();
        view.resized();
    }

    // Direct children in child order; the tests rely on that order, treating index 2 as the shown
    // channel's bass knob.
    std::vector<juce::Slider*> knobs()
    {
        std::vector<juce::Slider*> found;
        for (auto* child : view.getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                found.push_back (slider);
        return found;
    }

    // Matches either the component name or the text, so the advanced button is found as "advanced"
    // whether it reads "+" or "-"; returns the first match, or nullptr.
    juce::TextButton* button (const juce::String& nameOrText)
    {
        for (auto* child : view.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && (b->getName() == nameOrText || b->getButtonText() == nameOrText))
                return b;
        return nullptr;
    }

    TemporaryHome home;
    GaldrenAudioProcessor processor;
    // Built before the view, so the recorder is in place for all the view's traffic and outlives
    // the view at teardown.
    ParameterActivityRecorder recorder { processor };
    AmpView view { processor };
};

TEST_F (AmpViewOnProcessor, KnobsSitOnEachChannelsGrid)
{
    // For each channel: the top of the knob row and the x of each of the 9 knobs, all 48x48.
    const struct
    {
        bool is7170;
        int top;
        int xs[9];
    } channels[] = {
        { false, 336, { 136, 208, 288, 360, 432, 528, 600, 688, 776 } },
        { true, 352, { 208, 272, 336, 400, 464, 528, 592, 656, 720 } },
    };

    std::vector<juce::LookAndFeel*> knobLooks;
    for (const auto& channel : channels)
    {
        showChannel (channel.is7170);
        // The look and feel is kept per channel and compared once both channels have been shown.
        knobLooks.push_back (&knobs()[0]->getLookAndFeel());
        const auto found = knobs();
        ASSERT_EQ (found.size(), 9u);
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ (found[i]->getBounds(), juce::Rectangle<int> (channel.xs[i], channel.top, 48, 48)) << (channel.is7170 ? "7170 knob " : "glean knob ") << i;
        // The first two tooltips show which channel's parameters the knobs are bound to.
        EXPECT_EQ (found[0]->getTooltip(), channel.is7170 ? "7170 Gain" : "777 Vol1");
        EXPECT_EQ (found[1]->getTooltip(), channel.is7170 ? "7170 Bloom" : "777 Vol2");
    }

    EXPECT_NE (knobLooks[0], knobLooks[1]) << "each channel its own knob picture";
}

TEST_F (AmpViewOnProcessor, ChannelSwitchRebindsWithoutWritingAndLeavesSafeAlone)
{
    // The two channels get different values, so each bound control shows which channel's parameter
    // it reads: bass 7 against 2, bright on against off, and opposite power amp settings.
    setPlain ("gleanBass", 7.0f);
    setPlain ("amp7170Bass", 2.0f);
    setPlain ("gleanBright", 1.0f);
    setPlain ("amp7170Bright", 0.0f);
    setPlain ("amp7170PowerAmp6L6", 0.0f);
    setPlain ("gleanPowerAmp6L6", 1.0f);
    setPlain ("safeMode", 1.0f);
    showChannel (false);
    // The card is opened so the toggle buttons are laid out for the checks below.
    view.toggleAdvanced();

    for (const bool is7170 : { true, false, true })
    {
        SCOPED_TRACE (is7170 ? "7170" : "glean");
        showChannel (is7170);
        // Rebinding only reads values; any write or gesture here would reach the host as a change
        // the player never made.
        EXPECT_EQ (recorder.totalWrites(), 0);
        EXPECT_EQ (recorder.totalGestureBegins(), 0);

        EXPECT_EQ (knobs()[2]->getValue(), is7170 ? 2.0 : 7.0);
        EXPECT_EQ (button ("BRIGHT")->getToggleState(), ! is7170);
        // The valve button's text follows the shown channel's value: 1 on the glean side gives
        // "6L6", 0 on the 7170 side gives "EL84".
        EXPECT_NE (button (is7170 ? "EL84" : "6L6"), nullptr);
        // SAFE does not belong to either channel: it stays on and its parameter stays at 1 through
        // every switch.
        EXPECT_TRUE (button ("SAFE")->getToggleState());
        EXPECT_EQ (raw ("safeMode"), 1.0f);
    }

    // The bound controls write the shown channel's parameters.
    knobs()[2]->setValue (5.0, juce::sendNotificationSync);
    // The loop ends on the 7170, so only amp7170Bass takes the 5 and gleanBass keeps its 7.
    EXPECT_EQ (raw ("amp7170Bass"), 5.0f);
    EXPECT_EQ (raw ("gleanBass"), 7.0f);
}

TEST_F (AmpViewOnProcessor, ChannelButtonFlipsTheChannelInOneGesture)
{
    // The channel button is found by its text "A".
    auto* channelButton = button ("A");
    ASSERT_NE (channelButton, nullptr);
    for (const float expected : { 1.0f, 0.0f })
    {
        recorder.clear();
        channelButton->onClick(); // one click; the view follows only through the editor
        EXPECT_EQ (raw ("channelSwitch"), expected);
        EXPECT_EQ (recorder.of ("channelSwitch"), (ParameterActivityRecorder::Counts { 1, 1, 1 }));
        // No other parameter is touched, and the view is not rebound, because only the editor does
        // that.
        EXPECT_EQ (recorder.totalWrites(), 1);
    }
}

TEST_F (AmpViewOnProcessor, LampTakesLeftPressesInsideTheShownChannelsLamp)
{
    constexpr auto left = juce::ModifierKeys::leftButtonModifier;
    constexpr auto right = juce::ModifierKeys::rightButtonModifier;
    // glean lamp (832, 240, 128, 160); 7170 lamp (768, 304, 144, 112); both half-open.
    const struct
    {
        // Each row gives the channel shown, the press point, the mouse buttons held and whether
        // the lamp's parameter should flip.
        bool is7170;
        juce::Point<float> point;
        int mods;
        bool flips;
    } presses[] = {
        { false, { 900.0f, 300.0f }, left, true },
        { false, { 832.0f, 240.0f }, left, true },
        { false, { 959.5f, 399.5f }, left, true },
        { false, { 960.0f, 300.0f }, left, false },
        { false, { 900.0f, 400.0f }, left, false },
        { false, { 831.5f, 300.0f }, left, false },
        { false, { 900.0f, 300.0f }, right, false },
        { false, { 780.0f, 320.0f }, left, false }, // the 7170's lamp
        { true, { 780.0f, 320.0f }, left, true },
        { true, { 768.0f, 304.0f }, left, true },
        { true, { 912.0f, 350.0f }, left, false },
        { true, { 800.0f, 416.0f }, left, false },
        { true, { 930.0f, 250.0f }, left, false }, // the glean's lamp
        { true, { 780.0f, 320.0f }, right, false },
    };

    // Half-open edges: the glean lamp covers x from 832 up to but not including 960, and y from
    // 240 up to 400, so 959.5 flips but 960, 400 and 831.5 do not. A press in the other channel's
    // lamp, or with the right button, changes nothing.
    for (const auto& press : presses)
    {
        showChannel (press.is7170);
        // Taken before each press, because every hit toggles tabBypassAmp and the next row must
        // compare against its own starting value.
        const auto before = raw ("tabBypassAmp");
        view.mouseDown (makeMouseEvent (view, press.point, press.mods));
        SCOPED_TRACE (juce::String (press.is7170 ? "7170 " : "glean ") + press.point.toString());
        EXPECT_EQ (raw ("tabBypassAmp") != before, press.flips);
        // showChannel has cleared the recorder, so a hit shows exactly one gesture with one write
        // and a miss shows no activity at all.
        EXPECT_EQ (recorder.of ("tabBypassAmp"), (press.flips ? ParameterActivityRecorder::Counts { 1, 1, 1 } : ParameterActivityRecorder::Counts {}));
    }
}

// Switching the valve text must not shift the valve button or the SAFE button next to it.
TEST_F (AmpViewOnProcessor, ValveToggleKeepsItsWidthForBothTexts)
{
    view.toggleAdvanced();
    // The valve button is found by whichever text it shows at the moment.
    auto* valve = button ("6L6") != nullptr ? button ("6L6") : button ("EL84");
    ASSERT_NE (valve, nullptr);
    auto* safe = button ("SAFE");

    std::vector<juce::Rectangle<int>> valveBounds, safeBounds;
    for (const float sixL6 : { 1.0f, 0.0f })
    {
        // Only the glean value is set, because SetUp shows the glean channel.
        setPlain ("gleanPowerAmp6L6", sixL6);
        view.updatePowerAmpText();
        EXPECT_EQ (valve->getButtonText(), sixL6 > 0.5f ? "6L6" : "EL84");
        valveBounds.push_back (valve->getBounds());
        safeBounds.push_back (safe->getBounds());
    }
    EXPECT_EQ (valveBounds[0], valveBounds[1]);
    EXPECT_EQ (safeBounds[0], safeBounds[1]);
    // The width must exceed 16, so the button never collapses to nothing while keeping the same
    // width.
    EXPECT_GT (valve->getWidth(), 16);
}

TEST_F (AmpViewOnProcessor, AdvancedButtonOpensAndClosesTheCard)
{
    // Found by name, since its text changes between "+" and "-".
    auto* advanced = button ("advanced");
    ASSERT_NE (advanced, nullptr);
    EXPECT_EQ (advanced->getButtonText(), "+");
    EXPECT_FALSE (button ("HPF")->isVisible());

    // The click arrives through a posted message, so the test waits until the text turns to "-".
    advanced->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return advanced->getButtonText() == "-"; }));
    EXPECT_TRUE (advanced->getToggleState());

    // Left to right, 8 apart, centred on the card.
    const char* order[] = { "HPF", "TIGHT", "BRIGHT", "SAG", "6L6", "SAFE" };
    // The first toggle has no previous button and must start at x 112.
    auto* previous = (juce::TextButton*) nullptr;
    for (const auto* text : order)
    {
        auto* toggle = button (text);
        ASSERT_NE (toggle, nullptr) << text;
        EXPECT_TRUE (toggle->isVisible());
        EXPECT_EQ (toggle->getY(), 524);
        EXPECT_EQ (toggle->getHeight(), 24);
        // Each toggle starts 8 px after the previous one's right edge; all sit on y 524 with
        // height 24.
        EXPECT_EQ (toggle->getX(), previous != nullptr ? previous->getRight() + 8 : 112) << text;
        previous = toggle;
    }

    view.toggleAdvanced(); // the "i" key
    EXPECT_EQ (advanced->getButtonText(), "+");
    EXPECT_FALSE (advanced->getToggleState());
    EXPECT_FALSE (button ("HPF")->isVisible());
}

TEST_F (AmpViewOnProcessor, ClickedToggleFadesItsTextTowardsItsNewState)
{
    // With the fake clock, fade progress changes only when advanceMs is called.
    UiClock::ScopedFake clock;
    view.toggleAdvanced();
    auto* bright = button ("BRIGHT");

    for (const bool on : { true, false })
    {
        recorder.clear();
        bright->triggerClick();
        // The click is posted, so the test waits until the write reaches the parameter.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return recorder.of ("gleanBright").writes > 0; }));
        EXPECT_EQ (raw ("gleanBright"), on ? 1.0f : 0.0f);

        // The fade starts from the old colour: grey when turning on, white when turning off. The
        // whole fade takes 150 ms, so 75 ms in gives the halfway blend, and by 150 ms the fade is
        // over and no longer has a value.
        const juce::Colour grey (0xff6c6e6f), white = juce::Colours::white;
        const auto from = on ? grey : white, to = on ? white : grey;
        EXPECT_EQ (getColourFade (*bright), from);
        clock.advanceMs (75);
        EXPECT_EQ (getColourFade (*bright), from.interpolatedWith (to, 0.5f));
        clock.advanceMs (75);
        EXPECT_FALSE (getColourFade (*bright).has_value());
    }
}

TEST_F (AmpViewOnProcessor, ChannelSwitchWhileAKnobIsHeldKeepsEveryGestureBalanced)
{
    auto* bass = knobs()[2];
    // Drags at x 24, the middle of the 48-wide knob, to the given y.
    const auto dragTo = [bass] (float y) { bass->mouseDrag (makeMouseEvent (*bass, { 24.0f, y }, juce::ModifierKeys::leftButtonModifier, 1, true)); };

    // The press opens a gesture on gleanBass, and the drag writes it.
    bass->mouseDown (makeMouseEvent (*bass, { 24.0f, 24.0f }));
    dragTo (10.0f);
    EXPECT_EQ (recorder.of ("gleanBass").gestureBegins, 1);
    EXPECT_GT (recorder.of ("gleanBass").writes, 0);

    // The m key, or the host, switches the channel under the held knob.
    setPlain ("channelSwitch", 1.0f);
    // Unlike showChannel, the recorder is not cleared here, so the glean gesture must be closed by
    // the rebind itself.
    view.bindChannel (true);
    // Rebinding ends the held gesture, so the host is not left with a glean gesture that never
    // ends.
    EXPECT_EQ (recorder.of ("gleanBass").gestureEnds, 1);

    dragTo (0.0f);
    bass->mouseUp (makeMouseEvent (*bass, { 24.0f, 0.0f }, {}, 1, true));
    // The glean parameter still has exactly one begin and one end, with however many writes the
    // first drag made.
    EXPECT_EQ (recorder.of ("gleanBass"), (ParameterActivityRecorder::Counts { recorder.of ("gleanBass").writes, 1, 1 }));
    EXPECT_EQ (recorder.of ("amp7170Bass").gestureBegins, 1);
    EXPECT_EQ (recorder.of ("amp7170Bass").gestureEnds, 1);
    // The drag that continues after the switch opens its own gesture on the 7170 parameter, and
    // the release closes it.
    EXPECT_GT (recorder.of ("amp7170Bass").writes, 0) << "the rest of the drag moves the new channel's knob";
    EXPECT_TRUE (recorder.gesturesBalanced());

    // A knob still held when the view goes.
    recorder.clear();
    {
        AmpView other (processor);
        other.setBounds (0, 0, 992, 576);
        // A new view binds the 7170 parameters, so child 4 is expected to be the slider on
        // amp7170Treble.
        auto* treble = dynamic_cast<juce::Slider*> (other.getChildComponent (4));
        ASSERT_NE (treble, nullptr);
        treble->mouseDown (makeMouseEvent (*treble, { 24.0f, 24.0f }));
        EXPECT_EQ (recorder.of ("amp7170Treble").gestureBegins, 1);
    }
    // The view is destroyed while the knob is still held; its gesture must still have been ended.
    EXPECT_TRUE (recorder.gesturesBalanced());
}
} // namespace
