#include "processor/GaldrenAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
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

    std::atomic<bool> audioDone { false };
    std::thread audio ([&processor, &audioDone] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 40; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        audioDone = true;
    });

    // The editor's 16 ms timer, the processor's first tick and its async updates run here.
    const auto defaultPreset = home.getFolder().getChildFile (".config/huxDSP/Galdren/Presets/Factory/Default.hux");
    const auto settled = pumpMessagesUntil ([&] { return audioDone && defaultPreset.existsAsFile(); });
    audio.join();

    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (settled) << "the processor's first tick installs the presets";
    window.clearContentComponent();
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
