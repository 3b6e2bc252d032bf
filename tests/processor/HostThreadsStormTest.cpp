#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "support/MessagePump.h"
#include "support/Signals.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

// Hosts make, play, release and end instances on threads of their own while the message thread
// runs each instance's callbacks: the tick's pick-up of its cab selections, its async update,
// its parameter tree's timer and its change messages (a DAW closing a project releases and ends
// every instance at once, on whichever thread). Some instances are made, saved, restored or ended
// on the message thread, as VST3 hosts do, and some are listened to there for a while, as an open
// editor does. Run in the AddressSanitizer build (-DGALDREN_SANITIZE=address), where a touch of
// freed memory fails the test; in the normal build every block must stay finite.
namespace
{
struct Storm
{
    const char* name;
    int threads;
    int instancesPerThread;
    int minBlocks, maxBlocks; // an instance's life
};

class HostThreadsStorm : public ::testing::TestWithParam<Storm>
{
};

/** Runs function on the message thread, which the test pumps, and waits for it. */
template <typename Function>
void onMessageThread (Function function)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* data) -> void* {
        (*static_cast<Function*> (data))();
        return nullptr;
    }, &function);
}

/** What an open editor does with the change messages: takes them on the message thread. */
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

/** One host thread's life: instances one after another, each made here or on the message
    thread, prepared, played, given states and selections, reset and released at random, then
    ended here or on the message thread. */
void playInstances (int thread, const Storm& storm, std::atomic<bool>& allFinite)
{
    std::mt19937 random (0x535c4e0u + (unsigned) thread);
    const auto chance = [&] (int percent) { return (int) (random() % 100) < percent; };
    const double rates[] = { 44100.0, 48000.0 };
    const int blockSizes[] = { 32, 64, 128, 512 };
    juce::MemoryBlock lastState;

    // Released (deactivated), then often released again (ended) after the host has saved the
    // state a few times: meanwhile the message thread's tick may be reloading the cab engines.
    const auto release = [&] (GaldrenAudioProcessor& processor) {
        processor.releaseResources();

        if (chance (50))
        {
            for (auto saves = random() % 16; saves > 0; --saves)
                processor.getStateInformation (lastState);

            processor.releaseResources();
        }
    };

    for (int instance = 0; instance < storm.instancesPerThread; ++instance)
    {
        std::unique_ptr<GaldrenAudioProcessor> made;
        if (chance (25))
            onMessageThread ([&] { made = std::make_unique<GaldrenAudioProcessor>(); });
        else
            made = std::make_unique<GaldrenAudioProcessor>();
        auto& processor = *made;

        ChangeCounter listener;
        const auto listened = chance (30);
        if (listened)
            onMessageThread ([&] { processor.addChangeListener (&listener); });

        const auto rate = rates[random() % std::size (rates)];
        const auto blockSize = blockSizes[random() % std::size (blockSizes)];
        processor.prepareToPlay (rate, blockSize);

        const auto input = testsignals::pluckedString (rate, 110.0, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto* cab1 = processor.valueTreeState.getParameter (ParameterIds::cab1Index);
        auto* cab2 = processor.valueTreeState.getParameter (ParameterIds::cab2Index);
        auto* bass = processor.valueTreeState.getParameter (ParameterIds::gleanBass);
        const auto blocks = storm.minBlocks + (int) (random() % (unsigned) (storm.maxBlocks - storm.minBlocks + 1));

        for (int block = 0; block < blocks; ++block)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input.data(), blockSize);

            processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                if (! testsignals::allFinite (buffer.getReadPointer (c), blockSize))
                    allFinite = false;

            if (chance (5))
                cab1->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);
            if (chance (5))
                cab2->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);
            if (chance (5))
                bass->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);
            if (chance (2))
                processor.getStateInformation (lastState);
            if (chance (2) && lastState.getSize() > 0)
                processor.setStateInformation (lastState.getData(), (int) lastState.getSize());
            if (chance (1) && lastState.getSize() > 0)
                onMessageThread ([&] { processor.setStateInformation (lastState.getData(), (int) lastState.getSize()); });
            if (chance (1))
                processor.reset();

            if (chance (2))
            {
                // Deactivated, perhaps ended too a little later, and prepared again.
                release (processor);
                processor.prepareToPlay (rate, blockSize);
            }
        }

        // As the host closes the editor, then the instance: change messages may be on their way.
        if (listened)
            onMessageThread ([&] { processor.removeChangeListener (&listener); });

        release (processor);
        if (chance (25))
            onMessageThread ([&] { made.reset(); });
        else
            made.reset();
    }
}
} // namespace

TEST_P (HostThreadsStorm, InstancesLiveAndEndOnHostThreadsWhileTheMessageThreadTicks)
{
    const TemporaryHome home;
    std::atomic<bool> allFinite { true };
    std::atomic<int> threadsDone { 0 };
    std::vector<std::thread> threads;

    for (int thread = 0; thread < GetParam().threads; ++thread)
        threads.emplace_back ([&, thread] {
            playInstances (thread, GetParam(), allFinite);
            ++threadsDone;
        });

    const auto finished = pumpMessagesUntil ([&] { return threadsDone.load() == GetParam().threads; }, 1800000);

    for (auto& thread : threads)
        thread.join();

    EXPECT_TRUE (finished);
    EXPECT_TRUE (allFinite.load());
}

// Long lives play many blocks with the cab engines reloading; short ones end many instances
// while their callbacks come and go on the message thread.
INSTANTIATE_TEST_SUITE_P (ProcessorThreads, HostThreadsStorm,
                          ::testing::Values (Storm { "LongLives", 8, 3, 50, 450 }, Storm { "ShortLives", 8, 40, 0, 10 }),
                          [] (const auto& info) { return std::string (info.param.name); });
INSTANTIATE_TEST_SUITE_P (Slow, HostThreadsStorm,
                          ::testing::Values (Storm { "LongLives", 8, 20, 50, 450 }, Storm { "ShortLives", 8, 300, 0, 10 }),
                          [] (const auto& info) { return std::string (info.param.name); });
