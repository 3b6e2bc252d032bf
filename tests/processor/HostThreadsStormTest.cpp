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

// Hosts play and release instances on threads of their own while the message thread ticks:
// each instance's pick-up of its cab selections runs there, beside whatever its host thread does
// (a DAW closing a project releases and ends every instance at once). Instances are made and
// ended on the message thread, as VST3 hosts do. Run in the AddressSanitizer
// build (-DGALDREN_SANITIZE=address), where a touch of freed memory fails the test; in the normal
// build every block must stay finite.
namespace
{
struct Storm
{
    const char* name;
    int threads;
    int instancesPerThread;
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

/** One host thread's life: instances one after another, each prepared, played, given states and
    selections, reset and released at random, then ended. */
void playInstances (int thread, int instances, std::atomic<bool>& allFinite)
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

    for (int instance = 0; instance < instances; ++instance)
    {
        std::unique_ptr<GaldrenAudioProcessor> made;
        onMessageThread ([&] { made = std::make_unique<GaldrenAudioProcessor>(); });
        auto& processor = *made;
        const auto rate = rates[random() % std::size (rates)];
        const auto blockSize = blockSizes[random() % std::size (blockSizes)];
        processor.prepareToPlay (rate, blockSize);

        const auto input = testsignals::pluckedString (rate, 110.0, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto* cab1 = processor.valueTreeState.getParameter (ParameterIds::cab1Index);
        auto* cab2 = processor.valueTreeState.getParameter (ParameterIds::cab2Index);

        for (int block = 0, blocks = 50 + (int) (random() % 400); block < blocks; ++block)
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
            if (chance (2))
                processor.getStateInformation (lastState);
            if (chance (2) && lastState.getSize() > 0)
                processor.setStateInformation (lastState.getData(), (int) lastState.getSize());
            if (chance (1))
                processor.reset();

            if (chance (2))
            {
                // Deactivated, perhaps ended too a little later, and prepared again.
                release (processor);
                processor.prepareToPlay (rate, blockSize);
            }
        }

        release (processor);
        onMessageThread ([&] { made.reset(); });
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
            playInstances (thread, GetParam().instancesPerThread, allFinite);
            ++threadsDone;
        });

    const auto finished = pumpMessagesUntil ([&] { return threadsDone.load() == GetParam().threads; }, 1800000);

    for (auto& thread : threads)
        thread.join();

    EXPECT_TRUE (finished);
    EXPECT_TRUE (allFinite.load());
}

INSTANTIATE_TEST_SUITE_P (ProcessorThreads, HostThreadsStorm, ::testing::Values (Storm { "EightThreads", 8, 3 }),
                          [] (const auto& info) { return std::string (info.param.name); });
INSTANTIATE_TEST_SUITE_P (Slow, HostThreadsStorm, ::testing::Values (Storm { "EightThreads", 8, 20 }),
                          [] (const auto& info) { return std::string (info.param.name); });
