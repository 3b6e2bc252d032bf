#include "editor/GaldrenAudioProcessorEditor.h"
#include "presets/ModalDialogs.h"
#include "processor/GaldrenAudioProcessor.h"
#include "support/ActiveWindow.h"
#include "support/ImageRendering.h"
#include "support/MessagePump.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <thread>

namespace
{
/** A press and release of the left button at the middle of a component, through its window. */
void clickThroughWindow (juce::Component& target, juce::Component& windowContent, juce::Point<int> pointInTarget)
{
    const auto point = windowContent.getLocalPoint (&target, pointInTarget);
    sendMouseThroughPeer (windowContent, point, juce::ModifierKeys::leftButtonModifier);
    sendMouseThroughPeer (windowContent, point, {});
}
} // namespace

// Hosts and plug-in validators open the editor in a real window; it must come up at its size,
// run its timer beside a running audio thread, answer clicks on its tabs and go away cleanly.
TEST (GaldrenAudioProcessorEditor, OpensInAWindowWhileAudioRunsAndClosesCleanly)
{
    TemporaryHome home; // the processor's first tick installs the presets
    GaldrenAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 992);
    EXPECT_EQ (editor->getHeight(), 720);

    juce::DocumentWindow window ("GALDREN", juce::Colours::black, juce::DocumentWindow::closeButton, true);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);

    std::atomic<bool> audioDone { false };
    std::thread audio ([&processor, &audioDone] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 200; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        audioDone = true;
    });

    // The editor's 16 ms tick, the processor's first tick and its async updates run here.
    const auto defaultPreset = home.getFolder().getChildFile (".config/huxDSP/Galdren/Presets/Factory/Default.hux");
    auto& galdrenEditor = dynamic_cast<GaldrenAudioProcessorEditor&> (*editor);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return galdrenEditor.isShowing() && galdrenEditor.getPeer() != nullptr; }));
    for (const auto tabIndex : { 0, 2, 3, 1 })
    {
        clickThroughWindow (galdrenEditor.getTabButton (tabIndex), galdrenEditor, { 24, 16 });
        EXPECT_TRUE (pumpMessagesUntil ([&] { return galdrenEditor.getTabView (tabIndex)->isShowing(); })) << "tab " << tabIndex;
        EXPECT_EQ ((int) processor.valueTreeState.state["uiLastTab"], tabIndex);
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ (galdrenEditor.getTabView (other)->isVisible(), other == tabIndex);
    }

    const auto settled = pumpMessagesUntil ([&] { return audioDone && defaultPreset.existsAsFile(); });
    audio.join();

    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (settled) << "the processor's first tick installs the presets";
    window.clearContentComponent();
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

// A host may give the editor another size than its own: the views start under the header, the
// tuner stays centred and the background, cropped to the new shape, still covers the window.
TEST (GaldrenAudioProcessorEditor, KeepsItsLayoutAtAnotherSize)
{
    TemporaryHome home;
    GaldrenAudioProcessor processor;
    GaldrenAudioProcessorEditor editor (processor);

    juce::DocumentWindow window ("GALDREN", juce::Colours::black, juce::DocumentWindow::closeButton, true);
    window.setContentNonOwned (&editor, true);
    window.setVisible (true);
    editor.toggleTuner();

    struct Case
    {
        int width, height;
        juce::Rectangle<int> tuner;
    };
    for (const auto& c : { Case { 992, 720, { 192, 160, 608, 400 } }, Case { 1200, 800, { 296, 200, 608, 400 } } })
    {
        editor.setSize (c.width, c.height);
        for (int tabIndex = 0; tabIndex < 4; ++tabIndex)
            EXPECT_EQ (editor.getTabView (tabIndex)->getBounds(), juce::Rectangle<int> (0, 144, c.width, c.height - 144)) << c.width;
        ASSERT_NE (editor.getTunerPanel(), nullptr);
        EXPECT_EQ (editor.getTunerPanel()->getBounds(), c.tuner);

        const auto image = renderPainting (c.width, c.height, [&] (juce::Graphics& g) { editor.paint (g); });
        for (const auto corner : { juce::Point<int> (1, 1), juce::Point<int> (c.width - 2, 1), juce::Point<int> (c.width - 2, c.height - 2) })
            EXPECT_FALSE (pixelNear (image, corner.x, corner.y, juce::Colours::black, 2)) << c.width << " x " << c.height << " at " << corner.toString();
    }

    window.clearContentComponent();
}

/** The editor as its own window, the active one, so that keys reach it. */
class GaldrenAudioProcessorEditorFocused : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.setTopLeftPosition (40, 40);
        ASSERT_TRUE (showAsActiveWindow (editor));
    }

    void press (juce::juce_wchar character) { editor.getPeer()->handleKeyPress (juce::KeyPress (character, {}, character)); }

    TemporaryHome home;
    GaldrenAudioProcessor processor;
    GaldrenAudioProcessorEditor editor { processor };
};

// The keys reach the editor in its window: t opens the tuner and, as the editor keeps the
// focus, t closes it again; a click beside the open tuner only closes it.
TEST_F (GaldrenAudioProcessorEditorFocused, TunerOpensWithTAndClosesWithTOrAClickBeside)
{
    editor.grabKeyboardFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.hasKeyboardFocus (false); }));

    press ('t');
    ASSERT_TRUE (editor.isTunerOpen());
    EXPECT_TRUE (editor.hasKeyboardFocus (false));
    press ('t');
    EXPECT_FALSE (editor.isTunerOpen());

    press ('t');
    ASSERT_TRUE (editor.isTunerOpen());
    auto& knob = editor.getInputKnob();
    const auto value = knob.getValue();
    clickThroughWindow (knob, editor, knob.getLocalBounds().getCentre() + juce::Point<int> (0, -30));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! editor.isTunerOpen(); }));
    EXPECT_EQ (knob.getValue(), value);
    EXPECT_FALSE (processor.tunerMutesOutput);
}

// A dialog over the editor takes every key: t cannot open the tuner behind it, whether the
// dialog or the editor holds the focus.
TEST_F (GaldrenAudioProcessorEditorFocused, KeysDoNothingBehindAModalDialog)
{
    huxDSP::presets::ModalDialogOwner dialogs (editor);
    auto answers = 0;
    huxDSP::presets::showConfirm (dialogs, "Delete Preset?", "Crunch", [&] { ++answers; }, [&] { ++answers; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return dialogs.getFrontDialog() != nullptr && dialogs.getFrontDialog()->isShowing(); }));

    press ('t');
    EXPECT_FALSE (editor.isTunerOpen()) << "the dialog holds the focus";
    editor.grabKeyboardFocus();
    press ('t');
    EXPECT_FALSE (editor.isTunerOpen()) << "the editor holds the focus";
    EXPECT_EQ (answers, 0);
}
