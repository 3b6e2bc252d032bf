#include "editor/GaldrenAudioProcessorEditor.h"

#include "editor/Amp7170DevPanel.h"
#include "editor/InfoCard.h"
#include "editor/views/CabSelector.h"
#include "editor/views/CabView.h"
#include "editor/views/tuner/TunerComponent.h"
#include "presets/DialogColours.h"
#include "presets/ModalDialogs.h"
#include "presets/PresetBar.h"
#include "presets/PresetController.h"
#include "presets/PresetNames.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/PresetFolders.h"
#include "support/AllocationCounter.h"
#include "support/ImageRendering.h"
#include "support/MessagePump.h"
#include "support/OpenNotices.h"
#include "support/ParameterActivityRecorder.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"
#include "support/UserIrFiles.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr int pedals = 0, amps = 1, cabs = 2, sfx = 3;

/** An editor made the way a host makes it, without a window, on a fake clock that starts at
    startMs. Its timer only ticks when a test calls tick(). */
class EditorFixture
{
public:
    explicit EditorFixture (juce::uint32 startMs = 100000) : clock (startMs) {}

    float raw (const char* id) const { return processor.valueTreeState.getRawParameterValue (id)->load(); }

    void setPlain (const char* id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    GaldrenAudioProcessorEditor& open()
    {
        editor = std::make_unique<GaldrenAudioProcessorEditor> (processor);
        return *editor;
    }

    void tick() { editor->updateView(); }

    TemporaryHome home;
    UiClock::ScopedFake clock;
    GaldrenAudioProcessor processor;
    std::unique_ptr<GaldrenAudioProcessorEditor> editor;
};

class HeadlessEditor : public ::testing::Test,
               public EditorFixture
{
protected:
    void SetUp() override { open(); }
};

/** Writes the processor's state as each of the preset files (paths under the preset root). */
::testing::AssertionResult writePresetFiles (GaldrenAudioProcessor& processor, const juce::StringArray& relativePaths)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    for (const auto& path : relativePaths)
    {
        const auto file = PresetFolders::presetRootFolder().getChildFile (path);
        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (state.getData(), state.getSize()))
            return ::testing::AssertionFailure() << "cannot write " << file.getFullPathName();
    }
    return ::testing::AssertionSuccess();
}

/** Whether exactly the view of tabIndex is showing. */
::testing::AssertionResult showsOnly (GaldrenAudioProcessorEditor& editor, int tabIndex)
{
    for (int i = 0; i < 4; ++i)
        if (editor.getTabView (i)->isVisible() != (i == tabIndex))
            return ::testing::AssertionFailure() << "view " << i << (i == tabIndex ? " hidden" : " showing");
    if (editor.getActiveTab() != tabIndex)
        return ::testing::AssertionFailure() << "active tab " << editor.getActiveTab();
    return ::testing::AssertionSuccess();
}
} // namespace

// A new editor opens the tab the last one showed, clamped to the four tabs.
TEST (GaldrenAudioProcessorEditorStart, OpensTheLastTabClampedToTheFour)
{
    struct Case
    {
        std::optional<int> lastTab;
        int expected;
    };
    for (const auto& c : { Case { 7, sfx }, Case { -2, pedals }, Case { std::nullopt, amps }, Case { 2, cabs } })
    {
        EditorFixture fixture;
        if (c.lastTab)
            fixture.processor.valueTreeState.state.setProperty ("uiLastTab", *c.lastTab, nullptr);
        auto& editor = fixture.open();
        EXPECT_TRUE (showsOnly (editor, c.expected)) << "uiLastTab " << (c.lastTab ? juce::String (*c.lastTab) : "absent");
        EXPECT_EQ ((int) fixture.processor.valueTreeState.state["uiLastTab"], c.expected);
        EXPECT_TRUE ((bool) fixture.processor.valueTreeState.state["uiShortcutsEnabled"]);
    }
}

TEST_F (HeadlessEditor, KeepsAChosenShortcutSettingAndHasTheWindowLayout)
{
    editor.reset();
    processor.valueTreeState.state.setProperty ("uiShortcutsEnabled", false, nullptr);
    auto& reopened = open();
    EXPECT_FALSE ((bool) processor.valueTreeState.state["uiShortcutsEnabled"]);

    EXPECT_EQ (reopened.getBounds(), juce::Rectangle<int> (0, 0, 992, 720));
    EXPECT_EQ (reopened.getTabView (pedals)->getBounds(), juce::Rectangle<int> (0, 144, 992, 576));
    EXPECT_EQ (reopened.getTabButton (cabs).getBounds(), juce::Rectangle<int> (512, 40, 48, 32));
    EXPECT_EQ (reopened.getMonoStereoButton().getBounds(), juce::Rectangle<int> (784, 88, 40, 40));
    EXPECT_EQ (reopened.getInputKnob().getBounds(), juce::Rectangle<int> (72, 34, 88, 88));
}

TEST_F (HeadlessEditor, MonoStereoButtonFollowsTheBusLayoutAndWritesWithoutAGesture)
{
    auto& button = editor->getMonoStereoButton();

    // One input channel: mono whatever the parameter holds.
    setPlain ("monoStereoMode", 1.0f);
    auto layout = processor.getBusesLayout();
    layout.getChannelSet (true, 0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    tick();
    EXPECT_FALSE (button.isEnabled());
    EXPECT_EQ (button.getButtonText(), "M");

    // Two in, two out: a click on "M" chooses stereo, once audio can run.
    setPlain ("monoStereoMode", 0.0f);
    layout.getChannelSet (true, 0) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    tick();
    EXPECT_FALSE (button.isEnabled()) << "no audio runs";
    processor.prepareToPlay (48000.0, 256);
    tick();
    ASSERT_TRUE (button.isEnabled());
    ASSERT_EQ (button.getButtonText(), "M");

    ParameterActivityRecorder recorder (processor);
    button.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorder.of ("monoStereoMode").writes > 0; }));
    EXPECT_EQ (raw ("monoStereoMode"), 1.0f);
    EXPECT_EQ (button.getButtonText(), "S");
    EXPECT_EQ (recorder.totalGestureBegins(), 0);

    // The audio stops (a standalone program whose device went): the choice shows, greyed.
    processor.releaseResources();
    tick();
    EXPECT_FALSE (button.isEnabled());
    EXPECT_EQ (button.getButtonText(), "S");
}

// Right-click (or ctrl-click) bypasses a section and leaves the tab; a double-click shows the
// tab and flips its bypass once.
TEST_F (HeadlessEditor, TabClicksSelectAndFlipTheBypassInOneGesture)
{
    ParameterActivityRecorder recorder (processor);
    auto& cabsTab = editor->getTabButton (cabs);
    auto& pedalsTab = editor->getTabButton (pedals);

    cabsTab.mouseDown (makeMouseEvent (cabsTab, { 20, 16 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (raw ("tabBypassCab"), 1.0f);
    EXPECT_EQ (recorder.of ("tabBypassCab"), (ParameterActivityRecorder::Counts { 1, 1, 1 }));
    EXPECT_TRUE (showsOnly (*editor, amps));
    tick();
    EXPECT_TRUE (cabsTab.isBypassed()) << "the tab shows its off icon";

    pedalsTab.mouseDown (makeMouseEvent (pedalsTab, { 20, 16 }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (raw ("tabBypassPedals"), 1.0f);
    EXPECT_TRUE (showsOnly (*editor, amps));

    recorder.clear();
    cabsTab.mouseDown (makeMouseEvent (cabsTab, { 20, 16 }));
    cabsTab.mouseUp (makeMouseEvent (cabsTab, { 20, 16 }));
    cabsTab.mouseDown (makeMouseEvent (cabsTab, { 20, 16 }, juce::ModifierKeys::leftButtonModifier, 2));
    cabsTab.mouseDoubleClick (makeMouseEvent (cabsTab, { 20, 16 }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_TRUE (showsOnly (*editor, cabs));
    EXPECT_EQ ((int) processor.valueTreeState.state["uiLastTab"], cabs);
    EXPECT_EQ (raw ("tabBypassCab"), 0.0f);
    EXPECT_EQ (recorder.of ("tabBypassCab"), (ParameterActivityRecorder::Counts { 1, 1, 1 }));
}

// The animations step by the time since the last tick on the UI clock, at most 0.1 s, never
// backwards, and 1/60 s when the clock stood at 0.
TEST (GaldrenAudioProcessorEditorTick, StepsTheAnimationsByTheClampedTimeSinceTheLastTick)
{
    struct Case
    {
        const char* name;
        juce::uint32 openedAtMs;
        int advanceMs;
        float stepSeconds;
    };
    const Case cases[] = {
        { "first tick at clock 0", 0, 50, 1.0f / 60.0f },
        { "20 ms", 5000, 20, 0.02f },
        { "a gap of seconds", 5000, 4000, 0.1f },
        { "clock going back", 5000, -500, 0.0f },
    };
    for (const auto& c : cases)
    {
        EditorFixture fixture (c.openedAtMs);
        fixture.open();
        if (c.openedAtMs != 0)
            fixture.tick();

        juce::Component probe;
        setHoverForced (probe, true);
        fixture.clock.advanceMs (c.advanceMs);
        fixture.tick();
        // A full hover fade takes 0.15 s.
        EXPECT_NEAR (getHoverAmount (probe, false), c.stepSeconds / 0.15f, 1.0e-4f) << c.name;
    }
}

// The hover, flash and fade registries are shared by every editor of the program: two open
// editors (two instances in one host) step them no faster than one, whether their ticks come
// together or between each other's.
TEST (GaldrenAudioProcessorEditorTick, TwoEditorsStepTheSharedAnimationsAtTheSpeedOfOne)
{
    struct Case
    {
        const char* name;
        int secondEditorLagMs;
    };
    for (const auto& c : { Case { "ticks together", 0 }, Case { "ticks between", 8 } })
    {
        TemporaryHome home;
        UiClock::ScopedFake clock;
        GaldrenAudioProcessor firstProcessor, secondProcessor;
        GaldrenAudioProcessorEditor first (firstProcessor), second (secondProcessor);

        juce::Component probe;
        setHoverForced (probe, true);
        for (int tick = 0; tick < 4; ++tick)
        {
            clock.advanceMs (16 - c.secondEditorLagMs);
            first.updateView();
            clock.advanceMs (c.secondEditorLagMs);
            second.updateView();
        }
        // Four 16 ms ticks of a 0.15 s fade.
        EXPECT_NEAR (getHoverAmount (probe, false), 4 * 0.016f / 0.15f, 1.0e-4f) << c.name;
    }
}

namespace
{
CabView& cabViewOf (GaldrenAudioProcessorEditor& editor)
{
    return dynamic_cast<CabView&> (*editor.getTabView (cabs));
}

/** A watched parameter, the value a notification carries and what the editor shows after the
    next tick. */
struct Notification
{
    const char* id;
    float plainValue;
    std::function<bool (GaldrenAudioProcessorEditor&)> shown;
};

const Notification notifications[] = {
    { "tabBypassPedals", 1.0f, [] (auto& e) { return e.getTabButton (pedals).isBypassed(); } },
    { "tabBypassAmp", 1.0f, [] (auto& e) { return e.getTabButton (amps).isBypassed(); } },
    { "tabBypassCab", 1.0f, [] (auto& e) { return e.getTabButton (cabs).isBypassed(); } },
    { "tabBypassSfx", 1.0f, [] (auto& e) { return e.getTabButton (sfx).isBypassed(); } },
    { "monoStereoMode", 1.0f, [] (auto& e) { return e.getMonoStereoButton().getButtonText() == "S"; } },
    { "channelSwitch", 0.0f, [] (auto& e) { return ! e.getDevPanel().isVisible(); } },
    { "cab1On", 0.0f, [] (auto& e) { return ! cabViewOf (e).getBlendSlider().isEnabled(); } },
    { "cabEqBypass", 0.0f, [] (auto& e) { return cabViewOf (e).getEqToggle().getToggleState(); } },
};
} // namespace

// Hosts send parameter changes from their audio or automation threads: the editor takes them
// there without allocating, and the next tick brings the views up to date.
TEST_F (HeadlessEditor, ParameterChangesFromAnotherThreadAllocateNothingAndShowAfterTheNextTick)
{
    // The developer card shows on the amps tab while the 7170 channel is chosen.
    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('g', {}, 'g')));
    ASSERT_EQ (raw ("channelSwitch"), 1.0f) << "a new processor starts on the 7170";
    ASSERT_TRUE (editor->getDevPanel().isVisible());

    std::size_t allocations = 1;
    std::thread host ([&] {
        for (const auto& n : notifications)
        {
            auto* parameter = processor.valueTreeState.getParameter (n.id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (n.plainValue));
        }
        // Ids as JUCE's parameter tree passes them; "cabBypass" and "galOn" are not watched.
        const juce::String ids[] = { "tabBypassCab", "channelSwitch", "delayRackTime", "cabBypass", "galOn" };
        ScopedAllocationCount count;
        for (int i = 0; i < 10000; ++i)
            for (const auto& id : ids)
                editor->parameterChanged (id, (float) (i & 1));
        allocations = count.count();
    });
    host.join();
    EXPECT_EQ (allocations, 0u);

    for (const auto& n : notifications)
        EXPECT_FALSE (n.shown (*editor)) << n.id << " shown before the tick";
    tick();
    for (const auto& n : notifications)
        EXPECT_TRUE (n.shown (*editor)) << n.id;
}

// The editor ticks on the process's one tick, right after its processor: a change made on a
// host's thread, which the processor takes up on the tick, shows on the preset bar in that tick.
TEST_F (HeadlessEditor, TicksRightAfterItsProcessorOnTheProcessTick)
{
    juce::SharedResourcePointer<ProcessTick> processTick;
    ASSERT_EQ (processTick->getNumSubscriptions(), 2);
    processTick->tickNow(); // the presets installed and listed
    dispatchPendingMessages();
    ASSERT_FALSE (editor->getPresetController().isModified());

    std::thread host ([this] { setPlain ("gleanBass", 8.0f); });
    host.join();
    processTick->tickNow();
    EXPECT_TRUE (editor->getPresetController().isModified());
}

// The developer card reads the processor's values only while it shows: switched off, on another
// tab or with the glean channel chosen, it wakes nobody.
TEST_F (HeadlessEditor, TheDeveloperCardFollowsTheProcessorOnlyWhileItShows)
{
    const auto& card = dynamic_cast<const GaldrenAudioProcessorEditor::Amp7170DevPanel&> (editor->getDevPanel());
    EXPECT_FALSE (card.isFollowingTheProcessor()) << "switched off";

    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('g', {}, 'g')));
    EXPECT_TRUE (card.isFollowingTheProcessor()) << "shown";

    editor->setActiveTab (cabs);
    EXPECT_FALSE (card.isFollowingTheProcessor()) << "on the cabs tab";
    editor->setActiveTab (amps);
    EXPECT_TRUE (card.isFollowingTheProcessor()) << "back on the amps tab";

    setPlain ("channelSwitch", 0.0f);
    tick();
    EXPECT_FALSE (card.isFollowingTheProcessor()) << "on the glean channel";
}

// A window closed while a host thread still changes parameters: nothing pending reaches the
// deleted editor, and the notifications stop reaching it.
TEST_F (HeadlessEditor, ClosesWhileAnotherThreadChangesParameters)
{
    std::atomic<bool> stop { false };
    std::thread host ([&] {
        auto* parameter = processor.valueTreeState.getParameter ("tabBypassAmp");
        for (int i = 0; ! stop; ++i)
            parameter->setValueNotifyingHost ((float) (i & 1));
    });
    dispatchPendingMessages();
    editor.reset();
    stop = true;
    host.join();
    EXPECT_TRUE (pumpPostedMessages());
}

//==============================================================================
TEST_F (HeadlessEditor, MetersFillFromTheBottomOfTheirWells)
{
    juce::AudioBuffer<float> buffer (2, 64);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), std::pow (10.0f, -30.0f / 20.0f), 64);
    processor.inputMeter.update (buffer, 64, 48000.0, 0.0f);
    ASSERT_NEAR (processor.inputMeter.value(), 0.5f, 1.0e-4f);

    const auto image = renderComponent (*editor);
    const auto meter = editor->getInputMeterBounds();
    ASSERT_EQ (meter, juce::Rectangle<int> (48, 40, 8, 88));
    const auto centre = meter.getCentreX();
    EXPECT_TRUE (pixelNear (image, centre, meter.getBottom() - 3, juce::Colours::white));
    EXPECT_TRUE (pixelNear (image, centre, meter.getBottom() - 44, juce::Colours::white)) << "44 of 88 rows";
    EXPECT_TRUE (pixelNear (image, centre, meter.getBottom() - 46, juce::Colour (0xff2d2d2d)));
    EXPECT_TRUE (pixelNear (image, centre, meter.getY() + 3, juce::Colour (0xff2d2d2d)));
    EXPECT_TRUE (pixelNear (image, editor->getOutputMeterBounds().getCentreX(), meter.getBottom() - 3, juce::Colour (0xff2d2d2d))) << "silent output";
}

TEST_F (HeadlessEditor, PaintsTheDotAboveTheActiveTabOnly)
{
    editor->setActiveTab (cabs);
    const auto image = renderComponent (*editor);
    for (int tabIndex = 0; tabIndex < 4; ++tabIndex)
    {
        const auto& tab = editor->getTabButton (tabIndex);
        const auto white = pixelNear (image, tab.getX() + tab.getWidth() / 2, tab.getY() - 12, juce::Colours::white, 8);
        EXPECT_EQ ((bool) white, tabIndex == cabs) << "tab " << tabIndex;
    }
}

// The tab dot, the logo and the TUNER icon belong to the header: a dialog, which dims all
// under it, dims them too, and the 7170 developer card covers them like the rest.
TEST_F (HeadlessEditor, OverlaysCoverTheTabDotTheLogoAndTheTunerIcon)
{
    const auto& tab = editor->getTabButton (amps);
    const struct
    {
        const char* name;
        juce::Rectangle<int> area;
    } marks[] = {
        { "tab dot", { tab.getX() + tab.getWidth() / 2 - 4, tab.getY() - 16, 8, 8 } },
        { "logo", editor->getLogoButton().getBounds() },
        { "TUNER icon", juce::Rectangle<int> (24, 24).withCentre (editor->getTunerButton().getBounds().getCentre()) },
    };

    const auto bare = renderComponent (*editor);
    auto dimmed = bare.createCopy();
    juce::Graphics (dimmed).fillAll (huxDSP::presets::DialogColours::dim);
    for (const auto& mark : marks)
        ASSERT_GT (countPixels (bare, mark.area, [] (juce::Colour c) { return c.getBrightness() > 0.8f; }), 0) << mark.name;

    {
        huxDSP::presets::ModalDialogOwner dialogs (*editor);
        huxDSP::presets::showOk (dialogs, "Invalid Name", "A name needs a letter.", [] {});
        const auto underDialog = renderComponent (*editor);
        for (const auto& mark : marks)
            EXPECT_TRUE (imagesMatch (underDialog.getClippedImage (mark.area), dimmed.getClippedImage (mark.area), 1)) << mark.name << " under a dialog";
    }

    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('g', {}, 'g')));
    ASSERT_TRUE (editor->getDevPanel().isVisible());
    const auto underCard = renderComponent (*editor);
    const auto card = renderComponent (editor->getDevPanel());
    for (const auto& mark : marks)
        EXPECT_TRUE (imagesMatch (underCard.getClippedImage (mark.area), card.getClippedImage (mark.area))) << mark.name << " under the developer card";
}

TEST_F (HeadlessEditor, PresetBarHighlightFadesOutOver300Ms)
{
    const auto bar = editor->getPresetController().getBar().getBounds();
    const auto before = renderComponent (*editor).getClippedImage (bar);

    editor->startPresetBarClickFlash();
    const auto lit = renderComponent (*editor).getClippedImage (bar);
    EXPECT_FALSE (imagesMatch (lit, before, 8));

    clock.advanceMs (300);
    tick();
    EXPECT_TRUE (imagesMatch (renderComponent (*editor).getClippedImage (bar), before));
}

//==============================================================================
namespace
{
struct KeyCase
{
    juce::juce_wchar key;
    bool shortcutsOn;
    bool used;
    std::function<bool (EditorFixture&)> effect; // checked after the key
    int startTab = amps;
};
} // namespace

// g, o, t and i always work; m, p, a, c and s only while "uiShortcutsEnabled" is on. Upper
// case does the same.
TEST (GaldrenAudioProcessorEditorKeys, FollowTheShortcutTable)
{
    const auto tab = [] (int index) { return [index] (EditorFixture& f) { return f.editor->getActiveTab() == index; }; };
    const auto stays = [] (EditorFixture& f) { return f.editor->getActiveTab() == amps && f.raw ("channelSwitch") == 1.0f; };
    const KeyCase cases[] = {
        { 'p', true, true, tab (pedals) },
        { 'A', true, true, tab (amps), pedals },
        { 'c', true, true, tab (cabs) },
        { 'S', true, true, tab (sfx) },
        { 'm', true, true, [] (EditorFixture& f) { return f.raw ("channelSwitch") == 0.0f; } },
        { 'p', false, false, stays },
        { 'c', false, false, stays },
        { 's', false, false, stays },
        { 'm', false, false, stays },
        { 'x', true, false, stays },
        { 'g', false, true, [] (EditorFixture& f) { return f.editor->getDevPanel().isVisible(); } },
        { 'T', false, true, [] (EditorFixture& f) { return f.editor->isTunerOpen(); } },
        { 'o', false, true, stays },
        { 'i', false, true, stays },
    };
    for (const auto& c : cases)
    {
        EditorFixture fixture;
        fixture.processor.valueTreeState.state.setProperty ("uiShortcutsEnabled", c.shortcutsOn, nullptr);
        fixture.processor.valueTreeState.state.setProperty ("uiLastTab", c.startTab, nullptr);
        auto& editor = fixture.open();
        ParameterActivityRecorder recorder (fixture.processor);
        const auto name = juce::String::charToString (c.key) + (c.shortcutsOn ? " with" : " without") + " shortcuts";

        EXPECT_EQ (editor.keyPressed (juce::KeyPress (juce::CharacterFunctions::toLowerCase (c.key), {}, c.key)), c.used) << name;
        EXPECT_TRUE (c.effect (fixture)) << name;
        EXPECT_TRUE (recorder.gesturesBalanced()) << name;
        if (c.key == 'm' && c.used)
        {
            EXPECT_EQ (recorder.of ("channelSwitch"), (ParameterActivityRecorder::Counts { 1, 1, 1 }));
        }
    }
}

// The tuner runs and mutes only while its panel is open; closing it, or closing the editor
// with it open, leaves the output playing.
TEST_F (HeadlessEditor, TunerStopsAndUnmutesWhenClosedOrWhenTheEditorCloses)
{
    processor.prepareToPlay (48000.0, 256);

    editor->toggleTuner();
    ASSERT_NE (editor->getTunerPanel(), nullptr);
    EXPECT_EQ (editor->getTunerPanel()->getBounds(), juce::Rectangle<int> (192, 160, 608, 400));
    EXPECT_TRUE (editor->getTunerButton().getToggleState());
    EXPECT_TRUE (processor.isTunerRunning());
    EXPECT_TRUE (processor.tunerMutesOutput) << "MUTE starts on";

    editor->toggleTuner();
    EXPECT_EQ (editor->getTunerPanel(), nullptr);
    EXPECT_FALSE (editor->getTunerButton().getToggleState());
    EXPECT_FALSE (processor.isTunerRunning());
    EXPECT_FALSE (processor.tunerMutesOutput);

    editor->toggleTuner();
    ASSERT_TRUE (processor.tunerMutesOutput);
    editor.reset();
    EXPECT_FALSE (processor.isTunerRunning());
    EXPECT_FALSE (processor.tunerMutesOutput);
}

// The open tuner runs on the editor's tick, not on a timer of its own: a change of mode made
// elsewhere (a host's automation of the state, another window) shows at the next tick.
TEST_F (HeadlessEditor, TheOpenTunerFollowsTheProcessorOnTheEditorsTick)
{
    processor.prepareToPlay (48000.0, 256);
    editor->toggleTuner();
    auto& panel = dynamic_cast<TunerComponent&> (*editor->getTunerPanel());

    for (const auto fast : { ! panel.isFastMode(), panel.isFastMode() })
    {
        processor.setTunerFastMode (fast);
        tick();
        EXPECT_EQ (panel.isFastMode(), fast);
    }
}

// The logo opens the info card under it; the card lies over the TUNER button, whose icon then
// stays off it, and opening the tuner closes the card first.
TEST_F (HeadlessEditor, InfoCardOpensUnderTheLogoAndGivesWayToTheTuner)
{
    editor->getLogoButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getInfoCard() != nullptr; }));
    auto& card = *editor->getInfoCard();
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (660, 77, 240, 312));

    const auto icon = juce::Rectangle<int> (24, 24).withCentre (editor->getTunerButton().getBounds().getCentre());
    const auto bright = [] (juce::Colour c) { return c.getBrightness() > 0.8f; };
    EXPECT_EQ (countPixels (renderComponent (*editor), icon, bright), 0) << "no TUNER icon over the card";
    editor->toggleInfoCard();
    EXPECT_GT (countPixels (renderComponent (*editor), icon, bright), 10) << "the icon without the card";
    editor->toggleInfoCard();

    editor->toggleTuner();
    EXPECT_EQ (editor->getInfoCard(), nullptr);
    EXPECT_TRUE (editor->isTunerOpen());
}

//==============================================================================
// The processor installs the factory presets on its own first tick, which can come after the
// editor opened: the preset list appears once the default preset is there, and the editor then
// stops looking.
TEST_F (HeadlessEditor, ListsThePresetsOnceTheDefaultPresetAppears)
{
    const auto root = PresetFolders::presetRootFolder();
    auto& controller = editor->getPresetController();
    for (int i = 0; i < 3; ++i)
        tick();
    ASSERT_FALSE (root.getChildFile ("Factory/Default.hux").exists());
    ASSERT_EQ (controller.getNavigationOrder().size(), 1u) << "the default preset alone, as a fallback";

    ASSERT_TRUE (writePresetFiles (processor, { "Factory/Default.hux", "User/Crunch.hux" }));
    tick();
    const auto listed = controller.getNavigationOrder().size();
    EXPECT_EQ (listed, 2u);

    ASSERT_TRUE (writePresetFiles (processor, { "User/Later.hux" }));
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ (controller.getNavigationOrder().size(), listed) << "no rescans after the first find";
}

// A host state whose user IR file is missing: an editor opened after it tells of it on its
// first tick, in the words of a preset load, once; a restore while it is open, on the next tick.
TEST (GaldrenAudioProcessorEditorUserIrs, TellsOfAHostStatesMissingUserIrOnce)
{
    EditorFixture fixture;
    const auto irFolder = fixture.home.getFolder().getChildFile ("irs");
    ASSERT_TRUE (irFolder.createDirectory());
    const auto file = writeIrFile (irFolder.getChildFile ("Far Cab.wav"), 1, 64);

    juce::MemoryBlock project;
    {
        GaldrenAudioProcessor source;
        auto loaded = UserIrFileLoader::loadFiles ({ file.getFullPathName() });
        source.setUserIRBank (std::move (loaded.irs));
        source.selectCabUserIR (2, 1);
        source.getStateInformation (project);
    }
    ASSERT_TRUE (file.deleteFile());

    auto& processor = fixture.processor;
    processor.setStateInformation (project.getData(), (int) project.getSize());
    auto& editor = fixture.open();
    fixture.tick();

    auto shown = openNotices (editor);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0]->getTitleText(), "IR not loaded");
    EXPECT_EQ (shown[0]->getMessage(), huxDSP::presets::quoteName ("Far Cab.wav") + " was not loaded: not found.\nCAB 2 plays " + CabSelector::getFactoryIrName (1) + " instead.");
    EXPECT_EQ (editor.getCabView().getCabSelector (2).irMode, CabSelector::IrMode::factory);
    EXPECT_EQ (editor.getCabView().getCabSelector (2).getSelectedIndex(), 1);

    shown[0]->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return openNotices (editor).empty(); }));
    fixture.tick();
    EXPECT_TRUE (openNotices (editor).empty()) << "told once";

    processor.setStateInformation (project.getData(), (int) project.getSize());
    fixture.tick();
    EXPECT_EQ (openNotices (editor).size(), 1u);

    // The cab asks for its file until the player chooses another response for it.
    const auto cab2AsksForAUserIr = [&] {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        return juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize())->getChildByName ("huxGALDRENUserIRState")->getBoolAttribute ("cab2UseUser");
    };
    EXPECT_TRUE (cab2AsksForAUserIr());
    editor.getCabView().getCabSelector (2).selectNext();
    EXPECT_FALSE (cab2AsksForAUserIr());
}

// The bar follows the processor's preset path and modified flag within one tick; an empty
// path reads as the default preset.
TEST_F (HeadlessEditor, PresetBarShowsTheProcessorsPresetAfterOneTick)
{
    const auto& display = editor->getPresetController().getBar().displayButton;

    processor.markPresetClean ("User/Crunch");
    setPlain ("inputGain", 6.0f);
    processor.updatePresetModifiedFlag();
    ASSERT_TRUE (processor.isPresetModified());
    tick();
    EXPECT_EQ (display.getButtonText(), "Crunch *");

    processor.markPresetClean ("  ");
    tick();
    EXPECT_EQ (display.getButtonText(), editor->getPresetController().displayNameFor ("Factory/Default"));
}

// With the factory presets installed, the editor's first ticks rescan the preset list; the
// bar's " *" still shows the processor's own modified flag through a restart with an edited
// preset, a user IR choice, a save, rescans and a delete.
TEST (GaldrenAudioProcessorEditorPresetMark, ShowsTheProcessorsModifiedFlagWithTheFactoryPresetsInstalled)
{
    EditorFixture fixture;
    const auto root = PresetFolders::presetRootFolder();
    juce::MemoryBlock edited;
    {
        GaldrenAudioProcessor before;
        ASSERT_TRUE (writePresetFiles (before, { "Factory/Default.hux", "User/Crunch.hux" }));
        before.markPresetClean ("User/Crunch");
        before.valueTreeState.getParameter ("inputGain")->setValueNotifyingHost (0.9f);
        before.getStateInformation (edited);
    }

    // The program starts again with the state it kept.
    auto& processor = fixture.processor;
    processor.setStateInformation (edited.getData(), (int) edited.getSize());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.isPresetModified(); }));
    auto& editor = fixture.open();
    auto& controller = editor.getPresetController();
    const auto& display = controller.getBar().displayButton;
    const auto settle = [&] {
        EXPECT_TRUE (pumpPostedMessages());
        fixture.tick();
        return display.getButtonText();
    };
    for (int i = 0; i < 3; ++i)
        fixture.tick();
    EXPECT_EQ (display.getButtonText(), "Crunch *") << "after the restart";

    const auto irFolder = fixture.home.getFolder().getChildFile ("irs");
    ASSERT_TRUE (irFolder.createDirectory());
    const auto ir = writeIrFile (irFolder.getChildFile ("MyCab.wav"), 1, 64);
    const auto chooseUserIr = [&] (int cab) {
        editor.getCabView().getCabSelector (cab).handleChosenIrFiles ({ ir });
        return pumpMessagesUntil ([&] { return processor.getCabUserIRIndex (cab) == 1; });
    };
    ASSERT_TRUE (chooseUserIr (1));
    EXPECT_EQ (settle(), "Crunch *") << "after a user IR choice on the edited preset";

    controller.saveCurrent ({ "User/Crunch", "Crunch" }, true);
    EXPECT_EQ (settle(), "Crunch") << "after the save";
    ASSERT_TRUE (chooseUserIr (2));
    EXPECT_EQ (settle(), "Crunch *") << "after a user IR choice on the saved preset";

    controller.reloadList();
    EXPECT_EQ (display.getButtonText(), "Crunch *") << "right after a rescan";
    controller.showPresetPopup();
    controller.closePresetPopup();
    EXPECT_EQ (settle(), "Crunch *") << "after the popup's rescan";

    controller.deletePresetConfirmed ("User/Crunch");
    EXPECT_EQ (settle(), "Default") << "after the delete";
    fixture.setPlain ("inputGain", 3.0f);
    EXPECT_EQ (settle(), "Default *") << "after an edit";
    controller.reloadList();
    EXPECT_EQ (settle(), "Default *") << "after a rescan";
}
