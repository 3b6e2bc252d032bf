// Whatever a host did with an instance before (played it, prepared it again, at another rate or
// block size, reset it, started and stopped its transport), a transport start renders the samples
// of a fresh instance started the same way, bit for bit: offline from its first sample, in real
// time once what still rang at the start has faded out.

#include "ProcessorRunner.h"
#include "support/SettablePlayHead.h"
#include "support/Signals.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

using namespace processorrunner;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double oldSoundFade = 0.02; // in real time what rang at a start fades out over it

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

/** An instance as the host drives it: the transport, the processing mode and the processor's
    rate and block size. */
struct Host
{
    GaldrenAudioProcessor processor;
    SettablePlayHead transport;
    bool offline = true;
    double rate = sampleRate;
    int block = blockSize;

    void prepareAt (double newRate, int newBlock, const Layout& layout = layouts[1])
    {
        rate = newRate;
        block = newBlock;
        prepare (processor, layout, rate, block);
        processor.setNonRealtime (offline);
    }

    /** The riff's last seconds with the transport running, or silence with it standing. */
    void play (double seconds, bool playing)
    {
        run (playing ? riffSeconds (rate, seconds, true) : std::vector<float> ((size_t) (seconds * rate), 0.0f), playing);
    }

    Channels run (const std::vector<float>& input, bool playing)
    {
        transport.playing = playing;
        return renderInHostBlocks (processor, Channels { input }, block, [this] (int) {
            // The process tick clears what a restart left, between the calls.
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
    { "PlayedInAnotherLayout",
      [] (Host& host) {
          host.prepareAt (sampleRate, blockSize, layouts[3]);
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
    { "StartedTwiceThenStopped",
      [] (Host& host) {
          prepareAndPlay (host);
          host.play (0.3, false);
          host.play (0.7, true);
          host.play (0.3, false);
          host.play (0.7, true);
          host.play (0.3, false);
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
    the riff from its beginning: the output from the start on (in real time from the fade's end). */
Channels renderStart (const Setting& setting, const History* history, double silenceSeconds, bool offline)
{
    Host host;
    host.offline = offline;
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

    auto output = host.run (riffSeconds (sampleRate, 1.0), true);
    host.processor.setPlayHead (nullptr);

    const auto faded = offline ? 0 : (long) (oldSoundFade * sampleRate);
    for (auto& channel : output)
        channel.erase (channel.begin(), channel.begin() + faded);
    return output;
}

const Channels& freshStart (const Setting& setting, double silenceSeconds, bool offline)
{
    static std::map<std::tuple<std::string, double, bool>, Channels> outputs;
    auto& output = outputs[{ setting.name, silenceSeconds, offline }];
    if (output.empty())
        output = renderStart (setting, nullptr, silenceSeconds, offline);
    return output;
}

long firstDifference (const Channels& a, const Channels& b)
{
    auto first = (long) a.front().size();
    for (size_t c = 0; c < a.size(); ++c)
        first = std::min (first, (long) (std::mismatch (a[c].begin(), a[c].end(), b[c].begin()).first - a[c].begin()));
    return first;
}

class RestartSequence : public ::testing::TestWithParam<std::tuple<Setting, History, bool>>
{
protected:
    void expectAsFresh (double silenceSeconds)
    {
        const auto& [setting, history, offline] = GetParam();
        const auto& fresh = freshStart (setting, silenceSeconds, offline);
        const auto started = renderStart (setting, &history, silenceSeconds, offline);

        EXPECT_TRUE (started == fresh) << "from sample " << firstDifference (fresh, started) << ", " << testsignals::differenceDb (fresh, started) << " dB";
    }

    TemporaryHome home;
};

std::string caseName (const ::testing::TestParamInfo<RestartSequence::ParamType>& info)
{
    return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name + (std::get<2> (info.param) ? "_Offline" : "_Realtime");
}
} // namespace

TEST_P (RestartSequence, AStartAfterSilenceRendersAsOnAFreshInstance)
{
    expectAsFresh (1.0);
}

// The host starts its transport on the next block: a fresh instance on its first after prepare.
TEST_P (RestartSequence, AStartWithNoSilenceBeforeItRendersAsOnAFreshInstance)
{
    expectAsFresh (0.0);
}

// Offline, as hosts export; the same in real time as a long sweep.
INSTANTIATE_TEST_SUITE_P (Histories, RestartSequence, ::testing::Combine (::testing::ValuesIn (settings), ::testing::ValuesIn (histories), ::testing::Values (true)), caseName);
INSTANTIATE_TEST_SUITE_P (Slow, RestartSequence, ::testing::Combine (::testing::ValuesIn (settings), ::testing::ValuesIn (histories), ::testing::Values (false)), caseName);
