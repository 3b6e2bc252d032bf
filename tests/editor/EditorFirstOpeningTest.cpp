#include "editor/GaldrenAudioProcessorEditor.h"
#include "processor/GaldrenAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>

namespace
{
constexpr int blockSize = 128;
constexpr long blocksPerStretch = 400;

/** A host's audio thread: blocks of 128 samples through the processor, about one a millisecond,
    publishing after each block how many page faults the thread has taken so far. */
class PlayingHost
{
public:
    explicit PlayingHost (GaldrenAudioProcessor& p)
        : processor (p)
    {
        processor.prepareToPlay (48000.0, blockSize);
        thread = std::thread ([this]
                              { play(); });
    }

    ~PlayingHost()
    {
        stop = true;
        thread.join();
    }

    /** The page faults the audio thread has taken while the job ran on the message thread and
        the message loop then ran on for a stretch of blocks (-1 when the blocks stopped). */
    long faultsAround (const std::function<void()>& job)
    {
        const auto faultsBefore = faults.load();
        job();
        const auto lastBlock = blocks.load();

        if (! pumpMessagesUntil ([&]
                                 { return blocks.load() >= lastBlock + blocksPerStretch; }))
            return -1;

        return faults.load() - faultsBefore;
    }

private:
    void play()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (! stop)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);

            rusage usage{};
            getrusage (RUSAGE_THREAD, &usage);
            faults = usage.ru_minflt + usage.ru_majflt;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    GaldrenAudioProcessor& processor;
    std::atomic<long> blocks{ 0 }, faults{ 0 };
    std::atomic<bool> stop{ false };
    std::thread thread;
};

/** Plays, opens the editor in a window for the first time in this process while it plays, and
    exits with 0 when the audio thread took no more page faults around the opening than in as
    many blocks before it (with a little room). */
[[noreturn]] void openTheEditorForTheFirstTimeWhilePlaying()
{
    TemporaryHome home;
    GaldrenAudioProcessor processor;
    long before = -1, around = -1;
    {
        PlayingHost host (processor);
        host.faultsAround ([] {}); // the blocks' buffers are touched for the first time
        before = host.faultsAround ([] {});

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<juce::DocumentWindow> window;
        around = host.faultsAround ([&]
                                    {
            editor.reset (processor.createEditor());
            window = std::make_unique<juce::DocumentWindow> ("GALDREN", juce::Colours::black, juce::DocumentWindow::closeButton, true);
            window->setContentNonOwned (editor.get(), true);
            window->setVisible (true);
            pumpMessagesUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }); });

        window->clearContentComponent();
        processor.editorBeingDeleted (editor.get());
    }

    std::fprintf (stderr, "page faults of the audio thread: %ld in %ld blocks before the editor opened, %ld from its opening to %ld blocks after\n", before, blocksPerStretch, around, blocksPerStretch);
    std::_Exit (before >= 0 && around >= 0 && around <= before + 16 ? 0 : 1);
}
} // namespace

// The first window of a process sets up the window system, and JUCE asks child programs for the
// theme and the display scale then. A child started by copying the address space (fork) makes
// every page the audio thread writes afterwards fault once, which stalls playback in a host.
// The opening runs in a process of its own, so that it is the first there.
TEST (GaldrenAudioProcessorEditorFirstOpening, CostsThePlayingAudioThreadNoPageFaults)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (openTheEditorForTheFirstTimeWhilePlaying(), ::testing::ExitedWithCode (0), "");
}
