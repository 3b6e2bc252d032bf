#pragma once

#include <functional>
#include <memory>

/** A periodic callback on the message thread from a Linux timer descriptor that the message
    loop watches (JUCE's own loop, or the host's run loop inside a plug-in). Each period wakes the
    message thread once and no other thread; a juce::Timer also wakes JUCE's timer thread, which
    hands every callback over to the message thread, several times per callback. Periods that
    pass while the message thread is busy are not made up: one callback follows them.

    start and stop may be called on any thread; the callback runs on the message thread, and not
    after the timer is destroyed.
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
    std::shared_ptr<Descriptor> descriptor; // the loop's callback holds it weakly

    MessageLoopTimer (const MessageLoopTimer&) = delete;
    MessageLoopTimer& operator= (const MessageLoopTimer&) = delete;
};
