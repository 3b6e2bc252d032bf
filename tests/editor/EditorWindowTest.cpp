#include "processor/GaldrenAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

// Hosts and plug-in validators open the editor in a real window; it must come up at its size,
// run its timer beside a running audio thread and go away cleanly.
TEST (GaldrenAudioProcessorEditor, OpensInAWindowWhileAudioRunsAndClosesCleanly)
{
    TemporaryHome home; // the processor's first timer tick installs the presets
    GaldrenAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 992);
    EXPECT_EQ (editor->getHeight(), 720);

    juce::DocumentWindow window ("GALDREN", juce::Colours::black, juce::DocumentWindow::closeButton, true);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (! stop)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5)); // about a device's pace
        }
    });

    // The editor's 16 ms timer, the processor's first tick and its async updates run here, for
    // 40 blocks of audio and until the first tick has written the default preset.
    const auto defaultPreset = home.getFolder().getChildFile (".config/huxDSP/Galdren/Presets/Factory/Default.hux");
    EXPECT_TRUE (messagepump::until ([&] { return blocks >= 40 && defaultPreset.existsAsFile(); }));
    stop = true;
    audio.join();

    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isVisible());
    window.clearContentComponent();
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
