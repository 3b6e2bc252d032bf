// Processor instances at rest in one process, as a host holds them with their editors closed:
// no audio, nothing moving. Prints how often each thread of the process woke up (voluntary
// context switches per second) and the process's CPU time, over a stretch of wall-clock time
// after the instances have settled (usage below).
//
// The instances install their presets into a home folder of their own, which is removed after.
#include "processor/GaldrenAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int settleCheckMs = 2000;

// Printed on --help, and after a wrong argument.
constexpr const char* usage = R"(usage: galdren_processors_at_rest [--instances N] [--seconds S]   (default: 8 instances, 20 s)
       galdren_processors_at_rest --help
)";

struct ThreadCounts
{
    juce::String name;
    long long switches = 0;
};

/** Every thread of this process: its voluntary context switches (each one a wake-up after it slept). */
std::map<juce::String, ThreadCounts> readThreads()
{
    std::map<juce::String, ThreadCounts> threads;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        const auto task = entry.getFile();
        const auto status = juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString());
        for (const auto& line : status)
            if (line.startsWith ("voluntary_ctxt_switches:"))
                threads[task.getFileName()] = { task.getChildFile ("comm").loadFileAsString().trim(), line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() };
    }

    return threads;
}

/** User plus system CPU time of the whole process, in clock ticks. */
long long readProcessTicks()
{
    const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/stat").loadFileAsString().fromLastOccurrenceOf (")", false, false), true);
    // After the command's closing parenthesis, utime and stime are the 12th and 13th fields.
    return fields[11].getLargeIntValue() + fields[12].getLargeIntValue();
}

} // namespace

int main (int argc, char** argv)
{
    int instances = 8, seconds = 20;

    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];

        if (option == "--help" || option == "-h")
        {
            std::fputs (usage, stdout);
            return 0;
        }

        auto* target = option == "--instances" ? &instances : option == "--seconds" ? &seconds : nullptr;

        if (target == nullptr || i + 1 >= argc)
        {
            std::fputs (usage, stderr);
            return 2;
        }

        *target = std::max (1, std::atoi (argv[++i]));
    }

    const auto home = juce::File::createTempFile ("galdren-at-rest");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        std::vector<std::unique_ptr<GaldrenAudioProcessor>> processors;
        for (int i = 0; i < instances; ++i)
            processors.push_back (std::make_unique<GaldrenAudioProcessor>());

        std::map<juce::String, ThreadCounts> before;
        long long ticksBefore = 0;
        juce::uint32 startMs = 0;
        std::function<void()> measure, waitUntilSettled;

        // Start-up (the presets that each instance installs) is over once two seconds pass with
        // the process using less than a tenth of a core.
        waitUntilSettled = [&] {
            juce::Timer::callAfterDelay (settleCheckMs, [&, ticks = readProcessTicks()] {
                if ((readProcessTicks() - ticks) * 5 < sysconf (_SC_CLK_TCK))
                    measure();
                else
                    waitUntilSettled();
            });
        };

        measure = [&] {
            before = readThreads();
            ticksBefore = readProcessTicks();
            startMs = juce::Time::getMillisecondCounter();

            juce::Timer::callAfterDelay (seconds * 1000, [&] {
                const auto after = readThreads();
                const auto ticks = readProcessTicks() - ticksBefore;
                const auto wall = (double) (juce::Time::getMillisecondCounter() - startMs) / 1000.0;

                std::printf ("%d processors at rest, no editor: process %.2f %% of one core over %.0f s\n",
                             instances, 100.0 * (double) ticks / (double) sysconf (_SC_CLK_TCK) / wall, wall);

                double total = 0.0;
                juce::String lines;
                for (const auto& [id, counts] : after)
                {
                    const auto previous = before.find (id);
                    if (previous == before.end())
                        continue;
                    const auto rate = (double) (counts.switches - previous->second.switches) / wall;
                    total += rate;
                    lines << juce::String::formatted ("  %8.1f /s  ", rate) << counts.name
                          << (id == juce::String (getpid()) ? " (message thread)" : "") << "\n";
                }
                std::printf ("wake-ups: %.1f /s for the whole process\n%s", total, lines.toRawUTF8());
                juce::MessageManager::getInstance()->stopDispatchLoop();
            });
        };

        waitUntilSettled();
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    home.deleteRecursively();
    return 0;
}
