// A host's transport start, in every cut of the host's blocks, in real time and offline: the
// engine starts as a long silence leaves it, whatever played before, so that a note on the
// start's first sample keeps its attack and an export does not depend on what played before it.

#include "ProcessorRunner.h"
#include "support/SettablePlayHead.h"
#include "support/Signals.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace processorrunner;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int variableBlocks = 0; // random lengths from 1 to maximumVariableBlock
constexpr int maximumVariableBlock = 512;
constexpr double oldSoundFade = 0.02; // in real time what rang at a start fades out over it
constexpr double playedSeconds = 1.0, stoppedSeconds = 0.5, afterStartSeconds = 1.0;

int samples (double seconds)
{
    return (int) std::lround (seconds * sampleRate);
}

/** A setting: a factory preset with some plain values changed. */
struct Setting
{
    const char* presetFile;
    std::vector<std::pair<const char*, float>> changes;
};

const Setting defaults { "Default.hux", {} };
const Setting washyReverb { "Washy Reverb.hux", {} };
const Setting allOnButTheRack { "Default.hux",
                               { { "dynaCompMode", 1.0f }, { "tsDriveMode", 1.0f }, { "galOn", 1.0f }, { "gateThreshold", -60.0f }, { "cab1On", 1.0f }, { "cab2On", 1.0f }, { "cab2Index", 3.0f }, { "cabBlend", 0.5f }, { "cab1Delay", 1.0f }, { "shortRoomMix", 0.3f }, { "cabEqBypass", 0.0f }, { "unmudOn", 1.0f }, { "safeMode", 1.0f } } };
const Setting allOn = [] {
    auto setting = allOnButTheRack;
    for (const auto* rackEffect : { "delayRackOn", "chorusRackOn", "reverbRackOn" })
        setting.changes.emplace_back (rackEffect, 1.0f);
    return setting;
}();
// The rack's effects at settings away from those that prepare starts them from, with their
// modulations still, so that no LFO's phase tells a start from a long silence.
constexpr double reverbAwayPredelay = 0.08;
const Setting reverbAway { "Default.hux",
                           { { "reverbRackOn", 1.0f }, { "reverbRackPredelay", 1000.0f * (float) reverbAwayPredelay }, { "reverbRackDecay", 0.8f }, { "reverbRackHpf", 300.0f }, { "reverbRackLpf", 3000.0f }, { "reverbRackMix", 0.6f } } };
const Setting chorusAndDelayAway { "Default.hux",
                                   { { "chorusRackOn", 1.0f }, { "chorusRackDepth", 0.0f }, { "chorusRackMix", 0.8f }, { "chorusRackRate", 2.0f },
                                     { "delayRackOn", 1.0f }, { "delayRackTime", 400.0f }, { "delayRackFeedback", 0.7f }, { "delayRackMix", 0.6f }, { "delayRackLevel", 4.0f }, { "delayRackModDepth", 0.0f }, { "delayRackStereoMode", 0.0f } } };
const Setting hotAndLimited { "Default.hux", { { "outputGain", 30.0f }, { "safeMode", 1.0f } } };

/** A setting the attack is checked with. Without modulation, nothing runs on a clock of its
    own (the rack's modulated effects do), so the whole start sounds as the playing instance. */
struct NamedSetting
{
    const char* name;
    Setting setting;
    bool withoutModulation;
};

const NamedSetting attackSettings[] = {
    { "Defaults", defaults, true },
    { "AllOn", allOn, false },
    { "GleanChannel", { "Default.hux", { { "channelSwitch", 0.0f } } }, true },
    { "WashyReverb", washyReverb, false },
    { "DrivePedal", { "Default.hux", { { "tsDriveMode", 1.0f } } }, true },
    { "AllOnButTheRack", allOnButTheRack, true },
    { "GleanChannelWithPedals", { "Default.hux", { { "channelSwitch", 0.0f }, { "tsDriveMode", 1.0f }, { "dynaCompMode", 1.0f }, { "galOn", 1.0f } } }, true },
};

juce::MemoryBlock stateOf (const Setting& setting)
{
    const auto preset = findFactoryPreset (setting.presetFile);
    GaldrenAudioProcessor processor;
    processor.setStateInformation (preset.data, preset.size);

    for (const auto& [id, value] : setting.changes)
        setPlain (processor, id, value);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** What the host does before the start: plays the riff with its transport running (or feeds
    silence with it standing), then stands in silence; at the start, in the start's block, it may
    load another state first. From the start on it plays the riff from its beginning. A host
    whose transport never stands plays silence and then the riff, without a start. */
struct Session
{
    Setting setting;
    bool playsBefore = true;
    std::optional<Setting> loadAtStart = {};
    bool transportStands = true;
};

/** The output from the transport's start on. The host starts a block at the stop and at the start. */
Channels renderFromStart (const Session& session, int blockSize, bool offline)
{
    const auto& riff = [] () -> const std::vector<float>& {
        static const auto signal = testsignals::guitarRiff (sampleRate);
        return signal;
    }();

    const auto start = samples (playedSeconds + stoppedSeconds);
    std::vector<float> input ((size_t) (start + samples (afterStartSeconds)), 0.0f);
    if (session.playsBefore)
        std::copy (riff.end() - samples (playedSeconds), riff.end(), input.begin());
    std::copy (riff.begin(), riff.begin() + samples (afterStartSeconds), input.begin() + start);

    const auto state = stateOf (session.setting);
    const auto loaded = session.loadAtStart ? stateOf (*session.loadAtStart) : juce::MemoryBlock();

    GaldrenAudioProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.runMessageThreadWork();
    SettablePlayHead transport;
    processor.setPlayHead (&transport);
    const auto maximum = blockSize == variableBlocks ? maximumVariableBlock : blockSize;
    prepare (processor, layouts[1], sampleRate, maximum);
    processor.setNonRealtime (offline);

    std::mt19937 random (7);
    std::uniform_int_distribution<int> lengths (1, maximumVariableBlock);
    const auto stop = samples (playedSeconds);

    const auto nextBlock = [&] (int at) {
        // The process tick clears what a restart left, between the calls.
        processor.clearRestartLeftovers();
        transport.playing = ! session.transportStands || (at < stop ? session.playsBefore : at >= start);

        if (at == start && session.loadAtStart)
        {
            // The message thread takes up the load before the block comes.
            processor.setStateInformation (loaded.getData(), (int) loaded.getSize());
            processor.runMessageThreadWork();
        }

        auto n = blockSize == variableBlocks ? lengths (random) : blockSize;
        for (const auto event : { stop, start })
            if (event > at)
                n = std::min (n, event - at);
        return n;
    };

    auto output = renderInHostBlocks (processor, Channels { input }, maximum, nextBlock);
    processor.setPlayHead (nullptr);

    for (auto& channel : output)
        channel.erase (channel.begin(), channel.begin() + start);

    return output;
}

Channels from (const Channels& channels, int first)
{
    Channels tail;
    for (const auto& channel : channels)
        tail.emplace_back (channel.begin() + first, channel.end());
    return tail;
}

std::string blockName (int blockSize)
{
    return blockSize == variableBlocks ? "Variable" : std::to_string (blockSize);
}

/** A host cut and a processing mode. */
struct Cut
{
    int blockSize;
    bool offline;
};

std::string nameOf (const Cut& cut)
{
    return "Blocks" + blockName (cut.blockSize) + (cut.offline ? "_Offline" : "_Realtime");
}

class TransportStart : public ::testing::TestWithParam<Cut>
{
protected:
    /** The same session started after silence: where the output must arrive. */
    static Channels startedAfterSilence (const Setting& setting, const Cut& cut)
    {
        return renderFromStart ({ setting, false }, cut.blockSize, cut.offline);
    }

    /** Offline from the start's first sample; in real time from the old sound's fade's end. */
    static int sameFrom (const Cut& cut)
    {
        return cut.offline ? 0 : samples (oldSoundFade);
    }

    TemporaryHome home;
};

const Cut cuts[] = { { 1, false }, { 7, false }, { 64, false }, { 1000, false }, { 4096, false }, { variableBlocks, false },
                     { 1, true }, { 7, true }, { 64, true }, { 1000, true }, { 4096, true }, { variableBlocks, true } };

class TransportStartAttack : public ::testing::TestWithParam<std::tuple<NamedSetting, Cut>>
{
protected:
    TemporaryHome home;
};

void PrintTo (const NamedSetting& setting, std::ostream* os)
{
    *os << setting.name;
}

void PrintTo (const Cut& cut, std::ostream* os)
{
    *os << nameOf (cut);
}
} // namespace

// A note on the first sample of a start after silence (an export of a project that starts
// with it): its first 5 ms are as loud as on an instance that was already playing when it came,
// and nothing fades in: without modulation its first 100 ms are those of the playing instance
// but for rounding and where the stages' fixed grids stand.
TEST_P (TransportStartAttack, ANoteOnTheFirstSampleKeepsItsAttack)
{
    const auto& [named, cut] = GetParam();
    const auto started = renderFromStart ({ named.setting, false }, cut.blockSize, cut.offline);
    const auto playing = renderFromStart ({ named.setting, false, {}, false }, cut.blockSize, cut.offline);

    const auto firstMs = samples (0.005);
    const auto startedDb = testsignals::rmsDb (started[0].data(), firstMs);
    const auto playingDb = testsignals::rmsDb (playing[0].data(), firstMs);
    EXPECT_GT (playingDb, -40.0f);
    EXPECT_NEAR (startedDb, playingDb, 1.0f);

    if (named.withoutModulation)
    {
        const auto first = [] (const Channels& channels) {
            Channels head;
            for (const auto& channel : channels)
                head.emplace_back (channel.begin(), channel.begin() + samples (0.1));
            return head;
        };
        EXPECT_LT (testsignals::differenceDb (first (playing), first (started)), -40.0);
    }
}

// What played before a start is not heard: offline from its first sample, in real time once the
// old sound has faded.
TEST_P (TransportStart, WhatPlayedBeforeIsNotHeard)
{
    const auto& cut = GetParam();

    for (const auto* setting : { &defaults, &washyReverb, &allOn })
    {
        SCOPED_TRACE (setting->presetFile);
        const auto afterPlaying = from (renderFromStart ({ *setting, true }, cut.blockSize, cut.offline), sameFrom (cut));
        const auto afterSilence = from (startedAfterSilence (*setting, cut), sameFrom (cut));
        EXPECT_TRUE (afterPlaying == afterSilence) << testsignals::differenceDb (afterSilence, afterPlaying) << " dB";
    }
}

// A start leaves the rack's ramps at the settings' targets, as a long silence does: its effects
// sound from the start's first sample as on an instance that stood at those settings in silence.
// (The reverb is compared until its predelay ends: beyond it, where its LFOs stood at the start
// tells the two apart.)
TEST_P (TransportStart, TheRackStartsAtItsSettings)
{
    const auto& cut = GetParam();
    const auto floorDb = [&cut] (const Setting& setting, double seconds) {
        // Realtime, the old sound fades out beside the new one first.
        const auto started = renderFromStart ({ setting, true }, cut.blockSize, cut.offline);
        const auto stood = renderFromStart ({ setting, false, {}, false }, cut.blockSize, cut.offline);
        const auto head = [&cut, seconds] (const Channels& channels) {
            Channels part;
            for (const auto& channel : channels)
                part.emplace_back (channel.begin() + sameFrom (cut), channel.begin() + samples (seconds));
            return part;
        };
        return testsignals::differenceDb (head (stood), head (started));
    };

    // What the amp chains alone leave between the two (nothing at most cuts).
    const auto chainsDb = floorDb (defaults, afterStartSeconds);

    for (const auto& [setting, seconds] : { std::make_pair (&chorusAndDelayAway, afterStartSeconds), std::make_pair (&reverbAway, reverbAwayPredelay) })
    {
        SCOPED_TRACE (setting == &reverbAway ? "reverb" : "chorus and delay");
        EXPECT_LE (floorDb (*setting, seconds), chainsDb + 3.0);
    }
}

// A state loaded in the start's block is taken before the start: the output is that of the new
// state started after silence.
TEST_P (TransportStart, AStateLoadedWithTheStartIsTakenFirst)
{
    const auto& cut = GetParam();
    const auto loadedWithStart = from (renderFromStart ({ allOn, true, washyReverb }, cut.blockSize, cut.offline), sameFrom (cut));
    const auto afterSilence = from (startedAfterSilence (washyReverb, cut), sameFrom (cut));
    EXPECT_TRUE (loadedWithStart == afterSilence) << testsignals::differenceDb (afterSilence, loadedWithStart) << " dB";
}

// The limiter holds its ceiling through the start, and what it did to the old sound is
// forgotten once that has faded.
TEST_P (TransportStart, TheLimiterForgetsTheOldSound)
{
    const auto& cut = GetParam();
    const auto started = renderFromStart ({ hotAndLimited, true }, cut.blockSize, cut.offline);

    for (const auto& channel : started)
        EXPECT_LE (testsignals::peak (channel.data(), (int) channel.size()), OutputLimiter::clipLevel());

    const auto afterSilence = from (startedAfterSilence (hotAndLimited, cut), sameFrom (cut));
    EXPECT_TRUE (from (started, sameFrom (cut)) == afterSilence) << testsignals::differenceDb (afterSilence, from (started, sameFrom (cut))) << " dB";
}

INSTANTIATE_TEST_SUITE_P (Cuts, TransportStart, ::testing::ValuesIn (cuts), [] (const auto& info) { return nameOf (info.param); });
INSTANTIATE_TEST_SUITE_P (Cuts,
                          TransportStartAttack,
                          ::testing::Combine (::testing::ValuesIn (attackSettings), ::testing::ValuesIn (cuts)),
                          [] (const auto& info) { return std::string (std::get<0> (info.param).name) + "_" + nameOf (std::get<1> (info.param)); });
