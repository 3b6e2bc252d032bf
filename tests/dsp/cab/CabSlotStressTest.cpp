#include "TestIrs.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

// Hand-over tests, run longer in the ThreadSanitizer build (-DGALDREN_SANITIZE=thread), where any
// race report fails them; in the normal build the slot's state after the storm is checked.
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

    /** Half a second of DC through the slot in blocks: the output. */
    std::vector<float> playDc()
    {
        std::vector<float> out ((size_t) sampleRate / 2, 1.0f);

        for (size_t start = 0; start < out.size(); start += blockSize)
        {
            float* channels[] = { out.data() + start };
            juce::dsp::AudioBlock<float> block (channels, 1, std::min ((size_t) blockSize, out.size() - start));
            slot.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        return out;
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

    // Afterwards the slot takes a selection as the editor's tick brings it in (a hand-over left
    // pending by the storm first plays out) and plays it as a slot that never saw the storm.
    s.slot.setFactoryIndex (3);

    for (int tick = 0; tick < 2; ++tick)
    {
        s.slot.update();
        s.playDc();
    }

    StressedSlot reference;
    reference.slot.resetToIndex (3);
    const auto played = s.playDc();

    EXPECT_TRUE (testsignals::allFinite (played.data(), (int) played.size()));
    EXPECT_NEAR (played.back(), reference.playDc().back(), 1.0e-6f);
}

namespace
{
/** A path of the audio thread's that touches a slot's engines, as a thread of the host's takes
    it while no block is processed: releasing resources clears the tails, a chain that rejoins
    another takes over its slots' running state. */
struct EnginePath
{
    const char* name;
    void (*run) (CabSlot& released, CabSlot& partner);
};

const EnginePath enginePaths[] = {
    { "ForgetTails", [] (CabSlot& released, CabSlot&) { released.forgetTails(); } },
    { "TakeOverInto", [] (CabSlot& released, CabSlot& partner) { released.takeOverFrom (partner); } },
    { "TakeOverFrom", [] (CabSlot& released, CabSlot& partner) { partner.takeOverFrom (released); } },
};

class CabSlotReleasedWhileTicking : public ::testing::TestWithParam<EnginePath>
{
};
} // namespace

// A reset slot is not ready, so the message thread's next update reloads both engines (their
// memory is freed and allocated anew). A host thread that releases a slot touches its engines
// only as the audio thread does: not while they are being reloaded. Under AddressSanitizer a
// touch of the freed memory fails the test; in the normal build it corrupts the heap.
TEST_P (CabSlotReleasedWhileTicking, LeavesTheEnginesToTheReload)
{
    StressedSlot s, partner;
    partner.slot.resetToIndex (1);

    std::atomic<bool> stop { false };
    std::atomic<int> updates { 0 };

    std::thread message ([&] {
        while (! stop.load())
        {
            s.slot.update();
            ++updates;
        }
    });

    for (int round = 0; round < rounds; ++round)
    {
        s.slot.resetToIndex (1 + round % 3);
        s.slot.reset();

        // Until the message thread has been round twice, so a reload ran meanwhile.
        for (const auto target = updates.load() + 2; updates.load() < target;)
            GetParam().run (s.slot, partner.slot);
    }

    stop = true;
    message.join();

    // The slot plays as one that never saw the storm.
    s.slot.resetToIndex (2);
    StressedSlot reference;
    reference.slot.resetToIndex (2);
    const auto played = s.playDc();

    EXPECT_TRUE (testsignals::allFinite (played.data(), (int) played.size()));
    EXPECT_NEAR (played.back(), reference.playDc().back(), 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (CabSlotStress, CabSlotReleasedWhileTicking, ::testing::ValuesIn (enginePaths),
                          [] (const auto& info) { return std::string (info.param.name); });
