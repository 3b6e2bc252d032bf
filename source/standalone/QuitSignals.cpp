/*
 * Routes SIGINT, SIGTERM and SIGHUP through a nonblocking pipe to a callback on the message loop,
 * with a one-time alarm as the deadline. The handler writes a byte and, on the first request,
 * starts the alarm; the fd callback empties the pipe and then calls onQuitRequested. The
 * destructor restores the old handlers and cancels the alarm before it closes the pipe.
 */
#include "QuitSignals.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace juce::galdren_standalone
{
namespace
{
// The pipe's write end, for the handler.
volatile sig_atomic_t signalPipe = -1;
volatile sig_atomic_t quitRequested = 0;

void handleQuitSignal (int)
{
    // write may change errno in the code the signal interrupted, so it is saved here and put back
    // at the end.
    const auto savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request.
    [[maybe_unused]] const auto written = ::write (signalPipe, &byte, 1);

    // From the first request on: a later one does not put the deadline off.
    if (quitRequested == 0)
    {
        quitRequested = 1;
        ::alarm (QuitSignals::quitDeadlineSeconds);
    }

    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> callback)
    : onQuitRequested (std::move (callback))
{
    jassert (signalPipe < 0);

    // Nonblocking, so the handler never waits on a full pipe; if this fails, nothing is installed
    // and the destructor does nothing.
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    signalPipe = pipeEnds[1];

    LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd) {
        char bytes[64];
        // Reads until the pipe is empty, so several signals lead to a single call.
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }

        if (onQuitRequested != nullptr)
            onQuitRequested();
    });

    struct sigaction action {};
    action.sa_handler = handleQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (signals); ++i)
        ::sigaction (signals[i], &action, &replaced[i]);
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] < 0)
        return;

    for (size_t i = 0; i < std::size (signals); ++i)
        ::sigaction (signals[i], &replaced[i], nullptr);

    ::alarm (0);
    quitRequested = 0;

    LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    signalPipe = -1;
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}
} // namespace juce::galdren_standalone
