#pragma once

#include "support/ChildProgram.h"

#include <csignal>
#include <cstdlib>
#include <memory>

/** A JACK server of its own for one test: the dummy driver (paced in real time, no sound card)
    under a unique name, which JACK_DEFAULT_SERVER points the test and its children at. The test
    may stop it (by its process id) and start it again under the same name. */
class JackServer
{
public:
    explicit JackServer (int sampleRate = 48000, int blockSize = 256)
        : name ("galdren-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)))
    {
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        ready = start (sampleRate, blockSize);
    }

    ~JackServer()
    {
        stop();
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    /** Starts the server (again); true once it runs and shows its ports. */
    bool start (int sampleRate, int blockSize)
    {
        stop();
        server = std::make_unique<ChildProgram> (juce::StringArray { "jackd", "-n", name, "-d", "dummy", "-r", juce::String (sampleRate), "-p", juce::String (blockSize) });

        return server->started()
            && pollUntil ([this] {
                   return ! server->isRunning() || runTool ({ "jack_lsp" }).output.contains ("system:capture_1");
               })
            && server->isRunning();
    }

    /** Ends the server and waits until its process has gone. */
    void stop() { server.reset(); }

    /** Stops the server's process (SIGSTOP) and returns once it has stopped: its clients' calls
        wait until it goes on (thaw, SIGCONT). */
    bool freeze()
    {
        const auto pid = server->getPid();
        ::kill (pid, SIGSTOP);

        // The state follows the name's closing parenthesis in /proc/PID/stat.
        const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat");
        return pollUntil ([&] { return stat.loadFileAsString().fromLastOccurrenceOf (")", false, false).trim().startsWithChar ('T'); });
    }

    void thaw() { ::kill (server->getPid(), SIGCONT); }

    /** The connections of a client's ports ("GALDREN:out_1 > system:playback_1"), sorted. */
    static juce::StringArray connectionsOf (const juce::String& client)
    {
        juce::StringArray connections;
        juce::String port;

        // jack_lsp -c lists each port, then what it is connected to, indented.
        for (const auto& line : juce::StringArray::fromLines (runTool ({ "jack_lsp", "-c" }).output))
        {
            if (! line.startsWithChar (' '))
                port = line.trim();
            else if (port.startsWith (client + ":") && line.trim().isNotEmpty())
                connections.add (port + " > " + line.trim());
        }

        connections.sort (false);
        return connections;
    }

    /** The server runs and shows its ports. */
    bool isReady() const noexcept { return ready; }
    const juce::String& getName() const noexcept { return name; }

private:
    juce::String name;
    std::unique_ptr<ChildProgram> server;
    bool ready = false;
};
