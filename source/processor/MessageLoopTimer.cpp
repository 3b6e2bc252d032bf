#include "processor/MessageLoopTimer.h"

#include <juce_events/juce_events.h>

#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

struct MessageLoopTimer::Descriptor
{
    explicit Descriptor (std::function<void()> onPeriod)
        : fd (timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)), callback (std::move (onPeriod))
    {
    }

    ~Descriptor()
    {
        if (fd >= 0)
            close (fd);
    }

    void set (int periodMs)
    {
        // A period of zero disarms the descriptor.
        const timespec period { periodMs / 1000, (long) (periodMs % 1000) * 1000000L };
        const itimerspec spec { period, period };
        const auto set = fd >= 0 && timerfd_settime (fd, 0, &spec, nullptr) == 0;
        running = set && periodMs > 0;
    }

    const int fd;
    const std::function<void()> callback;
    std::atomic<bool> running { false };
};

/** The periods from JUCE's timer thread. A juce::Timer must not be freed while its callback
    runs, so the last owner lets go of it on the message thread; its start and stop may come on
    any thread and wait for nothing.
*/
class MessageLoopTimer::Fallback : private juce::Timer
{
public:
    explicit Fallback (std::weak_ptr<Descriptor> owner) : descriptor (std::move (owner)) {}

    ~Fallback() override { stopTimer(); }

    void start (int periodMs) { startTimer (periodMs); }
    void stop() { stopTimer(); }

    /** Stops it and frees it on the message thread, where its callbacks run. */
    static void release (std::shared_ptr<Fallback> fallback)
    {
        fallback->stop();
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
            juce::MessageManager::callAsync ([fallback] {});
    }

private:
    void timerCallback() override
    {
        if (const auto alive = descriptor.lock())
            alive->callback();
    }

    const std::weak_ptr<Descriptor> descriptor;
};

MessageLoopTimer::MessageLoopTimer (std::function<void()> callback)
    : descriptor (std::make_shared<Descriptor> (std::move (callback)))
{
    if (descriptor->fd < 0)
    {
        fallback = std::make_shared<Fallback> (descriptor);
        return;
    }

    // The loop may still hold a copy of this function after the timer is gone (it collects the
    // ready descriptors' functions before calling them): the weak reference makes that copy do
    // nothing then, and keeps the callback alive while it runs.
    juce::LinuxEventLoop::registerFdCallback (descriptor->fd, [weak = std::weak_ptr<Descriptor> (descriptor)] (int fd) {
        const auto alive = weak.lock();
        std::uint64_t periodsPassed = 0;
        if (alive != nullptr && read (fd, &periodsPassed, sizeof (periodsPassed)) == (ssize_t) sizeof (periodsPassed))
            alive->callback();
    });
}

MessageLoopTimer::~MessageLoopTimer()
{
    if (fallback != nullptr)
        Fallback::release (std::move (fallback));
    else
        juce::LinuxEventLoop::unregisterFdCallback (descriptor->fd);
}

void MessageLoopTimer::start (int periodMs)
{
    jassert (periodMs > 0);

    if (fallback != nullptr)
    {
        fallback->start (periodMs);
        descriptor->running = true;
        return;
    }

    descriptor->set (periodMs);
}

void MessageLoopTimer::stop()
{
    if (fallback != nullptr)
    {
        fallback->stop();
        descriptor->running = false;
        return;
    }

    descriptor->set (0);
}

bool MessageLoopTimer::isRunning() const noexcept
{
    return descriptor->running.load();
}
