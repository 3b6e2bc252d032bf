// Plays the benchmark's plucked riff, looped, into JACK ports: a guitar at the standalone
// program's input for bench/standalone-cpu --riff. It runs on the server JACK_DEFAULT_SERVER
// names (never starting one) until SIGTERM or SIGINT, or until the server goes (usage below).
#include "support/PluckedRiff.h"

#include <jack/jack.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{
// Printed on --help, and after a wrong argument.
constexpr const char* usage = R"(usage: galdren_riff_player PORT...
       galdren_riff_player --help

Connects its output (riff:out) to each PORT, for example GALDREN:in_1, and plays the riff
(sixteen plucked notes, a quarter second each, peaking near -8 dBFS) over and over.
)";

/** The loop and where the audio thread stands in it. */
struct Player
{
    std::vector<float> riff;
    size_t position = 0;
    jack_port_t* port = nullptr;
};

std::atomic<bool> serverGone { false };

int process (jack_nframes_t frames, void* arg)
{
    auto& player = *static_cast<Player*> (arg);
    auto* out = static_cast<float*> (jack_port_get_buffer (player.port, frames));

    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        out[i] = player.riff[player.position];
        player.position = (player.position + 1) % player.riff.size();
    }

    return 0;
}

int fail (const std::string& message)
{
    std::fprintf (stderr, "galdren_riff_player: %s\n", message.c_str());
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], "--help") == 0)
    {
        std::fputs (usage, stdout);
        return 0;
    }

    if (argc < 2 || argv[1][0] == '-')
    {
        std::fprintf (stderr, "galdren_riff_player: %s\n%s", argc < 2 ? "give the ports to play into" : "unknown option", usage);
        return 2;
    }

    // The signals end the wait below; blocked before JACK's threads start, so they inherit it.
    sigset_t endSignals;
    sigemptyset (&endSignals);
    sigaddset (&endSignals, SIGTERM);
    sigaddset (&endSignals, SIGINT);
    sigaddset (&endSignals, SIGUSR1);
    pthread_sigmask (SIG_BLOCK, &endSignals, nullptr);

    jack_status_t status {};
    auto* client = jack_client_open ("riff", JackNoStartServer, &status);
    if (client == nullptr)
        return fail ("no JACK server to play to");

    Player player;
    player.riff = makePluckedRiff (jack_get_sample_rate (client), 4.0);
    player.port = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);

    jack_set_process_callback (client, process, &player);
    jack_on_shutdown (
        client, [] (void*) {
            serverGone = true;
            kill (getpid(), SIGUSR1);
        },
        nullptr);

    if (player.port == nullptr || jack_activate (client) != 0)
    {
        jack_client_close (client);
        return fail ("cannot start playing");
    }

    for (int i = 1; i < argc; ++i)
    {
        if (jack_connect (client, jack_port_name (player.port), argv[i]) != 0)
        {
            jack_client_close (client);
            return fail (std::string ("cannot connect to ") + argv[i]);
        }
    }

    int signal = 0;
    sigwait (&endSignals, &signal);

    if (! serverGone)
        jack_client_close (client);

    return serverGone ? fail ("the JACK server went away") : 0;
}
