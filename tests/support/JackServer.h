#pragma once

#include "support/ChildProgram.h"

#include <cstdlib>

/** A JACK server of its own for one test: the dummy driver (paced in real time, no sound card)
    under a unique name, which JACK_DEFAULT_SERVER points the test and its children at. */
class JackServer
{
public:
    explicit JackServer (int sampleRate = 48000, int blockSize = 256)
        : name ("galdren-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1000000))),
          server ({ "jackd", "-n", name, "-d", "dummy", "-r", juce::String (sampleRate), "-p", juce::String (blockSize) })
    {
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);

        ready = server.started()
             && pollUntil ([this] {
                    return ! server.isRunning() || runTool ({ "jack_lsp" }).output.contains ("system:capture_1");
                })
             && server.isRunning();
    }

    ~JackServer()
    {
        server.terminate();
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    /** The server runs and shows its ports. */
    bool isReady() const noexcept { return ready; }
    const juce::String& getName() const noexcept { return name; }

private:
    juce::String name;
    ChildProgram server;
    bool ready = false;
};
