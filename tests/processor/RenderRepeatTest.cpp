// The same state and input render the same samples: offline, whatever the message thread does
// meanwhile, and after the transport stops and starts again.

#include "ProcessorRunner.h"
#include "support/MessagePump.h"
#include "support/Signals.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace processorrunner;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
const Layout stereo = layouts[2];

/** A host's transport, which the test starts and stops between blocks. */
class Transport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (playing.load());
        return info;
    }

    std::atomic<bool> playing { true };
};

const std::vector<float>& riff()
{
    static const auto signal = testsignals::guitarRiff (sampleRate);
    return signal;
}

std::vector<float> firstSeconds (double seconds)
{
    const auto& all = riff();
    return { all.begin(), all.begin() + std::min (all.size(), (size_t) (seconds * sampleRate)) };
}

void loadPreset (GaldrenAudioProcessor& processor, const char* fileName)
{
    const auto preset = findFactoryPreset (fileName);
    ASSERT_NE (preset.data, nullptr) << fileName;
    processor.setStateInformation (preset.data, preset.size);
}

/** Prepared for offline rendering, then the preset set just before the first block, as a host
    that renders a project at many times real time does. */
void prepareOfflineWithPreset (GaldrenAudioProcessor& processor, const char* fileName)
{
    prepare (processor, stereo, sampleRate, blockSize);
    processor.setNonRealtime (true);
    loadPreset (processor, fileName);
}

bool identical (const Channels& a, const Channels& b)
{
    return a == b;
}

class RenderRepeatOffline : public ::testing::TestWithParam<const char*>
{
protected:
    TemporaryHome home;
};
} // namespace

// The reference render runs on the message thread without dispatching a message: every work the
// new state calls for is done in the render itself. The other runs render on a thread of their
// own while the message thread dispatches whatever the processor posts.
TEST_P (RenderRepeatOffline, AStateSetJustBeforeRenderingRendersAlikeEveryRun)
{
    const auto input = firstSeconds (1.0);

    GaldrenAudioProcessor quiet;
    prepareOfflineWithPreset (quiet, GetParam());
    const auto reference = render (quiet, input, blockSize);

    constexpr int runs = 8;
    for (int run = 0; run < runs; ++run)
    {
        GaldrenAudioProcessor processor;
        prepareOfflineWithPreset (processor, GetParam());

        Channels output;
        std::atomic<bool> done { false };
        std::thread renderer ([&] {
            output = render (processor, input, blockSize);
            done = true;
        });
        const auto finished = pumpMessagesUntil ([&] { return done.load(); }, 120000);
        renderer.join();

        ASSERT_TRUE (finished);
        EXPECT_TRUE (identical (reference, output)) << "run " << run << ": " << testsignals::differenceDb (reference, output) << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P (Presets, RenderRepeatOffline, ::testing::Values ("Bass Crunch.hux", "Washy Reverb.hux", "Big Lead.hux"), [] (const auto& info) {
    return identifierOf (info.param);
});

namespace
{
/** A factory preset with some of its rack effects switched off. */
struct TransportCase
{
    const char* name;
    const char* preset;
    std::vector<const char*> switchedOff;
};

void PrintTo (const TransportCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderRepeatTransport : public ::testing::TestWithParam<TransportCase>
{
protected:
    TemporaryHome home;
};
} // namespace

// A host that renders the same part twice (two exports of one project) stops its transport, goes
// back and plays again: what was played before, and for how long, is not heard in the second
// (the delay's echoes, the reverb's tail and modulation, the chorus's sweep).
TEST_P (RenderRepeatTransport, WhatPlayedBeforeTheTransportStartsAgainIsNotHeard)
{
    const auto input = firstSeconds (2.0);
    const auto& all = riff();

    const auto renderAfter = [&] (double playedSeconds) {
        Transport transport;
        GaldrenAudioProcessor processor;
        processor.setPlayHead (&transport);
        loadPreset (processor, GetParam().preset);
        for (const auto* id : GetParam().switchedOff)
            setPlain (processor, id, 0.0f);
        prepare (processor, stereo, sampleRate, blockSize);
        render (processor, std::vector<float> (all.end() - (int) (playedSeconds * sampleRate), all.end()), blockSize);

        transport.playing = false;
        render (processor, std::vector<float> ((size_t) (4 * sampleRate), 0.0f), blockSize);
        transport.playing = true;
        return render (processor, input, blockSize);
    };

    // Every stage forgets it all: once what still rang has faded out (20 ms), the renders are the same.
    const auto first = renderAfter (1.3);
    const auto second = renderAfter (2.9);
    const auto faded = (long) (0.02 * sampleRate);
    for (size_t c = 0; c < first.size(); ++c)
        EXPECT_TRUE (std::equal (first[c].begin() + faded, first[c].end(), second[c].begin() + faded)) << "channel " << c;
}

INSTANTIATE_TEST_SUITE_P (Presets,
                          RenderRepeatTransport,
                          ::testing::Values (TransportCase { "WashyReverbReverbOnly", "Washy Reverb.hux", { "delayRackOn", "chorusRackOn" } },
                                             TransportCase { "BigBeautifulReverbReverbOnly", "Big Beautiful Reverb.hux", { "delayRackOn", "chorusRackOn" } },
                                             TransportCase { "WashyReverbDelayOnly", "Washy Reverb.hux", { "reverbRackOn", "chorusRackOn" } },
                                             TransportCase { "WashyReverbChorusOnly", "Washy Reverb.hux", { "reverbRackOn", "delayRackOn" } },
                                             TransportCase { "WashyReverb", "Washy Reverb.hux", {} },
                                             TransportCase { "WashyReverbRackOff", "Washy Reverb.hux", { "reverbRackOn", "delayRackOn", "chorusRackOn" } },
                                             TransportCase { "Default", "Default.hux", {} }),
                          [] (const auto& info) { return std::string (info.param.name); });
