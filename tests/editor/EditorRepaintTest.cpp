// What the editor repaints on its own, counted on a real window: at rest it should cost next to
// nothing.

#include "editor/GaldrenAudioProcessorEditor.h"
#include "processor/GaldrenAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/RepaintRecorder.h"
#include "support/TemporaryHome.h"
#include "support/XRequests.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
/** The editor as a window of its own on the test display, on a fake clock, with every repaint
    in it recorded. The ticks that count are the test's own: it pumps no messages meanwhile. */
class EditorWindowRig
{
public:
    EditorWindowRig()
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
        shown = pumpMessagesUntil ([this] { return editor.isShowing(); });
        recorder = &RepaintRecorder::attachTo (editor);
    }

    ~EditorWindowRig() { editor.removeFromDesktop(); }

    bool minimise()
    {
        editor.getPeer()->setMinimised (true);
        return pumpMessagesUntil ([this] { return editor.getPeer()->isMinimised() && ! editor.isShowing(); });
    }

    void tick (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            clock.advanceMs (16);
            editor.updateView();
        }
    }

    /** Ticks until whatever the window's start set moving (a hover fade under the pointer, the
        preset list) has come to rest, then forgets what was repainted so far. */
    void settle()
    {
        tick (30);
        recorder->clear();
    }

    void setInputPeak (float decibels)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), juce::Decibels::decibelsToGain (decibels), 64);
        processor.inputMeter.update (buffer, 64, 48000.0, 0.0f);
    }

    TemporaryHome home;
    UiClock::ScopedFake clock;
    GaldrenAudioProcessor processor;
    GaldrenAudioProcessorEditor editor{ processor };
    bool shown = false;
    RepaintRecorder* recorder = nullptr;
};
} // namespace

// The meters repaint their own rectangles, and only while what they show changes: a silent
// editor, or a level too low to light one row, repaints nothing, and a falling input meter only
// its own well. Minimised, the window repaints nothing at all.
TEST (EditorRepaints, MetersOnlyTheirOwnWellWhileItChangesAndNothingWhileMinimised)
{
    struct Case
    {
        const char* name;
        std::optional<float> inputPeakDb;
        bool minimised;
        bool inputMeterRepaints;
    };
    const Case cases[] = {
        { "silent", std::nullopt, false, false },
        { "a level under one row", -59.9f, false, false },
        { "a falling input meter", -6.0f, false, true },
        { "a falling input meter, minimised", -6.0f, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorWindowRig rig;
        ASSERT_TRUE (rig.shown);
        if (c.minimised)
        {
            ASSERT_TRUE (rig.minimise());
        }
        rig.settle();

        if (c.inputPeakDb)
            rig.setInputPeak (*c.inputPeakDb);
        rig.tick (30);

        const auto& recorder = *rig.recorder;
        if (c.inputMeterRepaints)
        {
            EXPECT_GT (recorder.totalArea(), 0);
            EXPECT_TRUE (recorder.allWithin ({ rig.editor.getInputMeterBounds() }));
        }
        else
        {
            EXPECT_EQ (recorder.totalArea(), 0) << recorder.getAreas().size() << " repaints, the first "
                                                << (recorder.getAreas().empty() ? juce::String() : recorder.getAreas().front().toString());
        }
    }
}

// At rest the editor's ticks ask nothing of the window system, on any tab: not even whether
// the window shows, a round trip that leaves the input events it reads waiting in Xlib's queue
// until more arrive (a key pressed on a quiet display was not seen).
TEST (EditorRepaints, AtRestTheTicksSendTheWindowSystemNothing)
{
    EditorWindowRig rig;
    ASSERT_TRUE (rig.shown);

    for (int tab = 0; tab < 4; ++tab)
    {
        SCOPED_TRACE (tab);
        rig.editor.setActiveTab (tab);
        ASSERT_TRUE (pumpMessagesUntil ([&rig] { return rig.editor.isShowing(); }));
        rig.settle();
        // Whatever the settling asked for is painted before the quiet ticks are counted.
        rig.editor.getPeer()->performAnyPendingRepaintsNow();

        const auto before = sentXRequests();
        rig.tick (30);
        EXPECT_EQ (sentXRequests() - before, 0u);
    }
}

// The preset bar's highlight ends on the clock, not when it is painted: a minimised window
// paints nothing, and once the highlight is over its ticks again ask the window system nothing,
// not even whether the window shows.
TEST (EditorRepaints, AMinimisedWindowLetsTheBarHighlightEndOnTime)
{
    EditorWindowRig rig;
    ASSERT_TRUE (rig.shown);
    ASSERT_TRUE (rig.minimise());
    rig.settle();

    rig.editor.startPresetBarClickFlash();
    rig.tick (20); // 320 ms, past the highlight's 300
    const auto before = sentXRequests();
    rig.tick (30);
    EXPECT_EQ (sentXRequests() - before, 0u);
}

namespace
{
/** A transparent child that counts how often it is painted. */
struct PaintCounter : juce::Component
{
    PaintCounter() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};
} // namespace

// The open tuner panel is see-through and its readout moves every tick: its frames repaint the
// panel, not the view that lies behind it.
TEST (EditorRepaints, TunerFramesLeaveTheViewBehindThePanelUnpainted)
{
    EditorWindowRig rig;
    ASSERT_TRUE (rig.shown);
    rig.editor.toggleTuner();
    auto& panel = *rig.editor.getTunerPanel();

    PaintCounter behind, inside;
    auto& view = *rig.editor.getTabView (rig.editor.getActiveTab());
    view.addAndMakeVisible (behind);
    behind.setBounds (view.getLocalArea (&rig.editor, panel.getBounds().reduced (100)));
    panel.addAndMakeVisible (inside);
    inside.setBounds (panel.getLocalBounds().reduced (100));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return behind.paints > 0 && inside.paints > 0; }));

    const auto behindBefore = behind.paints;
    for (int frame = 0; frame < 10; ++frame)
    {
        const auto insideBefore = inside.paints;
        panel.repaint();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return inside.paints > insideBefore; })) << "frame " << frame;
    }
    EXPECT_EQ (behind.paints, behindBefore);
}
