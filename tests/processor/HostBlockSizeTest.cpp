// How the host cuts its stream must not change what comes out: the processor reports no
// latency, so a bounce and a live take of the same part must match. Each setting renders a
// guitar DI at the host block sizes below, and each render is compared with the render in blocks
// of 128 (the difference's energy relative to that render's, over the whole render, in dB). What
// a cut may still change is rounding: the cabs' convolution transforms what each call brings
// (near -140 dB), and the stages after it carry that on as rounding of their own, at worst near
// -109 dB at 48 kHz, -100 dB at 96 kHz and -91 dB at 192 kHz over the factory presets: 9 to 10 dB
// more for each doubling of the rate. The limits leave about 9 dB of room for it (cutLimitDb).
// Each figure is recorded as a test property (see --gtest_output=xml).

#include "ProcessorRunner.h"
#include "support/SettablePlayHead.h"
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

/** The most a render may differ from blocks of 128 at a rate, in dB: -100 dB at 48 kHz, 10 dB
    more for each doubling of the rate. */
double cutLimitDb (double sampleRate)
{
    return -100.0 + 10.0 * std::log2 (sampleRate / 48000.0);
}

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
        for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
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
    const auto limitDb = cutLimitDb (c.sampleRate);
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
// synced delay glides to its new time alike however the host cuts its blocks. With the default
// setting nothing after the cabs carries their rounding on (near -133 dB at every rate), so a
// delay whose glide or filters followed the calls shows far above the limit.
TEST_P (HostBlockSizeTempo, ASyncedDelayGlidesToANewTempoAsInBlocksOf128)
{
    const auto sampleRate = GetParam();
    const auto limitDb = -110.0;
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

/** The host's transport starts or stops at a time. */
struct PlayState
{
    double seconds;
    bool playing;
};

/** A state the host loads at a time: a factory preset with some plain values changed. */
struct StateLoad
{
    double seconds;
    const char* presetFile;
    Changes changes;
};

/** What each render of a case must show besides matching blocks of 128. */
enum class Check
{
    none,
    silentAfterStart, // the input is silent from the transport's start: so is the output, once the old sound has faded
    freshAfterStart, // from the old sound's fade after the transport's start on, the output is that of a new instance started with the input from there
    newAfterSilentStart, // the old sound died away before the start: from the start on, the output is that of a new instance started there
    noClickAtStart, // no step at the start is larger than the largest of the steady signal before the stop
    underCeiling, // no sample above the limiter's clip level
};

/** A setting played with one kind of input, with events at fixed times: every cut of the host
    starts a block at each event, as a host does where automation, its bypass, its transport or
    a state load comes. */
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
    std::vector<PlayState> transport = {};     // none: no play head
    std::vector<StateLoad> loads = {};
    double silentFrom = -1.0, silentTo = -1.0; // the input is muted, seconds
    Check check = Check::none;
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
const std::vector<int> hostCuts = { 1, 7, 64, 1000, 4096, variableBlocks };
const std::vector<int> glideCuts = { 7, 64, 512, variableBlocks };

constexpr double transportStart = 2.0;
constexpr double oldSoundFade = 0.02; // what still rang at a transport start fades out over it

/** Played while the transport stands, then started. */
const std::vector<PlayState> startsAtTwoSeconds = { { 0.0, false }, { transportStart, true } };
/** Played, stopped and started again. */
const std::vector<PlayState> stopsAndStarts (double stopSeconds)
{
    return { { 0.0, true }, { stopSeconds, false }, { transportStart, true } };
}

const Changes hotAndLimited = { { "outputGain", 30.0f }, { "safeMode", 1.0f } };

/** The 7170's bass, mid and treble swept over most of their ranges, each at its own phase, by a
    new value every 512 samples: the tone ramps never rest, and glide anew at every event. */
std::vector<Automation> toneGlide (double sampleRate)
{
    constexpr int eventInterval = 512;
    constexpr double sweepSeconds = 0.25;
    const std::pair<const char*, double> knobs[] = { { "amp7170Bass", 0.0 }, { "amp7170Mid", 0.33 }, { "amp7170Treble", 0.67 } };
    std::vector<Automation> automation;

    for (int at = 0; at < (int) (playedSeconds * sampleRate); at += eventInterval)
    {
        const auto seconds = at / sampleRate;
        for (const auto& [id, phase] : knobs)
            automation.push_back ({ seconds, id, (float) (5.0 + 4.5 * std::sin (juce::MathConstants<double>::twoPi * (seconds / sweepSeconds + phase))) });
    }

    return automation;
}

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

        // A transport start forgets every tail, with any other change in the same block.
        { "StartClearsTails_AllOn", "Default.hux", allOn, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, startsAtTwoSeconds, {}, transportStart, 10.0, Check::silentAfterStart },
        { "StartWithOutputChangeClearsTails_AllOn", "Default.hux", allOn, 48000.0, Input::riff, { { transportStart, "outputGain", -3.0f } }, -1.0, -1.0, hostCuts, startsAtTwoSeconds, {}, transportStart, 10.0, Check::silentAfterStart },
        { "StartWithAmpChangeClearsTails_AllOn", "Default.hux", allOn, 48000.0, Input::riff, { { transportStart, "gleanBass", 7.0f } }, -1.0, -1.0, hostCuts, startsAtTwoSeconds, {}, transportStart, 10.0, Check::silentAfterStart },
        { "StartWithStateLoadClearsTails_AllOn", "Default.hux", allOn, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, startsAtTwoSeconds, { { transportStart, "Washy Reverb.hux", {} } }, transportStart, 10.0, Check::silentAfterStart },
        // What still rings at a start fades out without a click.
        { "StartSoonAfterAStop_WashyReverb", "Washy Reverb.hux", {}, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, stopsAndStarts (1.6), {}, 1.6, transportStart, Check::noClickAtStart },
        { "StartSoonAfterAStop_AllOn", "Default.hux", allOn, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, stopsAndStarts (1.6), {}, 1.6, transportStart, Check::noClickAtStart },
        // From a start on, every stage plays as on a new instance: the delay, the 777 channel.
        { "StartIsFresh_WashyReverb", "Washy Reverb.hux", {}, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, stopsAndStarts (1.0), {}, 1.0, transportStart, Check::freshAfterStart },
        { "StartIsFresh_AllOn", "Default.hux", allOn, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, stopsAndStarts (1.0), {}, 1.0, transportStart, Check::freshAfterStart },
        { "StartIsFresh_Delay", "Default.hux", { { "delayRackOn", 1.0f } }, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, stopsAndStarts (1.0), {}, 1.0, transportStart, Check::freshAfterStart },
        { "StartIsFresh_Default", "Default.hux", {}, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, stopsAndStarts (1.0), {}, 1.0, transportStart, Check::freshAfterStart },
        { "StartAfterSilenceIsNew_Default", "Default.hux", {}, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, stopsAndStarts (1.0), {}, 1.0, transportStart, Check::newAfterSilentStart },
        { "PlayingFromTheFirstBlockIsFresh_AllOn", "Default.hux", allOn, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, { { 0.0, true } }, {}, -1.0, -1.0, Check::freshAfterStart },
        // A state load in the middle of a render.
        { "StateLoad_DefaultToBigBeautifulReverb", "Default.hux", {}, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, {}, { { 2.05, "Big Beautiful Reverb.hux", {} } } },
        { "StateLoad_DefaultToWashyReverb", "Default.hux", {}, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, {}, { { 2.05, "Washy Reverb.hux", {} } } },
        // A limiter switched on holds from its first sample, whatever else changes in the block.
        { "StateLoadHotAndLimited", "Default.hux", {}, 48000.0, Input::riff, {}, -1.0, -1.0, hostCuts, {}, { { 1.0, "Default.hux", hotAndLimited } }, -1.0, -1.0, Check::underCeiling },
        { "AutomationHotAndLimited", "Default.hux", {}, 48000.0, Input::riff, { { 1.0, "outputGain", 30.0f }, { 1.0, "safeMode", 1.0f } }, -1.0, -1.0, hostCuts, {}, {}, -1.0, -1.0, Check::underCeiling },
        // The tone stack designed anew for every sample while its knobs glide.
        { "ToneGlide7170_48kHz", "Default.hux", { { "channelSwitch", 1.0f } }, 48000.0, Input::riff, toneGlide (48000.0), -1.0, -1.0, glideCuts },
        { "ToneGlide7170_96kHz", "Default.hux", { { "channelSwitch", 1.0f } }, 96000.0, Input::riff, toneGlide (96000.0), -1.0, -1.0, glideCuts },
        { "ToneGlide7170_192kHz", "Default.hux", { { "channelSwitch", 1.0f } }, 192000.0, Input::riff, toneGlide (192000.0), -1.0, -1.0, glideCuts },
        { "AutomationHotAndLimited_7170", "Default.hux", { { "channelSwitch", 1.0f } }, 48000.0, Input::riff, { { 1.0, "outputGain", 30.0f }, { 1.0, "safeMode", 1.0f }, { 1.0, "amp7170Output", 30.0f } }, -1.0, -1.0, hostCuts, {}, {}, -1.0, -1.0, Check::underCeiling },
    };
}

/** The case's state: its preset with its changes. */
juce::MemoryBlock stateOf (const juce::String& presetFile, const Changes& changes)
{
    const auto preset = findFactoryPreset (presetFile);
    GaldrenAudioProcessor processor;
    processor.setStateInformation (preset.data, preset.size);

    for (const auto& [id, value] : changes)
        setPlain (processor, id, value);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

std::vector<float> caseInput (const EventCase& c)
{
    auto input = inputFor (c.input, c.sampleRate);
    const auto at = [&c, &input] (double seconds) { return std::min (input.size(), (size_t) std::lround (seconds * c.sampleRate)); };

    if (c.silentFrom >= 0.0)
        std::fill (input.begin() + (long) at (c.silentFrom), input.begin() + (long) at (c.silentTo), 0.0f);

    return input;
}

/** The lengths of the host's blocks in a render, in order. */
using Cuts = std::vector<int>;

/** The case rendered in blocks of blockSize, or in the lengths of replayed when given; the
    lengths taken go into taken when given. */
Channels renderWithEvents (const EventCase& c, const std::vector<float>& input, int blockSize, Cuts* taken = nullptr, const Cuts* replayed = nullptr)
{
    const auto state = stateOf (c.presetFile, c.changes);
    std::vector<juce::MemoryBlock> loads;
    for (const auto& load : c.loads)
        loads.push_back (stateOf (load.presetFile, load.changes));

    GaldrenAudioProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    SettablePlayHead transport;
    if (! c.transport.empty())
        processor.setPlayHead (&transport);

    const auto maximum = blockSize == variableBlocks ? maximumVariableBlock : blockSize;
    prepare (processor, layouts[1], c.sampleRate, maximum);

    const auto at = [&c] (double seconds) { return seconds < 0.0 ? -1 : (int) std::lround (seconds * c.sampleRate); };
    std::vector<int> eventStarts;
    for (const auto& a : c.automation)
        eventStarts.push_back (at (a.seconds));
    for (const auto seconds : { c.bypassFrom, c.bypassTo })
        if (seconds >= 0.0)
            eventStarts.push_back (at (seconds));
    for (const auto& playState : c.transport)
        eventStarts.push_back (at (playState.seconds));
    for (const auto& load : c.loads)
        eventStarts.push_back (at (load.seconds));

    std::mt19937 rng (7);
    std::uniform_int_distribution<int> length (1, maximumVariableBlock);
    size_t blocksTaken = 0;

    const auto nextBlock = [&] (int start) {
        for (const auto& a : c.automation)
            if (at (a.seconds) == start)
                setPlain (processor, a.id, a.value);
        for (size_t i = 0; i < c.loads.size(); ++i)
            if (at (c.loads[i].seconds) == start)
                processor.setStateInformation (loads[i].getData(), (int) loads[i].getSize());
        for (const auto& playState : c.transport)
            if (at (playState.seconds) <= start)
                transport.playing = playState.playing;

        auto n = blockSize == variableBlocks ? length (rng) : blockSize;
        for (const auto event : eventStarts)
            if (event > start)
                n = std::min (n, event - start);
        if (replayed != nullptr)
            n = (*replayed)[blocksTaken];
        ++blocksTaken;
        if (taken != nullptr)
            taken->push_back (std::min (n, (int) input.size() - start));
        return n;
    };
    const auto bypassed = [&] (int start) { return start >= at (c.bypassFrom) && start < at (c.bypassTo); };

    const auto output = renderInHostBlocks (processor, Channels { input }, maximum, nextBlock, bypassed);
    processor.setPlayHead (nullptr);
    return output;
}

/** Where the case's transport last starts, in samples (0 without one). */
int startSample (const EventCase& c)
{
    auto start = 0;
    for (const auto& playState : c.transport)
        if (playState.playing)
            start = (int) std::lround (playState.seconds * c.sampleRate);
    return start;
}

/** A new instance of the case's setting, without a transport, given the input from the start on
    in the blocks that the render whose cuts are played took from there. */
Channels freshFromStart (const EventCase& c, const std::vector<float>& input, int blockSize, const Cuts& played)
{
    auto firstAfterStart = played.begin();
    for (auto at = 0; at < startSample (c); ++firstAfterStart)
        at += *firstAfterStart;

    const Cuts cuts (firstAfterStart, played.end());
    EventCase fresh { c.name, c.presetFile, c.changes, c.sampleRate, c.input, {}, -1.0, -1.0, {}, { { 0.0, true } } };
    return renderWithEvents (fresh, std::vector<float> (input.begin() + startSample (c), input.end()), blockSize, nullptr, &cuts);
}

float largestStep (const std::vector<float>& signal, int from, int to)
{
    auto largest = 0.0f;
    for (int i = std::max (1, from); i < std::min (to, (int) signal.size()); ++i)
        largest = std::max (largest, std::abs (signal[(size_t) i] - signal[(size_t) i - 1]));
    return largest;
}

void checkRender (const EventCase& c, const std::vector<float>& input, const Channels& output, int blockSize, const Cuts& cuts)
{
    SCOPED_TRACE (blockName (blockSize));
    const auto samples = [&c] (double seconds) { return (int) std::lround (seconds * c.sampleRate); };
    const auto start = startSample (c);

    for (size_t channel = 0; channel < output.size(); ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        const auto& out = output[channel];

        switch (c.check)
        {
            case Check::none:
                break;
            case Check::silentAfterStart:
                EXPECT_EQ (testsignals::peak (out.data() + start + samples (oldSoundFade), (int) out.size() - start - samples (oldSoundFade)), 0.0f);
                break;
            case Check::noClickAtStart:
            {
                const auto steady = largestStep (out, samples (0.5), samples (c.silentFrom));
                EXPECT_LE (largestStep (out, start - 1, start + samples (0.1)), steady);
                break;
            }
            case Check::underCeiling:
                EXPECT_LE (testsignals::peak (out.data(), (int) out.size()), OutputLimiter::clipLevel());
                break;
            case Check::freshAfterStart:
            case Check::newAfterSilentStart:
            {
                const auto fresh = freshFromStart (c, input, blockSize, cuts);
                const auto from = start > 0 && c.check == Check::freshAfterStart ? samples (oldSoundFade) : 0;
                const std::vector<float> played (out.begin() + start + from, out.end());
                const std::vector<float> anew (fresh[channel].begin() + from, fresh[channel].end());
                // Bit for bit: a start leaves every stage as a long silence does.
                EXPECT_TRUE (anew == played) << testsignals::differenceDb (Channels { anew }, Channels { played }) << " dB";
                break;
            }
        }
    }
}

class HostBlockSizeEvents : public ::testing::TestWithParam<EventCase>
{
};
} // namespace

// Automation, the host's bypass and the tabs' bypass switches, with riffs, sweeps and impulses:
// each event lands on the same sample in every cut, and the render matches blocks of 128. A
// start's first call settles the rack alone: what the effects decide later glides in every cut
// (a chorus width or shimmer retune that settled through a long first call left -62 dB). With
// the Washy Reverb preset, calls of 1000 and 4096 still leave -84 dB after a start, so this table
// holds -80 dB at every rate.
TEST_P (HostBlockSizeEvents, EveryBlockSizeRendersAsBlocksOf128)
{
    const auto& c = GetParam();
    const auto limitDb = -80.0;
    const auto input = caseInput (c);
    Cuts referenceCuts;
    const auto reference = renderWithEvents (c, input, referenceBlockSize, &referenceCuts);

    ASSERT_GT (testsignals::rms (reference[0].data(), (int) reference[0].size()), 1.0e-3f);
    checkRender (c, input, reference, referenceBlockSize, referenceCuts);

    for (const auto blockSize : c.blocks)
    {
        Cuts cuts;
        const auto output = renderWithEvents (c, input, blockSize, &cuts);
        const auto db = testsignals::differenceDb (reference, output);
        RecordProperty (blockName (blockSize), juce::String (db, 1).toStdString());
        EXPECT_LE (db, limitDb) << blockName (blockSize);
        checkRender (c, input, output, blockSize, cuts);
    }
}

namespace
{
const Changes withoutCabs = { { "cab1On", 0.0f }, { "cab2On", 0.0f } };
const Changes sevenSeventyWithoutCabs = { { "channelSwitch", 1.0f }, { "cab1On", 0.0f }, { "cab2On", 0.0f } };
const Changes withoutCabsOrReverb = { { "cab1On", 0.0f }, { "cab2On", 0.0f }, { "reverbRackOn", 0.0f } };

std::vector<EventCase> withoutCabsCases()
{
    return {
        { "ToneGlide7170_48kHz", "Default.hux", sevenSeventyWithoutCabs, 48000.0, Input::riff, toneGlide (48000.0), -1.0, -1.0, glideCuts },
        { "ToneGlide7170_192kHz", "Default.hux", sevenSeventyWithoutCabs, 192000.0, Input::riff, toneGlide (192000.0), -1.0, -1.0, glideCuts },
        { "PresetBEEF1_192kHz", "BEEF 1.hux", withoutCabs, 192000.0, Input::riff, {}, -1.0, -1.0, glideCuts },
        // Echo tails die away through the delay's filters and the chorus's stereo test alike
        // whether they are flushed after every sample or every thousand.
        { "ImpulsesCleanArpeggio_48kHz", "Clean Arpeggio.hux", withoutCabsOrReverb, 48000.0, Input::impulses, {}, -1.0, -1.0, { 1, 2, 7, 1000 } },
    };
}

class HostBlockSizeWithoutCabs : public ::testing::TestWithParam<EventCase>
{
};
} // namespace

// Without the cabs, whose convolution transforms what each call brings, nothing in the chain
// follows the cut: glides, the designs that follow them, the pedals' fades after a load and the
// flush of dying echoes give the samples of blocks of 128 but for rounding that nothing carries on (below -170 dB here). A
// design or a fade that followed the calls would leave -60 to -70 dB.
TEST_P (HostBlockSizeWithoutCabs, EveryBlockSizeGivesTheSamplesOfBlocksOf128)
{
    const auto& c = GetParam();
    const auto input = caseInput (c);
    const auto reference = renderWithEvents (c, input, referenceBlockSize);

    ASSERT_GT (testsignals::rms (reference[0].data(), (int) reference[0].size()), 1.0e-3f);

    for (const auto blockSize : c.blocks)
    {
        const auto db = testsignals::differenceDb (reference, renderWithEvents (c, input, blockSize));
        RecordProperty (blockName (blockSize), juce::String (db, 1).toStdString());
        EXPECT_LE (db, -120.0) << blockName (blockSize);
    }
}

// Long sweeps: labelled "slow" (tests/CMakeLists.txt).
INSTANTIATE_TEST_SUITE_P (Slow, HostBlockSize, ::testing::ValuesIn (cases()), caseName);
INSTANTIATE_TEST_SUITE_P (Slow, HostBlockSizeEvents, ::testing::ValuesIn (eventCases()), [] (const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P (Slow, HostBlockSizeTempo, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0), [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });
INSTANTIATE_TEST_SUITE_P (Slow, HostBlockSizeWithoutCabs, ::testing::ValuesIn (withoutCabsCases()), [] (const auto& info) { return info.param.name; });
