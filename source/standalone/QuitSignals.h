#pragma once

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>

namespace juce::galdren_standalone
{
/** Turns the signals that ask a program to end (SIGINT from Ctrl+C, SIGTERM from a logout or a
    shutdown, SIGHUP from a closed terminal) into a call on the message thread, where the program
    can end a take and save its settings before it quits. The handler only writes to a pipe that
    the message loop watches. A program that has not quit within quitDeadlineSeconds of the
    first request (a message thread held up, in a driver for instance) is ended by the system
    (SIGALRM), so a quitting signal always quits. One at a time; the handlers it replaced come
    back when it goes, and a deadline still running ends. Message thread. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

    static constexpr int signals[] = { SIGINT, SIGTERM, SIGHUP };
    static constexpr unsigned int quitDeadlineSeconds = 10;

private:
    std::function<void()> onQuitRequested;
    int pipeEnds[2] = { -1, -1 };
    struct sigaction replaced[std::size (signals)] {};

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
} // namespace juce::galdren_standalone
