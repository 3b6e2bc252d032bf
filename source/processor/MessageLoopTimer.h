#pragma once

#include <functional>
#include <memory>

/** A periodic callback on the message thread from a Linux timer descriptor that the message
    loop watches (JUCE's own loop, or the host's run loop inside a plug-in). Each period wakes the
    message thread once and no other thread; a juce::Timer also wakes JUCE's timer thread, which
    hands every callback over to the message thread, several times per callback. Periods that
    pass while the message thread is busy are not made up: one callback follows them.

    When the process has no descriptor to spare (a host at its limit), the periods come from a
    juce::Timer instead.

    start and stop may be called on any thread; the callback runs on the message thread. A timer
    destroyed on another thread may still be inside a callback that began before: the callback,
    and what it captures, stay alive until it returns, and no callback begins afterwards.
*/
class MessageLoopTimer
{
public:
    explicit MessageLoopTimer (std::function<void()> callback);
    ~MessageLoopTimer();

    /** Starts, or restarts, calling back every periodMs milliseconds. */
    void start (int periodMs);
    void stop();
    bool isRunning() const noexcept;

private:
    struct Descriptor;
    class Fallback;
    std::shared_ptr<Descriptor> descriptor; // the loop's callback holds it weakly
    std::shared_ptr<Fallback> fallback;     // only without a descriptor; freed on the message thread

    MessageLoopTimer (const MessageLoopTimer&) = delete;
    MessageLoopTimer& operator= (const MessageLoopTimer&) = delete;
};
