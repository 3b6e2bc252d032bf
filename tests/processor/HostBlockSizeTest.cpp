// How the host cuts its stream must not change what comes out: the processor reports no
// latency, so a bounce and a live take of the same part must match. Each setting renders a
// guitar DI at the host block sizes below, and each render is compared with the render in blocks
// of 128 (the difference's energy relative to that render's, over the whole render, in dB). The
// chain's own rounding (what a one-ulp change of one input sample does) lies near -70 dB at
// 48 kHz and -62 dB at 96 kHz; the limits leave room for it. Each figure is recorded as a test
// property (see --gtest_output=xml).

#include "ProcessorRunner.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace processorrunner;

namespace
{
constexpr int referenceBlockSize = 128;
constexpr int variableBlocks = 0;         // seeded random lengths of 1 to maximumVariableBlock
constexpr int maximumVariableBlock = 1024; // what the host prepares for them
constexpr int blockSizes[] = { 1, 7, 64, 1000, 4096, variableBlocks };

constexpr double playedSeconds = 3.0, tailSeconds = 1.0;

using Changes = std::vector<std::pair<const char*, float>>;

/** A factory preset, with some plain values changed. */
struct Setting
{
    std::string name;
    juce::String presetFile;
    Changes changes;
};

struct Case
{
    Setting setting;
    double sampleRate;
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.setting.name << " at " << c.sampleRate << " Hz";
}

const Changes allOn = {
    { "dynaCompMode", 1.0f }, { "tsDriveMode", 1.0f }, { "galOn", 1.0f }, { "cab1On", 1.0f }, { "cab2On", 1.0f }, { "unmudOn", 1.0f }, { "safeMode", 1.0f }, { "delayRackOn", 1.0f }, { "chorusRackOn", 1.0f }, { "reverbRackOn", 1.0f }, { "cabEqBypass", 0.0f }, { "gateThreshold", -60.0f }, { "cabBlend", 0.5f }, { "shortRoomMix", 0.3f }, { "eq250", -3.0f }, { "eq2k", 2.0f }, { "reverbRackShimmer", 0.5f },
};

/** The default preset with one part switched on, the all-on setting, then every factory preset. */
std::vector<Setting> settings()
{
    std::vector<Setting> all = {
        { "Chorus", "Default.hux", { { "chorusRackOn", 1.0f } } },
        { "Shimmer", "Default.hux", { { "reverbRackOn", 1.0f }, { "reverbRackShimmer", 0.5f } } },
        { "Delay", "Default.hux", { { "delayRackOn", 1.0f } } },
        { "Reverb", "Default.hux", { { "reverbRackOn", 1.0f } } },
        { "TwoCabsDelayed", "Default.hux", { { "cab1On", 1.0f }, { "cab2On", 1.0f }, { "cabBlend", 0.5f }, { "cab1Delay", 0.5f } } },
        { "AllOn", "Default.hux", allOn },
    };

    for (const auto& preset : FactoryPresetInstaller::listEmbeddedPresets())
        all.push_back ({ "Preset" + identifierOf (preset.sourceFileName), preset.sourceFileName, {} });

    return all;
}

/** Every setting at every rate. */
std::vector<Case> cases()
{
    std::vector<Case> all;

    for (const auto& setting : settings())
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
            all.push_back ({ setting, rate });

    return all;
}

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    return info.param.setting.name + "_" + std::to_string ((int) info.param.sampleRate) + "Hz";
}

std::vector<float> guitarDi (double sampleRate)
{
    auto di = testsignals::guitarRiff (sampleRate);
    di.resize ((size_t) std::lround (playedSeconds * sampleRate));
    di.resize ((size_t) std::lround ((playedSeconds + tailSeconds) * sampleRate), 0.0f);
    return di;
}

Channels renderSetting (const Case& c, const std::vector<float>& input, int blockSize)
{
    const auto preset = findFactoryPreset (c.setting.presetFile);
    GaldrenAudioProcessor processor;
    processor.setStateInformation (preset.data, preset.size);

    for (const auto& [id, value] : c.setting.changes)
        setPlain (processor, id, value);

    // Mono in, stereo out: a guitar track.
    const auto maximum = blockSize == variableBlocks ? maximumVariableBlock : blockSize;
    prepare (processor, layouts[1], c.sampleRate, maximum);

    if (blockSize != variableBlocks)
        return render (processor, Channels { input }, blockSize);

    std::mt19937 rng (7);
    std::uniform_int_distribution<int> length (1, maximumVariableBlock);
    return renderInHostBlocks (processor, Channels { input }, maximum, [&] (int) { return length (rng); });
}

std::string blockName (int blockSize)
{
    return blockSize == variableBlocks ? "variable" : "block" + std::to_string (blockSize);
}

class HostBlockSize : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (HostBlockSize, EveryBlockSizeRendersAsBlocksOf128)
{
    const auto& c = GetParam();
    const auto limitDb = c.sampleRate > 50000.0 ? -50.0 : -60.0;
    const auto input = guitarDi (c.sampleRate);
    const auto reference = renderSetting (c, input, referenceBlockSize);

    ASSERT_GT (testsignals::rms (reference[0].data(), (int) reference[0].size()), 1.0e-3f);

    for (const auto blockSize : blockSizes)
    {
        const auto output = renderSetting (c, input, blockSize);
        const auto db = testsignals::differenceDb (reference, output);
        RecordProperty (blockName (blockSize), juce::String (db, 1).toStdString());

        ASSERT_TRUE (testsignals::allFinite (output[0].data(), (int) output[0].size()) && testsignals::allFinite (output[1].data(), (int) output[1].size()));
        EXPECT_LE (db, limitDb) << blockName (blockSize);
    }
}

namespace
{
/** A host whose tempo the test sets before each block. */
class SettableTempo : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

    double bpm = 120.0;
};

class HostBlockSizeTempo : public ::testing::TestWithParam<double>
{
};
} // namespace

// The host's tempo drops from 120 to 90 BPM one second in, at a block start in every cut: the
// synced delay glides to its new time alike however the host cuts its blocks.
TEST_P (HostBlockSizeTempo, ASyncedDelayGlidesToANewTempoAsInBlocksOf128)
{
    const auto sampleRate = GetParam();
    const auto limitDb = sampleRate > 50000.0 ? -50.0 : -60.0;
    const auto input = guitarDi (sampleRate);
    const auto tempoChange = (int) std::lround (sampleRate);

    const auto render = [&] (int blockSize) {
        const auto preset = findFactoryPreset ("Default.hux");
        GaldrenAudioProcessor processor;
        processor.setStateInformation (preset.data, preset.size);
        setPlain (processor, "delayRackOn", 1.0f);
        setPlain (processor, "delayRackSync", 1.0f);
        SettableTempo playHead;
        processor.setPlayHead (&playHead);

        const auto maximum = blockSize == variableBlocks ? maximumVariableBlock : blockSize;
        prepare (processor, layouts[1], sampleRate, maximum);
        std::mt19937 rng (7);
        std::uniform_int_distribution<int> length (1, maximumVariableBlock);

        const auto output = renderInHostBlocks (processor, Channels { input }, maximum, [&] (int start) {
            playHead.bpm = start < tempoChange ? 120.0 : 90.0;
            const auto n = blockSize == variableBlocks ? length (rng) : blockSize;
            return start < tempoChange ? std::min (n, tempoChange - start) : n;
        });

        processor.setPlayHead (nullptr);
        return output;
    };

    const auto reference = render (referenceBlockSize);

    for (const auto blockSize : blockSizes)
    {
        const auto db = testsignals::differenceDb (reference, render (blockSize));
        RecordProperty (blockName (blockSize), juce::String (db, 1).toStdString());
        EXPECT_LE (db, limitDb) << blockName (blockSize);
    }
}

namespace
{
enum class Input
{
    riff,
    sweep,
    impulses
};

/** A parameter the host moves to a plain value at a time. */
struct Automation
{
    double seconds;
    const char* id;
    float value;
};

/** A setting played with one kind of input, with events at fixed times: every cut of the host
    starts a block at each event, as a host does where automation or its bypass changes. */
struct EventCase
{
    std::string name;
    juce::String presetFile;
    Changes changes;
    double sampleRate;
    Input input;
    std::vector<Automation> automation;
    double bypassFrom = -1.0, bypassTo = -1.0; // the host's bypass, seconds
    std::vector<int> blocks;                   // the cuts that can show this case's faults
};

void PrintTo (const EventCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<float> inputFor (Input input, double sampleRate)
{
    const auto samples = [sampleRate] (double seconds) { return (int) std::lround (seconds * sampleRate); };

    if (input == Input::riff)
        return guitarDi (sampleRate);

    std::vector<float> signal;

    if (input == Input::sweep)
    {
        signal = testsignals::sweep (sampleRate, 20.0, 20000.0, samples (1.5), 0.5f);
    }
    else
    {
        signal.assign ((size_t) samples (1.5), 0.0f);
        for (int k = 0; k < 6; ++k)
            signal[(size_t) samples (0.01 + 0.25 * k)] = 0.8f;
    }

    signal.resize ((size_t) samples (2.0), 0.0f);
    return signal;
}

const std::vector<int> everyCut = { 1, 2, 7, 64, 1000, 4096, variableBlocks };
const std::vector<int> shortCuts = { 1, 2 };

std::vector<EventCase> eventCases()
{
    const auto tabBypass = [] (const char* id) { return std::vector<Automation> { { 1.05, id, 1.0f }, { 2.1, id, 0.0f } }; };

    return {
        { "RoomOnAtTheStart_48kHz", "Default.hux", {}, 48000.0, Input::riff, { { 0.0, "shortRoomMix", 0.4f } }, -1.0, -1.0, everyCut },
        { "RoomOnAtTheStart_96kHz", "Default.hux", {}, 96000.0, Input::riff, { { 0.0, "shortRoomMix", 0.4f } }, -1.0, -1.0, { 1000, 4096 } },
        { "HostBypass_WashyReverb", "Washy Reverb.hux", {}, 48000.0, Input::riff, {}, 1.05, 2.1, everyCut },
        { "RacksBypass_WashyReverb", "Washy Reverb.hux", {}, 48000.0, Input::riff, tabBypass ("tabBypassSfx"), -1.0, -1.0, everyCut },
        { "AmpsBypass_WashyReverb", "Washy Reverb.hux", {}, 48000.0, Input::riff, tabBypass ("tabBypassAmp"), -1.0, -1.0, everyCut },
        { "CabsBypass_WashyReverb", "Washy Reverb.hux", {}, 48000.0, Input::riff, tabBypass ("tabBypassCab"), -1.0, -1.0, everyCut },
        { "PedalsBypass_AllOn", "Default.hux", allOn, 48000.0, Input::riff, tabBypass ("tabBypassPedals"), -1.0, -1.0, everyCut },
        { "SweepSolo_96kHz", "Solo.hux", {}, 96000.0, Input::sweep, {}, -1.0, -1.0, shortCuts },
        { "SweepSoloMachine_96kHz", "SOLO MACHINE.hux", {}, 96000.0, Input::sweep, {}, -1.0, -1.0, shortCuts },
        { "SweepBigLead_96kHz", "Big Lead.hux", {}, 96000.0, Input::sweep, {}, -1.0, -1.0, shortCuts },
        { "SweepAllOn_96kHz", "Default.hux", allOn, 96000.0, Input::sweep, {}, -1.0, -1.0, everyCut },
        { "ImpulsesOverdrive_48kHz", "Default.hux", { { "tsDriveMode", 1.0f } }, 48000.0, Input::impulses, {}, -1.0, -1.0, shortCuts },
        { "SweepOverdrive_96kHz", "Default.hux", { { "tsDriveMode", 1.0f } }, 96000.0, Input::sweep, {}, -1.0, -1.0, shortCuts },
        { "ImpulsesCleanArpeggio_48kHz", "Clean Arpeggio.hux", {}, 48000.0, Input::impulses, {}, -1.0, -1.0, everyCut },
    };
}

Channels renderWithEvents (const EventCase& c, const std::vector<float>& input, int blockSize)
{
    const auto preset = findFactoryPreset (c.presetFile);
    GaldrenAudioProcessor processor;
    processor.setStateInformation (preset.data, preset.size);

    for (const auto& [id, value] : c.changes)
        setPlain (processor, id, value);

    const auto maximum = blockSize == variableBlocks ? maximumVariableBlock : blockSize;
    prepare (processor, layouts[1], c.sampleRate, maximum);

    const auto at = [&c] (double seconds) { return seconds < 0.0 ? -1 : (int) std::lround (seconds * c.sampleRate); };
    std::vector<int> eventStarts;
    for (const auto& a : c.automation)
        eventStarts.push_back (at (a.seconds));
    for (const auto seconds : { c.bypassFrom, c.bypassTo })
        if (seconds >= 0.0)
            eventStarts.push_back (at (seconds));

    std::mt19937 rng (7);
    std::uniform_int_distribution<int> length (1, maximumVariableBlock);

    const auto nextBlock = [&] (int start) {
        for (const auto& a : c.automation)
            if (at (a.seconds) == start)
                setPlain (processor, a.id, a.value);

        auto n = blockSize == variableBlocks ? length (rng) : blockSize;
        for (const auto event : eventStarts)
            if (event > start)
                n = std::min (n, event - start);
        return n;
    };
    const auto bypassed = [&] (int start) { return start >= at (c.bypassFrom) && start < at (c.bypassTo); };

    return renderInHostBlocks (processor, Channels { input }, maximum, nextBlock, bypassed);
}

class HostBlockSizeEvents : public ::testing::TestWithParam<EventCase>
{
};
} // namespace

// Automation, the host's bypass and the tabs' bypass switches, with riffs, sweeps and impulses:
// each event lands on the same sample in every cut, and the render matches blocks of 128.
TEST_P (HostBlockSizeEvents, EveryBlockSizeRendersAsBlocksOf128)
{
    const auto& c = GetParam();
    const auto limitDb = c.sampleRate > 50000.0 ? -50.0 : -60.0;
    const auto input = inputFor (c.input, c.sampleRate);
    const auto reference = renderWithEvents (c, input, referenceBlockSize);

    ASSERT_GT (testsignals::rms (reference[0].data(), (int) reference[0].size()), 1.0e-3f);

    for (const auto blockSize : c.blocks)
    {
        const auto output = renderWithEvents (c, input, blockSize);
        const auto db = testsignals::differenceDb (reference, output);
        RecordProperty (blockName (blockSize), juce::String (db, 1).toStdString());
        EXPECT_LE (db, limitDb) << blockName (blockSize);
    }
}

// Long sweeps: labelled "slow" (tests/CMakeLists.txt).
INSTANTIATE_TEST_SUITE_P (Slow, HostBlockSize, ::testing::ValuesIn (cases()), caseName);
INSTANTIATE_TEST_SUITE_P (Slow, HostBlockSizeEvents, ::testing::ValuesIn (eventCases()), [] (const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P (Slow, HostBlockSizeTempo, ::testing::Values (44100.0, 48000.0, 96000.0), [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });
