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
        jassert (fd >= 0);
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

MessageLoopTimer::MessageLoopTimer (std::function<void()> callback)
    : descriptor (std::make_shared<Descriptor> (std::move (callback)))
{
    if (descriptor->fd < 0)
        return;

    // The loop may still hold a copy of this function after the timer is gone (it collects the
    // ready descriptors' functions before calling them): the weak reference makes that copy do
    // nothing then.
    juce::LinuxEventLoop::registerFdCallback (descriptor->fd, [weak = std::weak_ptr<Descriptor> (descriptor)] (int fd) {
        const auto alive = weak.lock();
        std::uint64_t periodsPassed = 0;
        if (alive != nullptr && read (fd, &periodsPassed, sizeof (periodsPassed)) == (ssize_t) sizeof (periodsPassed))
            alive->callback();
    });
}

MessageLoopTimer::~MessageLoopTimer()
{
    if (descriptor->fd >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (descriptor->fd);
}

void MessageLoopTimer::start (int periodMs)
{
    jassert (periodMs > 0);
    descriptor->set (periodMs);
}

void MessageLoopTimer::stop()
{
    descriptor->set (0);
}

bool MessageLoopTimer::isRunning() const noexcept
{
    return descriptor->running.load();
}
