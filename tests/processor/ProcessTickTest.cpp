#include "StateTestHelpers.h"
#include "processor/ProcessTick.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Tick = juce::SharedResourcePointer<ProcessTick>;
} // namespace

// The descriptor's periods reach the message thread through its loop, until the timer stops.
TEST (MessageLoopTimer, CallsBackOnTheMessageThreadWhileRunning)
{
    int calls = 0;
    bool onMessageThread = true;
    MessageLoopTimer timer ([&] {
        ++calls;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    });
    EXPECT_FALSE (timer.isRunning());

    timer.start (ProcessTick::periodMs);
    EXPECT_TRUE (timer.isRunning());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return calls >= 3; }));
    EXPECT_TRUE (onMessageThread);

    timer.stop();
    EXPECT_FALSE (timer.isRunning());
}

// Subscribers tick in the order they came; one that comes during a tick starts with the next,
// one that ends during a tick (its own call included) is not called again, and the ticks stop
// with the last one.
TEST (ProcessTick, CallsItsSubscribersInOrderAndStopsWithTheLast)
{
    Tick tick;
    ASSERT_EQ (tick->getNumSubscriptions(), 0);
    EXPECT_FALSE (tick->isTicking());

    std::vector<juce::String> calls;
    std::unique_ptr<ProcessTick::Subscription> first, second, late;
    first = std::make_unique<ProcessTick::Subscription> ([&] { calls.push_back ("first"); });
    EXPECT_TRUE (tick->isTicking());
    second = std::make_unique<ProcessTick::Subscription> ([&] {
        calls.push_back ("second");
        if (late == nullptr)
            late = std::make_unique<ProcessTick::Subscription> ([&] {
                calls.push_back ("late");
                late.reset();
            });
    });

    tick->tickNow();
    EXPECT_EQ (calls, (std::vector<juce::String> { "first", "second" }));

    calls.clear();
    tick->tickNow();
    EXPECT_EQ (calls, (std::vector<juce::String> { "first", "second", "late" }));
    EXPECT_EQ (late, nullptr);
    EXPECT_EQ (tick->getNumSubscriptions(), 2);

    first.reset();
    EXPECT_TRUE (tick->isTicking());
    second.reset();
    EXPECT_EQ (tick->getNumSubscriptions(), 0);
    EXPECT_FALSE (tick->isTicking());
}

// However many processors a host holds, they share the process's one tick, and one tick takes up
// what each was asked on another thread; none keeps a timer of its own.
TEST (ProcessTick, EightProcessorsShareOneTickThatTakesUpTheirRequestsFromOtherThreads)
{
    TemporaryHome home; // the first tick installs the presets
    Tick tick;
    std::vector<std::unique_ptr<GaldrenAudioProcessor>> processors;
    for (int i = 0; i < 8; ++i)
        processors.push_back (std::make_unique<GaldrenAudioProcessor>());
    EXPECT_EQ (tick->getNumSubscriptions(), 8);
    EXPECT_TRUE (tick->isTicking());

    tick->tickNow();
    dispatchPendingMessages();
    for (auto& processor : processors)
        ASSERT_FALSE (processor->isPresetModified());

    std::thread host ([&] {
        for (auto& processor : processors)
            setPlainValue (*processor, ParameterIds::gleanBass, 8.0f);
    });
    host.join();
    for (auto& processor : processors)
        ASSERT_FALSE (processor->isUpdatePending()) << "nothing is posted from the host's thread";

    tick->tickNow();
    for (size_t i = 0; i < processors.size(); ++i)
        EXPECT_TRUE (processors[i]->isPresetModified()) << "processor " << i;

    processors.clear();
    EXPECT_FALSE (tick->isTicking());
}

namespace
{
class LastSubscriptionOnAnotherThread : public ::testing::TestWithParam<int>
{
};
} // namespace

// A host that lets go of its only instance on a thread of its own, while the message loop runs:
// the tick ends with the last subscription at any moment, one the loop has just seen come due
// included, and nothing of it is used after it is gone.
TEST_P (LastSubscriptionOnAnotherThread, EndsWhileTheLoopRuns)
{
    const auto rounds = GetParam();
    std::atomic<bool> done { false };
    std::atomic<int> calls { 0 };

    std::thread host ([&] {
        juce::Random random (7);

        for (int round = 0; round < rounds; ++round)
        {
            ProcessTick::Subscription only ([&] { ++calls; });
            // Long enough for a tick or so to come due, ending anywhere near the next one.
            std::this_thread::sleep_for (std::chrono::microseconds (15000 + random.nextInt (4000)));
        }

        done = true;
    });

    EXPECT_TRUE (pumpMessagesUntil ([&] { return done.load(); }, 600000));
    host.join();
    EXPECT_GT (calls.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (ProcessTick, LastSubscriptionOnAnotherThread, ::testing::Values (60));
INSTANTIATE_TEST_SUITE_P (Slow, LastSubscriptionOnAnotherThread, ::testing::Values (600));

// A process at its descriptor limit gets no timer descriptor: the periods then come from a
// juce::Timer, on the message thread as before, until the timer stops.
TEST (MessageLoopTimer, CallsBackWithoutAFreeDescriptor)
{
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &previous), 0);

    // Every descriptor below the lowest free one is in use: that one becomes the limit.
    const auto lowestFree = dup (0);
    ASSERT_GE (lowestFree, 0);
    close (lowestFree);
    auto limited = previous;
    limited.rlim_cur = (rlim_t) lowestFree;
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &limited), 0);
    ASSERT_LT (dup (0), 0) << "no descriptor left";

    int calls = 0;
    auto timer = std::make_unique<MessageLoopTimer> ([&calls] { ++calls; });
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &previous), 0);

    timer->start (ProcessTick::periodMs);
    EXPECT_TRUE (timer->isRunning());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return calls >= 3; }));

    timer->stop();
    EXPECT_FALSE (timer->isRunning());
    const auto callsWhenStopped = calls;
    timer.reset();
    dispatchPendingMessages();
    EXPECT_EQ (calls, callsWhenStopped);
}
