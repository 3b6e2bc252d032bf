// Two tables of impulse responses at 48 kHz.
//
// The rack reverb alone: the decay each setting asks for beside the RT60 it rings with and when
// it falls below -60 and -80 dBFS.
//
// The whole processor (default amp and cabs) with the rack's tails over a sweep of settings: when
// the output falls 60 dB below its peak for good, beside the tail length the processor reports to
// the host. Arguments id=value set further parameters for every row of this table (e.g.
// channelSwitch=0; usage below).

#include "dsp/rack/RackReverb.h"
#include "dsp/shared/NormalisedMapping.h"
#include "support/ImpulseTail.h"
#include "support/Signals.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// Printed on --help, and after a wrong argument.
constexpr const char* usage = R"(usage: galdren_reverb_tail [ID=VALUE ...]
       galdren_reverb_tail --help
)";

//==============================================================================
constexpr int reverbBlockSize = 512;
constexpr double reverbRenderSeconds = 40.0;

/** An impulse response of the rack reverb alone, starting at the impulse (stereo). */
std::vector<std::vector<float>> renderReverb (const ParameterSnapshot& snapshot)
{
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) reverbBlockSize, 2 };
    auto reverb = std::make_unique<RackReverb>();
    reverb->prepare (spec);

    auto push = [&] {
        reverb->setShimmer (snapshot.reverbRackShimmer);
        reverb->updateSettings (snapshot);
        reverb->setMix (snapshot.reverbRackMix);
        reverb->setEnabled (true);
    };
    push();
    reverb->start();

    // Let the switch-on ramps settle before the impulse.
    const int settle = 16 * reverbBlockSize;
    const auto total = (size_t) (reverbRenderSeconds * sampleRate) + settle;
    std::vector<float> left (total, 0.0f), right (total, 0.0f);
    left[settle] = right[settle] = 1.0f;

    for (size_t i = 0; i + reverbBlockSize <= total; i += reverbBlockSize)
    {
        push();
        float* channels[] { left.data() + i, right.data() + i };
        juce::dsp::AudioBlock<float> block (channels, 2, reverbBlockSize);
        reverb->process (juce::dsp::ProcessContextReplacing<float> (block), spec);
    }

    return { { left.begin() + settle, left.end() }, { right.begin() + settle, right.end() } };
}

/** Seconds until the output stays below the level (dBFS) for good. */
double secondsAboveDbfs (const std::vector<std::vector<float>>& response, double db)
{
    const auto threshold = std::pow (10.0, db / 20.0);
    size_t last = 0;
    for (const auto& channel : response)
        for (size_t i = 0; i < channel.size(); ++i)
            if (std::abs (channel[i]) > threshold)
                last = std::max (last, i);
    return (double) last / sampleRate;
}

void printReverbAlone()
{
    std::printf ("Impulse of 0 dBFS through the rack reverb alone (parameter defaults otherwise).\n");
    std::printf ("%-6s %-6s %-8s %12s %12s %12s %12s\n", "decay", "mix", "shimmer", "asked", "RT60 (T20)", "below -60dB", "below -80dB");
    for (auto shimmer : { 0.0f, 0.8f })
        for (auto mix : { 0.25f, 1.0f })
            for (auto decay : { 0.05f, 0.25f, 0.5f, 0.75f, 1.0f })
            {
                ParameterSnapshot snapshot;
                snapshot.reverbRackOn = true;
                snapshot.reverbRackDecay = decay;
                snapshot.reverbRackMix = mix;
                snapshot.reverbRackShimmer = shimmer;
                const auto response = renderReverb (snapshot);
                const auto asked = mapNormalisedWithMidpoint (decay, snapshot.reverbRackDevLiteDecayMinSeconds, snapshot.reverbRackDevLiteDecayMidSeconds,
                                                              snapshot.reverbRackDevLiteDecayMaxSeconds);
                // The dry impulse is the first sample alone, and is left out of the RT60.
                std::printf ("%-6.2f %-6.2f %-8.2f %11.2fs %11.2fs %11.2fs %11.2fs\n", decay, mix, shimmer, asked, testsignals::reverbTimeT20 (response, sampleRate, 1),
                             secondsAboveDbfs (response, -60.0), secondsAboveDbfs (response, -80.0));
                std::fflush (stdout);
            }
}

//==============================================================================
constexpr double processorMaxSeconds = 90.0;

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

void printProcessorSweep (const impulsetail::Setting& common, const std::string& commonText)
{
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

    std::printf ("\n0 dBFS impulse through the whole processor, mono in, stereo out, rendered a second past the reported tail (%.0f s at most); default patch%s\n",
                 processorMaxSeconds, commonText.c_str());
    std::printf ("%-6s %-6s %-8s %-9s %-9s %12s %12s %12s %9s\n", "decay", "mix", "shimmer", "delay fb", "delay ms", "RT60 (T20)", "-60 dB peak", "reported", "margin");

    for (const auto& row : rows)
    {
        auto setting = common;
        const bool reverb = row.decay >= 0.0f, delay = row.feedback >= 0.0f;
        if (reverb)
            setting.insert (setting.end(), { { "reverbRackOn", 1.0f }, { "reverbRackDecay", row.decay }, { "reverbRackMix", row.mix }, { "reverbRackShimmer", row.shimmer } });
        if (delay)
            setting.insert (setting.end(), { { "delayRackOn", 1.0f }, { "delayRackFeedback", row.feedback }, { "delayRackTime", row.delayMs } });

        const auto result = impulsetail::measure (setting, processorMaxSeconds, sampleRate);
        std::printf ("%-6s %-6s %-8s %-9s %-9s %11.2fs %11.2fs %11.2fs %8.2fs\n", cell (reverb, row.decay, "%.2f").c_str(), cell (reverb, row.mix, "%.2f").c_str(),
                     cell (reverb, row.shimmer, "%.2f").c_str(), cell (delay, row.feedback, "%.2f").c_str(), cell (delay, row.delayMs, "%.0f").c_str(),
                     result.rt60Seconds, result.belowPeakSeconds, result.reportedSeconds, result.reportedSeconds - result.belowPeakSeconds);
        std::fflush (stdout);
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    std::vector<std::string> ids;
    std::vector<float> values;
    std::string commonText;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h")
        {
            std::fputs (usage, stdout);
            return 0;
        }

        const auto equals = argument.find ('=');
        if (equals == std::string::npos)
        {
            std::fputs (usage, stderr);
            return 1;
        }
        ids.push_back (argument.substr (0, equals));
        values.push_back (std::strtof (argument.c_str() + equals + 1, nullptr));
        commonText += " " + argument;
    }

    impulsetail::Setting common;
    for (size_t i = 0; i < ids.size(); ++i)
        common.emplace_back (ids[i].c_str(), values[i]);

    printReverbAlone();
    printProcessorSweep (common, commonText);
    return 0;
}
