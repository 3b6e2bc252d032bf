#include "StateTestHelpers.h"
#include "processor/ProcessTick.h"
#include "support/ChildProgram.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Tick = juce::SharedResourcePointer<ProcessTick>;

/** Holds the thread that reads a chosen timer descriptor's period, right after the read, until
    released: the message loop has seen a tick come due and is about to run it. Every read of
    this test program passes through it (see read below). */
class TimerReadHold
{
public:
    static TimerReadHold& get()
    {
        static TimerReadHold hold;
        return hold;
    }

    /** Holds the next read of a period from this descriptor. */
    void arm (int descriptor)
    {
        held.reset();
        released.reset();
        armed = descriptor;
    }

    bool awaitHeld (int timeoutMs) { return held.wait (timeoutMs); }
    void release() { released.signal(); }

    void afterRead (int descriptor, ssize_t bytesRead)
    {
        auto expected = descriptor;
        if (bytesRead != (ssize_t) sizeof (std::uint64_t) || ! armed.compare_exchange_strong (expected, -1))
            return;

        held.signal();
        released.wait (60000);
    }

private:
    std::atomic<int> armed { -1 };
    juce::WaitableEvent held { true }, released { true };
};

/** The process's timer descriptors. */
std::set<int> timerDescriptors()
{
    std::set<int> found;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
    {
        std::error_code error;
        if (std::filesystem::read_symlink (entry.path(), error) == "anon_inode:[timerfd]")
            found.insert (std::stoi (entry.path().filename().string()));
    }
    return found;
}
} // namespace

// Every read of this test program comes here before the C library's, so that TimerReadHold can
// hold the loop between reading a timer and calling back, where no code of the test runs.
extern "C" ssize_t read (int descriptor, void* buffer, size_t size)
{
    using Read = ssize_t (*) (int, void*, size_t);
    static const auto next = reinterpret_cast<Read> (dlsym (RTLD_NEXT, "read"));
    const auto bytesRead = next (descriptor, buffer, size);
    TimerReadHold::get().afterRead (descriptor, bytesRead);
    return bytesRead;
}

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

// The same just as the loop has read the timer, the moment held open: the tick that came due
// runs without the instance, and calls nothing that ended.
TEST_P (LastSubscriptionOnAnotherThread, EndsJustAfterTheLoopReadTheTimer)
{
    for (int round = 0; round < GetParam(); ++round)
    {
        std::atomic<int> calls { 0 }, callsWhenEnded { -1 };
        std::atomic<bool> held { false }, done { false };
        size_t newTimers = 0;

        std::thread host ([&] {
            const auto before = timerDescriptors();
            auto only = std::make_unique<ProcessTick::Subscription> ([&] { ++calls; });
            std::vector<int> added;
            for (auto descriptor : timerDescriptors())
                if (before.count (descriptor) == 0)
                    added.push_back (descriptor);

            newTimers = added.size();
            if (newTimers == 1)
            {
                TimerReadHold::get().arm (added.front());
                held = TimerReadHold::get().awaitHeld (20000);
            }

            only.reset();
            callsWhenEnded = calls.load();
            TimerReadHold::get().release();
            done = true;
        });

        EXPECT_TRUE (pumpMessagesUntil ([&] { return done.load(); }));
        host.join();
        ASSERT_EQ (newTimers, 1u) << "the subscription brings the process's only tick";
        ASSERT_TRUE (held.load()) << "round " << round;
        EXPECT_EQ (calls.load(), callsWhenEnded.load()) << "round " << round;
    }
}

// The same while the loop is inside the subscription's own call, which goes on once the end has
// returned: the end waits for nothing, the call still has what it captured, and no call follows.
TEST_P (LastSubscriptionOnAnotherThread, EndsDuringItsOwnCall)
{
    for (int round = 0; round < GetParam(); ++round)
    {
        std::atomic<int> calls { 0 };
        std::atomic<bool> ended { false }, endedDuringTheCall { false }, entered { false }, done { false };
        juce::WaitableEvent inCall { true };

        std::thread host ([&] {
            auto captured = std::make_shared<int> (round);
            auto only = std::make_unique<ProcessTick::Subscription> ([&, captured] {
                if (calls++ > 0)
                    return;
                inCall.signal();
                endedDuringTheCall = pollUntil ([&] { return ended.load(); });
                EXPECT_EQ (*captured, round);
            });
            captured.reset();

            entered = inCall.wait (20000);
            only.reset();
            ended = true;
            done = true;
        });

        EXPECT_TRUE (pumpMessagesUntil ([&] { return done.load(); }));
        host.join();
        EXPECT_TRUE (pumpPostedMessages());
        ASSERT_TRUE (entered.load()) << "round " << round;
        EXPECT_TRUE (endedDuringTheCall.load()) << "round " << round;
        EXPECT_EQ (calls.load(), 1) << "round " << round;
    }
}

// A host that ends one instance while another's call is under way and waiting (as one that calls
// into the host might, for a lock the host holds) is not held up.
TEST (ProcessTick, AnEndWaitsForNoOtherSubscriptionsCall)
{
    Tick tick;
    std::atomic<int> calls { 0 };
    std::atomic<bool> ended { false }, endedDuringTheOtherCall { false };
    juce::WaitableEvent inCall { true };
    auto ending = std::make_unique<ProcessTick::Subscription> ([] {});
    const ProcessTick::Subscription busy ([&] {
        if (calls++ > 0)
            return;
        inCall.signal();
        endedDuringTheOtherCall = pollUntil ([&] { return ended.load(); });
    });

    std::thread host ([&] {
        if (inCall.wait (20000))
            ending.reset();
        ended = true;
    });

    tick->tickNow();
    host.join();
    EXPECT_TRUE (endedDuringTheOtherCall.load());
}

INSTANTIATE_TEST_SUITE_P (ProcessTick, LastSubscriptionOnAnotherThread, ::testing::Values (60));
INSTANTIATE_TEST_SUITE_P (Slow, LastSubscriptionOnAnotherThread, ::testing::Values (600));

namespace
{
/** A timer made while the process has no descriptor to spare. */
std::unique_ptr<MessageLoopTimer> makeWithoutAFreeDescriptor (std::function<void()> callback)
{
    rlimit previous {};
    if (getrlimit (RLIMIT_NOFILE, &previous) != 0)
        return {};

    // Every descriptor below the lowest free one is in use: that one becomes the limit.
    const auto lowestFree = dup (0);
    if (lowestFree < 0)
        return {};
    close (lowestFree);
    auto limited = previous;
    limited.rlim_cur = (rlim_t) lowestFree;
    if (setrlimit (RLIMIT_NOFILE, &limited) != 0)
        return {};
    EXPECT_LT (dup (0), 0) << "no descriptor left";

    auto timer = std::make_unique<MessageLoopTimer> (std::move (callback));
    EXPECT_EQ (setrlimit (RLIMIT_NOFILE, &previous), 0);
    return timer;
}
} // namespace

// A process at its descriptor limit gets no timer descriptor: the periods then come from a
// juce::Timer, on the message thread as before, until the timer stops.
TEST (MessageLoopTimer, CallsBackWithoutAFreeDescriptor)
{
    int calls = 0;
    auto timer = makeWithoutAFreeDescriptor ([&calls] { ++calls; });
    ASSERT_NE (timer, nullptr);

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

// The same stopped on another thread while its callback runs, which waits for the stop (as a
// tick's function may wait for a lock that the stopping thread holds): the stop returns at once,
// and no call follows.
TEST (MessageLoopTimer, StopsOnAnotherThreadWithoutAFreeDescriptorWhileItCallsBack)
{
    std::atomic<int> calls { 0 };
    std::atomic<bool> stopped { false }, stoppedDuringTheCallback { false };
    juce::WaitableEvent inCallback { true };
    auto timer = makeWithoutAFreeDescriptor ([&] {
        if (calls++ > 0)
            return;
        inCallback.signal();
        stoppedDuringTheCallback = pollUntil ([&] { return stopped.load(); });
    });
    ASSERT_NE (timer, nullptr);

    std::thread other ([&] {
        if (inCallback.wait (20000))
            timer->stop();
        stopped = true;
    });

    timer->start (ProcessTick::periodMs);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return stopped.load(); }));
    other.join();
    EXPECT_TRUE (stoppedDuringTheCallback.load());
    EXPECT_FALSE (timer->isRunning());
    EXPECT_TRUE (pumpPostedMessages());
    EXPECT_EQ (calls.load(), 1);
}
