#include "TestIrs.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

// Hand-over tests for the ThreadSanitizer build (-DGALDREN_SANITIZE=thread), where they run
// longer; in the normal build they only smoke-test the same paths.
namespace
{
#if defined(__SANITIZE_THREAD__)
constexpr int rounds = 400;
#else
constexpr int rounds = 40;
#endif

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

struct StressedSlot
{
    StressedSlot()
    {
        slot.setFactoryIrs (wavs.list());
        slot.setUserIrBank (&bank);
        slot.prepare ({ sampleRate, blockSize, 1 });
        publish (0);
    }

    void publish (int round)
    {
        AmpCore::UserIRBank::List irs;
        for (int i = 0; i < 1 + round % 3; ++i)
            irs.push_back (testirs::makeUserIr (sampleRate, 0.1f * (float) (i + round % 5), "ir" + juce::String (i)));
        AmpCore::publishUserIrBank (bank, std::move (irs));
    }

    testirs::FactoryWavs wavs { sampleRate, { 0.0f, 0.5f, -0.5f } };
    AmpCore::UserIRBank bank;
    CabSlot slot;
};
} // namespace

TEST (CabSlotStress, UpdateProcessPublishAndSelectionOnThreeThreads)
{
    StressedSlot s;
    s.slot.resetToIndex (1);

    std::atomic<bool> stop { false };
    std::atomic<bool> allFinite { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        std::vector<float> samples (blockSize);
        float* channels[] = { samples.data() };
        juce::dsp::AudioBlock<float> block (channels, 1, blockSize);

        for (int n = 0; ! stop.load(); ++n)
        {
            std::fill (samples.begin(), samples.end(), 0.5f);
            s.slot.process (juce::dsp::ProcessContextReplacing<float> (block));
            if (! testsignals::allFinite (samples.data(), blockSize))
                allFinite = false;
            s.slot.setFactoryIndex (1 + n % 3); // the processor's audio block selects too
            ++blocks;
        }
    });

    // The state-restoring thread: publishes banks and selects.
    std::thread restorer ([&] {
        for (int round = 0; round < rounds; ++round)
        {
            s.publish (round);
            s.slot.setUserIndex (round % 4);
            s.slot.setFactoryIndex (1 + round % 3);

            for (const auto target = blocks.load() + 1; blocks.load() < target;)
                std::this_thread::yield();
        }
    });

    // The message thread. Letting 0 to 3 blocks pass after each update makes most updates load
    // and others meet a hand-over in progress.
    for (int round = 0; round < rounds; ++round)
    {
        if (round % 5 == 0)
            s.slot.clearUserIndex();
        s.slot.update();

        for (const auto target = blocks.load() + round % 4; blocks.load() < target;)
            std::this_thread::yield();
    }

    restorer.join();
    stop = true;
    audio.join();
    EXPECT_TRUE (allFinite.load());
}

TEST (CabSlotStress, UpdateLeavesTheEnginesAloneWhilePrepareOrReleaseRuns)
{
    StressedSlot s;
    std::atomic<bool> stop { false };

    std::thread message ([&] {
        for (int round = 0; ! stop.load(); ++round)
        {
            s.slot.setFactoryIndex (1 + round % 3);
            s.slot.update();
        }
    });

    for (int round = 0; round < rounds / 4; ++round)
    {
        s.slot.prepare ({ sampleRate, blockSize, 1 });
        s.slot.resetToIndex (1 + round % 3);
        s.slot.reset();
    }

    stop = true;
    message.join();
}
