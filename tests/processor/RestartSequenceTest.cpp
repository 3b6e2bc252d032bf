// Whatever a host did with an instance before (played it, prepared it again, at another rate or
// block size, reset it, started and stopped its transport), a transport start after a second of
// silence renders offline the samples of a fresh instance started the same way, bit for bit.

#include "ProcessorRunner.h"
#include "support/SettablePlayHead.h"
#include "support/Signals.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <map>

using namespace processorrunner;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

const std::vector<float>& riffAt (double rate)
{
    static std::map<double, std::vector<float>> signals;
    auto& signal = signals[rate];
    if (signal.empty())
        signal = testsignals::guitarRiff (rate);
    return signal;
}

std::vector<float> riffSeconds (double rate, double seconds, bool fromEnd = false)
{
    const auto& all = riffAt (rate);
    const auto n = std::min (all.size(), (size_t) (seconds * rate));
    return fromEnd ? std::vector<float> (all.end() - (long) n, all.end()) : std::vector<float> (all.begin(), all.begin() + (long) n);
}

/** A factory preset with some plain values changed. */
struct Setting
{
    const char* name;
    const char* presetFile;
    std::vector<std::pair<const char*, float>> changes;
};

const Setting settings[] = {
    { "WashyReverb", "Washy Reverb.hux", {} },
    { "WashyReverbNoShimmer", "Washy Reverb.hux", { { "reverbRackShimmer", 0.0f } } },
    { "BigBeautifulReverb", "Big Beautiful Reverb.hux", {} },
    { "ShimmerDarkTone", "Washy Reverb.hux", { { "reverbRackShimmer", 1.0f }, { "reverbRackHpf", 600.0f }, { "reverbRackLpf", 2500.0f } } },
    { "ModulatedDelayAndChorus",
      "Default.hux",
      { { "delayRackOn", 1.0f }, { "delayRackModMode", 1.0f }, { "delayRackModDepth", 0.8f }, { "chorusRackOn", 1.0f }, { "chorusRackRate", 0.7f }, { "chorusRackDepth", 0.8f } } },
    { "AllOn",
      "Default.hux",
      { { "dynaCompMode", 1.0f }, { "tsDriveMode", 1.0f }, { "galOn", 1.0f }, { "gateThreshold", -60.0f }, { "cab1On", 1.0f }, { "cab2On", 1.0f }, { "cab2Index", 3.0f }, { "cabBlend", 0.5f }, { "cab1Delay", 1.0f }, { "shortRoomMix", 0.3f }, { "unmudOn", 1.0f }, { "safeMode", 1.0f }, { "delayRackOn", 1.0f }, { "chorusRackOn", 1.0f }, { "reverbRackOn", 1.0f }, { "reverbRackShimmer", 0.5f } } },
};

void PrintTo (const Setting& setting, std::ostream* os)
{
    *os << setting.name;
}

/** An instance as the host drives it: the transport and the processor's rate and block size. */
struct Host
{
    GaldrenAudioProcessor processor;
    SettablePlayHead transport;
    double rate = sampleRate;
    int block = blockSize;

    void prepareAt (double newRate, int newBlock)
    {
        rate = newRate;
        block = newBlock;
        prepare (processor, layouts[1], rate, block);
        processor.setNonRealtime (true);
    }

    void play (double seconds, bool playing)
    {
        transport.playing = playing;
        const auto input = playing ? riffSeconds (rate, seconds, true) : std::vector<float> ((size_t) (seconds * rate), 0.0f);
        renderInHostBlocks (processor, Channels { input }, block, [this] (int) {
            processor.clearRestartLeftovers();
            return block;
        });
    }
};

/** What the host did before the part every run shares. */
struct History
{
    const char* name;
    std::function<void (Host&)> steps;
};

void prepareAndPlay (Host& host)
{
    host.prepareAt (sampleRate, blockSize);
    host.play (1.0, true);
}

const History histories[] = {
    { "PlayedThenPreparedAgain",
      [] (Host& host) {
          prepareAndPlay (host);
          host.processor.releaseResources();
          host.prepareAt (sampleRate, blockSize);
      } },
    { "PlayedThenPreparedAgainUnreleased",
      [] (Host& host) {
          prepareAndPlay (host);
          host.prepareAt (sampleRate, blockSize);
      } },
    { "PlayedAtAnotherRate",
      [] (Host& host) {
          host.prepareAt (2 * sampleRate, blockSize);
          host.play (1.0, true);
          host.processor.releaseResources();
          host.prepareAt (sampleRate, blockSize);
      } },
    { "PlayedInAnotherBlockSize",
      [] (Host& host) {
          host.prepareAt (sampleRate, 64);
          host.play (1.0, true);
          host.processor.releaseResources();
          host.prepareAt (sampleRate, blockSize);
      } },
    { "PlayedThenReset",
      [] (Host& host) {
          prepareAndPlay (host);
          host.processor.reset();
      } },
    { "StartedTwiceThenPreparedAgain",
      [] (Host& host) {
          prepareAndPlay (host);
          host.play (0.3, false);
          host.play (0.7, true);
          host.play (0.3, false);
          host.play (0.7, true);
          host.processor.releaseResources();
          host.prepareAt (sampleRate, blockSize);
      } },
    { "StartedOnceThenPreparedAgain",
      [] (Host& host) {
          prepareAndPlay (host);
          host.play (0.3, false);
          host.play (0.7, true);
          host.processor.releaseResources();
          host.prepareAt (sampleRate, blockSize);
      } },
    { "PlayedThenStopped",
      [] (Host& host) {
          prepareAndPlay (host);
          host.play (0.3, false);
      } },
};

void PrintTo (const History& history, std::ostream* os)
{
    *os << history.name;
}

/** The setting loaded, the history, the transport standing for silenceSeconds, then a start and
    the riff from its beginning: the output from the start on. */
Channels renderStart (const Setting& setting, const History* history, double silenceSeconds)
{
    Host host;
    host.processor.setPlayHead (&host.transport);

    const auto preset = findFactoryPreset (setting.presetFile);
    host.processor.setStateInformation (preset.data, preset.size);
    for (const auto& [id, value] : setting.changes)
        setPlain (host.processor, id, value);
    host.processor.runMessageThreadWork();

    if (history != nullptr)
        history->steps (host);
    else
        host.prepareAt (sampleRate, blockSize);

    if (silenceSeconds > 0.0)
        host.play (silenceSeconds, false);

    host.transport.playing = true;
    const auto output = render (host.processor, riffSeconds (sampleRate, 1.0), blockSize);
    host.processor.setPlayHead (nullptr);
    return output;
}

const Channels& freshStart (const Setting& setting, double silenceSeconds)
{
    static std::map<std::pair<std::string, double>, Channels> outputs;
    auto& output = outputs[{ setting.name, silenceSeconds }];
    if (output.empty())
        output = renderStart (setting, nullptr, silenceSeconds);
    return output;
}

long firstDifference (const Channels& a, const Channels& b)
{
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            if (a[c][i] != b[c][i])
                return (long) i;
    return -1;
}

class RestartSequence : public ::testing::TestWithParam<std::tuple<Setting, History>>
{
protected:
    void expectAsFresh (double silenceSeconds)
    {
        const auto& [setting, history] = GetParam();
        const auto& fresh = freshStart (setting, silenceSeconds);
        const auto started = renderStart (setting, &history, silenceSeconds);

        EXPECT_TRUE (started == fresh) << "from sample " << firstDifference (fresh, started) << ", " << testsignals::differenceDb (fresh, started) << " dB";
    }

    TemporaryHome home;
};
} // namespace

TEST_P (RestartSequence, AStartAfterSilenceRendersAsOnAFreshInstance)
{
    expectAsFresh (1.0);
}

// The host starts its transport on the first block after it prepared.
TEST_P (RestartSequence, AStartRightAfterPreparingRendersAsOnAFreshInstance)
{
    expectAsFresh (0.0);
}

INSTANTIATE_TEST_SUITE_P (Histories, RestartSequence, ::testing::Combine (::testing::ValuesIn (settings), ::testing::ValuesIn (histories)), [] (const auto& info) {
    return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name;
});
