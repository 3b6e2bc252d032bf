#include "support/ChildProgram.h"
#include "support/MessagePump.h"
#include "support/ThreadStates.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <unistd.h>

// A juce::Timer, juce::AsyncUpdater or juce::ChangeBroadcaster stopped or destroyed on another
// thread while the message thread runs its callback: the stop returns once the callback has
// returned, so the object (a plug-in instance that a host ends on a thread of its own) may go,
// and a restart made by that callback does not outlive the stop.
namespace
{
/** A JUCE object whose callback the message thread runs; the callback calls the test's function,
    which outlives the object. */
class Subject
{
public:
    virtual ~Subject() = default;
    /** A callback is to come. Message thread. */
    virtual void arm() = 0;
    /** None is to come (stopTimer, cancelPendingUpdate). */
    virtual void disarm() = 0;
    virtual bool isArmed() const = 0;

    const std::function<void()>* callback = nullptr;
};

class TimerSubject : public Subject,
                     private juce::Timer
{
public:
    ~TimerSubject() override { stopTimer(); }
    void arm() override { startTimer (1); }
    void disarm() override { stopTimer(); }
    bool isArmed() const override { return isTimerRunning(); }

private:
    void timerCallback() override { (*callback)(); }
};

class UpdaterSubject : public Subject,
                       private juce::AsyncUpdater
{
public:
    ~UpdaterSubject() override { cancelPendingUpdate(); }
    void arm() override { triggerAsyncUpdate(); }
    void disarm() override { cancelPendingUpdate(); }
    bool isArmed() const override { return isUpdatePending(); }

private:
    void handleAsyncUpdate() override { (*callback)(); }
};

/** A broadcaster whose listener outlives it (the broadcaster is destroyed first). */
class BroadcasterSubject : public Subject
{
public:
    BroadcasterSubject() { broadcaster.addChangeListener (&listener); }
    void arm() override { broadcaster.sendChangeMessage(); }
    void disarm() override {}
    bool isArmed() const override { return false; }

private:
    struct Listener : juce::ChangeListener
    {
        explicit Listener (Subject& s) : subject (s) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { (*subject.callback)(); }
        Subject& subject;
    };

    Listener listener { *this };
    juce::ChangeBroadcaster broadcaster;
};

struct Ending
{
    const char* name;
    std::function<std::unique_ptr<Subject>()> make;
    bool destroyed; // else disarmed, by a callback that arms it again
};

void PrintTo (const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class JuceCallbacksEndBeforeStop : public ::testing::TestWithParam<Ending>
{
};

class JuceCallbacksEndUnderTheMessageManagerLock : public ::testing::TestWithParam<Ending>
{
};

template <typename Type>
std::function<std::unique_ptr<Subject>()> maker()
{
    return [] { return std::make_unique<Type>(); };
}
} // namespace

// The callback holds on until the ending thread waits (sleeps) or has finished, then arms its
// object again and runs the messages meanwhile, as a modal loop would: nothing calls back again.
TEST_P (JuceCallbacksEndBeforeStop, OnAnotherThreadWhileTheCallbackRuns)
{
    auto subject = GetParam().make();
    auto* const endingSubject = subject.get(); // the callback reaches it while it ends
    std::atomic<int> calls { 0 };
    std::atomic<pid_t> ender { 0 };
    std::atomic<bool> ending { false }, ended { false }, endedDuringTheCallback { false };
    juce::WaitableEvent inCallback { true };

    const std::function<void()> callback = [&] {
        if (calls++ > 0)
            return;
        inCallback.signal();
        pollUntil ([&] { return ended.load() || (ending.load() && isSleeping (ender.load())); });
        endedDuringTheCallback = ended.load();

        if (! endedDuringTheCallback)
        {
            endingSubject->arm();
            pumpPostedMessages();
        }
    };
    subject->callback = &callback;

    std::thread other ([&] {
        ender = gettid();
        if (inCallback.wait (20000))
        {
            ending = true;
            if (GetParam().destroyed)
                subject.reset();
            else
                subject->disarm();
        }
        ended = true;
    });

    subject->arm();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ended.load(); }));
    other.join();
    EXPECT_EQ (calls.load(), 1);
    EXPECT_FALSE (endedDuringTheCallback.load());

    if (! GetParam().destroyed)
    {
        EXPECT_FALSE (subject->isArmed()) << "the callback's restart was undone";
        EXPECT_TRUE (pumpPostedMessages());
        EXPECT_EQ (calls.load(), 1);
    }
}

// A callback that ends its own object on the message thread goes on at once, as before.
TEST_P (JuceCallbacksEndBeforeStop, InsideItsOwnCallback)
{
    auto subject = GetParam().make();
    int calls = 0;

    const std::function<void()> callback = [&] {
        ++calls;
        if (GetParam().destroyed)
            subject.reset();
        else
            subject->disarm();
    };
    subject->callback = &callback;

    subject->arm();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return calls > 0; }));
    EXPECT_TRUE (pumpPostedMessages());
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (subject == nullptr, GetParam().destroyed);
}

// A thread that holds the MessageManagerLock ends the object at once, as before, even while the
// callback runs a loop (as a modal one) that gave it the lock: waiting for the callback there
// would wait for ever. (A broadcaster's listener list, walked after the callback returns, may not
// go meanwhile, as before.)
TEST_P (JuceCallbacksEndUnderTheMessageManagerLock, WhileTheCallbackRunsALoop)
{
    auto subject = GetParam().make();
    std::atomic<int> calls { 0 };
    std::atomic<bool> ended { false };
    juce::WaitableEvent inCallback { true };

    const std::function<void()> callback = [&] {
        if (calls++ > 0)
            return;
        inCallback.signal();
        pumpMessagesUntil ([&] { return ended.load(); });
    };
    subject->callback = &callback;

    std::thread other ([&] {
        if (inCallback.wait (20000))
        {
            const juce::MessageManagerLock locked;
            if (GetParam().destroyed)
                subject.reset();
            else
                subject->disarm();
        }
        ended = true;
    });

    // Were the end to wait, neither thread could go on: the test ends the program.
    std::atomic<bool> finished { false };
    std::thread watchdog ([&] {
        if (! pollUntil ([&] { return finished.load(); }, 60000))
        {
            std::fprintf (stderr, "the end under the MessageManagerLock waits for the callback: deadlock\n");
            std::_Exit (1);
        }
    });

    subject->arm();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ended.load(); }));
    other.join();
    finished = true;
    watchdog.join();
    EXPECT_EQ (calls.load(), 1);
}

INSTANTIATE_TEST_SUITE_P (JuceEvents, JuceCallbacksEndBeforeStop,
                          ::testing::Values (Ending { "TimerStopped", maker<TimerSubject>(), false },
                                             Ending { "TimerDestroyed", maker<TimerSubject>(), true },
                                             Ending { "AsyncUpdaterCancelled", maker<UpdaterSubject>(), false },
                                             Ending { "AsyncUpdaterDestroyed", maker<UpdaterSubject>(), true },
                                             Ending { "ChangeBroadcasterDestroyed", maker<BroadcasterSubject>(), true }),
                          [] (const auto& info) { return std::string (info.param.name); });
INSTANTIATE_TEST_SUITE_P (JuceEvents, JuceCallbacksEndUnderTheMessageManagerLock,
                          ::testing::Values (Ending { "TimerStopped", maker<TimerSubject>(), false },
                                             Ending { "TimerDestroyed", maker<TimerSubject>(), true },
                                             Ending { "AsyncUpdaterCancelled", maker<UpdaterSubject>(), false },
                                             Ending { "AsyncUpdaterDestroyed", maker<UpdaterSubject>(), true }),
                          [] (const auto& info) { return std::string (info.param.name); });
