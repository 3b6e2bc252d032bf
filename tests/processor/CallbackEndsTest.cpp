#include "processor/ProcessTick.h"
#include "support/ChildProgram.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// A thread that holds a lock and ends something whose callback runs on the message thread and
// waits for that lock (a host ending an instance under a lock of its own, which the instance's
// callback asks for): the end returns while the callback still waits, and no callback follows.
// An end that waited for the callback would wait until the callback gave up.
namespace
{
/** Something with a callback on the message thread: armed there, ended on another thread. */
class Subject
{
public:
    virtual ~Subject() = default;
    /** A callback is to come. Message thread. */
    virtual void arm() = 0;
    /** No callback is to come; what the callback uses stays, as the ending code keeps it. */
    virtual void end() = 0;

    std::function<void()> callback;
};

class TimerStopped : public Subject,
                     private juce::Timer
{
public:
    ~TimerStopped() override { stopTimer(); }
    void arm() override { startTimer (1); }
    void end() override { stopTimer(); }

private:
    void timerCallback() override { callback(); }
};

class UpdaterCancelled : public Subject,
                         private juce::AsyncUpdater
{
public:
    ~UpdaterCancelled() override { cancelPendingUpdate(); }
    void arm() override { triggerAsyncUpdate(); }
    void end() override { cancelPendingUpdate(); }

private:
    void handleAsyncUpdate() override { callback(); }
};

/** Destroyed in place: its storage outlives the callback, as JUCE's own code after the callback
    needs (a broadcaster walks its listener list on). */
template <typename Type>
class Destroyed : public Subject
{
public:
    Destroyed() { object.emplace (*this); }
    void arm() override { object->arm(); }
    void end() override { object.reset(); }

private:
    std::optional<Type> object;
};

struct TimerObject : juce::Timer
{
    explicit TimerObject (Subject& s) : subject (s) {}
    ~TimerObject() override { stopTimer(); }
    void arm() { startTimer (1); }
    void timerCallback() override { subject.callback(); }
    Subject& subject;
};

struct UpdaterObject : juce::AsyncUpdater
{
    explicit UpdaterObject (Subject& s) : subject (s) {}
    ~UpdaterObject() override { cancelPendingUpdate(); }
    void arm() { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override { subject.callback(); }
    Subject& subject;
};

/** A broadcaster and its listener. */
struct BroadcasterObject : juce::ChangeBroadcaster
{
    struct Listener : juce::ChangeListener
    {
        explicit Listener (Subject& s) : subject (s) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { subject.callback(); }
        Subject& subject;
    };

    explicit BroadcasterObject (Subject& s) : listener (s) { addChangeListener (&listener); }
    void arm() { sendChangeMessage(); }
    Listener listener;
};

/** The program's own tick: the subscription ends. */
class TickSubscriptionEnded : public Subject
{
public:
    void arm() override
    {
        subscription.emplace ([this] {
            if (! called.exchange (true))
                callback();
        });
    }
    void end() override { subscription.reset(); }

private:
    std::atomic<bool> called { false };
    std::optional<ProcessTick::Subscription> subscription;
};

struct Ending
{
    const char* name;
    std::function<std::unique_ptr<Subject>()> make;
};

class CallbackEnds : public ::testing::TestWithParam<Ending>
{
};

template <typename Type>
Ending ending (const char* name)
{
    return { name, [] { return std::make_unique<Type>(); } };
}
} // namespace

TEST_P (CallbackEnds, ReturnWhileTheCallbackWaitsForALockTheEndingThreadHolds)
{
    constexpr auto patience = std::chrono::seconds (10); // how long the callback waits for the lock
    auto subject = GetParam().make();
    std::timed_mutex hostLock;
    std::atomic<int> calls { 0 };
    std::atomic<bool> holding { false }, waiting { false }, ended { false }, endedWhileTheCallbackWaited { false };
    juce::WaitableEvent inCallback { true };

    subject->callback = [&] {
        ++calls;
        waiting = true;
        inCallback.signal();
        if (hostLock.try_lock_for (patience))
            hostLock.unlock();
        waiting = false;
    };

    std::thread host ([&] {
        const std::lock_guard<std::timed_mutex> held (hostLock);
        holding = true;
        if (inCallback.wait (20000))
        {
            subject->end();
            endedWhileTheCallbackWaited = waiting.load();
        }
        ended = true;
    });

    ASSERT_TRUE (pollUntil ([&] { return holding.load(); }));
    subject->arm();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ended.load(); }, 60000));
    host.join();
    EXPECT_EQ (calls.load(), 1);
    EXPECT_TRUE (endedWhileTheCallbackWaited.load()) << "the end waited for the callback";

    EXPECT_TRUE (pumpPostedMessages());
    EXPECT_EQ (calls.load(), 1) << "a callback after the end";
}

INSTANTIATE_TEST_SUITE_P (JuceAndTheProgram, CallbackEnds,
                          ::testing::Values (ending<TimerStopped> ("TimerStopped"),
                                             ending<Destroyed<TimerObject>> ("TimerDestroyed"),
                                             ending<UpdaterCancelled> ("AsyncUpdaterCancelled"),
                                             ending<Destroyed<UpdaterObject>> ("AsyncUpdaterDestroyed"),
                                             ending<Destroyed<BroadcasterObject>> ("ChangeBroadcasterDestroyed"),
                                             ending<TickSubscriptionEnded> ("TickSubscriptionEnded")),
                          [] (const auto& info) { return std::string (info.param.name); });
