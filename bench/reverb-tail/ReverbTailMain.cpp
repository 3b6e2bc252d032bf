// Impulses through the whole processor with the rack's tails over a sweep of settings: when the
// output falls 60 dB below its peak for good, beside the tail length the processor reports to
// the host. Arguments id=value set further parameters for every row (e.g. channelSwitch=0).

#include "support/ImpulseTail.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr double maxSeconds = 90.0;

struct Row
{
    float decay = -1.0f; // reverb off when negative
    float mix = 0.0f;
    float shimmer = 0.0f;
    float feedback = -1.0f; // delay off when negative
    float delayMs = 0.0f;
};

std::string cell (bool shown, float value, const char* format)
{
    char text[32];
    std::snprintf (text, sizeof (text), format, value);
    return shown ? text : "-";
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    impulsetail::Setting common;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const auto equals = argument.find ('=');
        if (equals == std::string::npos)
        {
            std::fprintf (stderr, "usage: galdren_reverb_tail [id=value ...]\n");
            return 1;
        }
        names.push_back (argument.substr (0, equals));
        common.emplace_back (nullptr, std::strtof (argument.c_str() + equals + 1, nullptr));
    }
    for (size_t i = 0; i < names.size(); ++i)
        common[i].first = names[i].c_str();

    std::vector<Row> rows;
    for (auto shimmer : { 0.0f, 0.8f })
        for (auto mix : { 0.25f, 1.0f })
            for (auto decay : { 0.05f, 0.25f, 0.5f, 0.75f, 1.0f })
                rows.push_back ({ decay, mix, shimmer });
    for (auto shimmer : { 0.3f, 1.0f })
        rows.push_back ({ 0.0f, 1.0f, shimmer });
    for (auto delayMs : { 250.0f, 1000.0f })
        for (auto feedback : { 0.25f, 0.5f, 0.75f, 0.9f })
            rows.push_back ({ -1.0f, 0.0f, 0.0f, feedback, delayMs });
    rows.push_back ({ -1.0f, 0.0f, 0.0f, 0.95f, 250.0f });
    for (auto decay : { 0.5f, 1.0f })
        rows.push_back ({ decay, 0.25f, 0.0f, 0.5f, 250.0f });
    rows.push_back ({ 1.0f, 1.0f, 0.8f, 0.75f, 1000.0f });

    std::printf ("0 dBFS impulse, mono in, stereo out, 48 kHz, a second past the reported tail (%.0f s at most); default patch", maxSeconds);
    for (int i = 1; i < argc; ++i)
        std::printf (" %s", argv[i]);
    std::printf ("\n%-6s %-6s %-8s %-9s %-9s %12s %12s %12s %9s\n", "decay", "mix", "shimmer", "delay fb", "delay ms", "RT60 (T20)", "-60 dB peak", "reported", "margin");

    for (const auto& row : rows)
    {
        auto setting = common;
        const bool reverb = row.decay >= 0.0f, delay = row.feedback >= 0.0f;
        if (reverb)
            setting.insert (setting.end(), { { "reverbRackOn", 1.0f }, { "reverbRackDecay", row.decay }, { "reverbRackMix", row.mix }, { "reverbRackShimmer", row.shimmer } });
        if (delay)
            setting.insert (setting.end(), { { "delayRackOn", 1.0f }, { "delayRackFeedback", row.feedback }, { "delayRackTime", row.delayMs } });

        const auto result = impulsetail::measure (setting, maxSeconds);
        std::printf ("%-6s %-6s %-8s %-9s %-9s %11.2fs %11.2fs %11.2fs %8.2fs\n", cell (reverb, row.decay, "%.2f").c_str(), cell (reverb, row.mix, "%.2f").c_str(),
                     cell (reverb, row.shimmer, "%.2f").c_str(), cell (delay, row.feedback, "%.2f").c_str(), cell (delay, row.delayMs, "%.0f").c_str(),
                     result.rt60Seconds, result.belowPeakSeconds, result.reportedSeconds, result.reportedSeconds - result.belowPeakSeconds);
        std::fflush (stdout);
    }

    return 0;
}
