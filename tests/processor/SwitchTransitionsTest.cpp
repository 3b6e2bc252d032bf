// What the host hears while a switch moves mid-note: the amp channel, the mono/stereo mode and
// the host's own bypass.

#include "ProcessorRunner.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace processorrunner;

namespace
{
constexpr double sampleRate = 48000.0;

/** A plucked A2 left to ring. */
std::vector<float> heldNote (double seconds)
{
    return testsignals::pluckedString (sampleRate, 110.0, (int) (seconds * sampleRate), 0.5f, 3);
}

/** A processor holding the default factory preset, prepared for the layout and block size. */
std::unique_ptr<GaldrenAudioProcessor> defaultPresetProcessor (const Layout& layout, int blockSize)
{
    auto processor = std::make_unique<GaldrenAudioProcessor>();
    const auto preset = findFactoryPreset ("Default.hux");
    processor->setStateInformation (preset.data, preset.size);
    prepare (*processor, layout, sampleRate, blockSize);
    return processor;
}

/** A parameter set to a plain value at a sample of the input. */
struct Move
{
    size_t at;
    const char* id;
    float value;
};

/** Whether the cab slots take up newly chosen responses between the host blocks, as an open
    editor's tick has them do. */
enum class CabService
{
    none,
    everyBlock
};

/** Renders the input in host blocks, making each move between the blocks at its sample. */
Channels renderWithMoves (GaldrenAudioProcessor& processor, const Channels& input, int blockSize, const std::vector<Move>& moves, CabService cabService = CabService::none)
{
    Channels output (input.size());
    size_t start = 0;

    const auto renderUpTo = [&] (size_t end) {
        while (start < end)
        {
            const auto stop = cabService == CabService::everyBlock ? std::min (end, start + (size_t) blockSize) : end;
            Channels part;
            for (const auto& channel : input)
                part.emplace_back (channel.begin() + (std::ptrdiff_t) start, channel.begin() + (std::ptrdiff_t) stop);

            const auto rendered = render (processor, part, blockSize);
            output.resize (rendered.size());
            for (size_t c = 0; c < rendered.size(); ++c)
                output[c].insert (output[c].end(), rendered[c].begin(), rendered[c].end());

            if (cabService == CabService::everyBlock)
                processor.decayMetersWhenIdle();

            start = stop;
        }
    };

    for (const auto& move : moves)
    {
        renderUpTo (move.at);
        setPlain (processor, move.id, move.value);
    }

    renderUpTo (input.front().size());
    return output;
}

/** The largest step from one sample to the next within [from, to). */
float largestStep (const std::vector<float>& signal, size_t from, size_t to)
{
    auto largest = 0.0f;

    for (auto i = std::max<size_t> (from, 1); i < std::min (to, signal.size()); ++i)
        largest = std::max (largest, std::abs (signal[i] - signal[i - 1]));

    return largest;
}

size_t samplesOf (double seconds)
{
    return (size_t) std::lround (seconds * sampleRate);
}

/** The longest run of exact zeros from a sample on: where it starts and how long it is. */
std::pair<size_t, size_t> longestSilence (const std::vector<float>& signal, size_t from)
{
    std::pair<size_t, size_t> longest {}, current { from, 0 };

    for (auto i = from; i < signal.size(); ++i)
    {
        if (signal[i] != 0.0f)
        {
            current = { i + 1, 0 };
            continue;
        }

        if (++current.second > longest.second)
            longest = current;
    }

    return longest;
}
} // namespace

//==============================================================================
namespace
{
struct MonoStereoCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings; // over the default preset
};

void PrintTo (const MonoStereoCase& c, std::ostream* os)
{
    *os << c.name;
}

const MonoStereoCase monoStereoCases[] = {
    { "DefaultPreset", {} },
    { "WithCabEqUnmudAndRoom", { { "cabEqBypass", 0.0f }, { "eq250", 6.0f }, { "eq2k", -4.0f }, { "unmudOn", 1.0f }, { "unmudThresh", -24.0f }, { "shortRoomMix", 0.5f } } },
};

class MonoStereoSwitch : public ::testing::TestWithParam<MonoStereoCase>
{
};
} // namespace

// "ST" runs one chain for both sides, "MO" one per side. Into MO the right side goes on from
// where the left side is, so a held note played into both inputs comes out of both sides alike
// again at once, and neither switch steps.
TEST_P (MonoStereoSwitch, SwitchesWithoutAStepAndIdenticalInputsComeOutAlike)
{
    constexpr int blockSize = 256;
    auto processor = defaultPresetProcessor (layouts[2], blockSize);
    for (const auto& [id, value] : GetParam().settings)
        setPlain (*processor, id, value);

    const auto note = heldNote (8.0);
    const auto toSt = samplesOf (3.0), toMo = samplesOf (5.5);
    const auto output = renderWithMoves (*processor, { note, note }, blockSize, { { toSt, "monoStereoMode", 1.0f }, { toMo, "monoStereoMode", 0.0f } });

    for (size_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE ("channel " + std::to_string (c));
        const auto steady = largestStep (output[c], samplesOf (1.0), toSt);

        for (const auto at : { toSt, toMo })
            EXPECT_LE (largestStep (output[c], at - blockSize, at + samplesOf (0.05)), steady * std::pow (10.0f, 3.0f / 20.0f)) << "at " << at;
    }

    const std::vector<float> left (output[0].begin() + (std::ptrdiff_t) toMo, output[0].end());
    const std::vector<float> right (output[1].begin() + (std::ptrdiff_t) toMo, output[1].end());
    EXPECT_LE (maxDifference (left, right), 1.0e-6f * testsignals::peak (left.data(), (int) left.size()));
}

INSTANTIATE_TEST_SUITE_P (MoSt, MonoStereoSwitch, ::testing::ValuesIn (monoStereoCases), [] (const auto& info) { return std::string (info.param.name); });

namespace
{
struct CabChangeCase
{
    const char* name;
    int blockSize;
    std::vector<double> changes; // seconds; ST runs from 1 s to 2.5 s
};

void PrintTo (const CabChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

const CabChangeCase cabChangeCases[] = {
    { "OneChange", 256, { 1.5 } },
    { "ChangesInARow", 256, { 1.5, 1.6, 1.7 } },
    // The left side's crossfade to the new cab still runs at the switch back.
    { "ChangeJustBeforeTheSwitch", 64, { 2.5 - 128.0 / sampleRate } },
};

class MonoStereoSwitchAfterCabChanges : public ::testing::TestWithParam<CabChangeCase>
{
};
} // namespace

// While ST runs only the left side's cabs play, but a cab chosen meanwhile is the right side's
// too: back in MO, both sides play it alike, and the switch does not step.
TEST_P (MonoStereoSwitchAfterCabChanges, BothSidesPlayTheNewCabAlike)
{
    const auto& [name, blockSize, changes] = GetParam();
    auto processor = defaultPresetProcessor (layouts[2], blockSize);
    const auto note = heldNote (4.0);
    const auto toSt = samplesOf (1.0), toMo = samplesOf (2.5);

    std::vector<Move> moves { { toSt, "monoStereoMode", 1.0f } };
    auto cab = (int) processor->valueTreeState.getRawParameterValue ("cab1Index")->load();
    for (const auto seconds : changes)
    {
        cab = (cab + 6) % 24 + 1; // a different cab each time
        moves.push_back ({ samplesOf (seconds), "cab1Index", (float) cab });
    }
    moves.push_back ({ toMo, "monoStereoMode", 0.0f });

    const auto output = renderWithMoves (*processor, { note, note }, blockSize, moves, CabService::everyBlock);

    for (size_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE ("channel " + std::to_string (c));
        const auto steady = largestStep (output[c], samplesOf (0.5), toSt);
        EXPECT_LE (largestStep (output[c], toMo - (size_t) blockSize, toMo + samplesOf (0.05)), steady * std::pow (10.0f, 3.0f / 20.0f));
    }

    const std::vector<float> left (output[0].begin() + (std::ptrdiff_t) toMo, output[0].end());
    const std::vector<float> right (output[1].begin() + (std::ptrdiff_t) toMo, output[1].end());
    EXPECT_LE (maxDifference (left, right), 1.0e-6f * testsignals::peak (left.data(), (int) left.size()));
}

INSTANTIATE_TEST_SUITE_P (InSt, MonoStereoSwitchAfterCabChanges, ::testing::ValuesIn (cabChangeCases), [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Switching the amp channel fades out, hands over and fades in; the hand-over must not wait for
// the end of the host's block.
TEST (AmpChannelSwitch, SilenceBetweenTheChannelsIsTheSameAtEveryBlockSize)
{
    constexpr size_t switchAt = 40 * 2048; // a block boundary at every size below
    const auto note = heldNote (2.5);
    std::vector<std::pair<size_t, size_t>> silences;

    for (const auto blockSize : { 64, 256, 2048 })
    {
        SCOPED_TRACE ("block " + std::to_string (blockSize));
        auto processor = defaultPresetProcessor (layouts[2], blockSize);
        const auto selected = processor->valueTreeState.getRawParameterValue ("channelSwitch")->load();
        const auto output = renderWithMoves (*processor, { note, note }, blockSize, { { switchAt, "channelSwitch", selected > 0.5f ? 0.0f : 1.0f } });

        const auto silence = longestSilence (output[0], switchAt);
        EXPECT_LT (silence.first, switchAt + (size_t) (0.1 * sampleRate));
        EXPECT_GE (silence.second, 1u);
        EXPECT_LE (silence.second, (size_t) (0.001 * sampleRate));
        silences.push_back (silence);
    }

    EXPECT_EQ (silences[1], silences[0]);
    EXPECT_EQ (silences[2], silences[0]);
}

//==============================================================================
namespace
{
struct HostBypassCase
{
    Layout layout;
    int prepared, called; // the block size the host prepares for, and the one it calls with
};

void PrintTo (const HostBypassCase& c, std::ostream* os)
{
    *os << c.layout.name << ", prepared " << c.prepared << ", called with " << c.called;
}

std::vector<HostBypassCase> hostBypassCases()
{
    std::vector<HostBypassCase> cases;

    for (const auto& layout : layouts)
        for (const auto& [prepared, called] : { std::pair { 48, 48 }, std::pair { 128, 512 } })
            cases.push_back ({ layout, prepared, called });

    return cases;
}

class HostBypass : public ::testing::TestWithParam<HostBypassCase>
{
};
} // namespace

// The host bypasses the processor and brings it back: each way the output crossfades over 5 ms,
// so no sample steps further than the signals themselves do, and from the end of the fade on the
// dry input passes untouched, to every output (a mono input to both, as the processed path spreads
// it), however long the host's blocks are. Both switches fall where the dry and the processed tone
// lie furthest apart.
TEST_P (HostBypass, FadesToTheDryInputAndBackWithoutAStep)
{
    constexpr int period = 480; // ten blocks of 48
    const auto& [layout, prepared, called] = GetParam();
    const auto tone = testsignals::sine (sampleRate, sampleRate / period, (int) samplesOf (2.5), 0.3f);
    const Channels input ((size_t) layout.ins, tone);
    const auto dryOf = [&] (size_t c) { return input[std::min (c, input.size() - 1)]; };

    auto reference = defaultPresetProcessor (layout, prepared);
    const auto processed = render (*reference, input, called);

    // The host block where the two lie furthest apart, among blocks that start at every phase
    // that blocks do; bypassed for whole periods, the processor comes back at the same phase.
    const auto cycle = (size_t) std::lcm (period, called);
    const auto first = (samplesOf (1.0) + cycle - 1) / cycle * cycle;
    auto from = first;
    auto widest = 0.0f;
    for (auto at = first; at < first + cycle; at += (size_t) called)
        for (size_t c = 0; c < processed.size(); ++c)
            if (const auto apart = std::abs (processed[c][at] - dryOf (c)[at]); apart > widest)
                std::tie (widest, from) = std::pair { apart, at };
    const auto to = from + (samplesOf (0.5) + cycle - 1) / cycle * cycle;

    auto processor = defaultPresetProcessor (layout, prepared);
    const auto output = render (*processor, input, called, [=] (int start) { return (size_t) start >= from && (size_t) start < to; });

    for (size_t c = 0; c < output.size(); ++c)
    {
        SCOPED_TRACE ("channel " + std::to_string (c));
        const auto& out = output[c];
        const auto dry = dryOf (c);
        const auto steady = std::max (largestStep (processed[c], samplesOf (0.5), from), largestStep (dry, samplesOf (0.5), from));

        for (const auto at : { from, to })
            EXPECT_LE (largestStep (out, at - (size_t) called, at + samplesOf (0.02)), steady * std::pow (10.0f, 3.0f / 20.0f)) << "at " << at;

        const auto faded = from + samplesOf (0.005);
        EXPECT_TRUE (std::equal (out.begin() + (std::ptrdiff_t) faded, out.begin() + (std::ptrdiff_t) to, dry.begin() + (std::ptrdiff_t) faded));
        // Back to the processed tone once the chain has left behind where it stopped.
        const auto back = to + samplesOf (0.2);
        EXPECT_LT (maxDifference ({ out.begin() + (std::ptrdiff_t) back, out.end() }, { processed[c].begin() + (std::ptrdiff_t) back, processed[c].end() }), 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryLayout, HostBypass, ::testing::ValuesIn (hostBypassCases()), [] (const auto& info) {
    const auto& c = info.param;
    return std::string (c.layout.name) + "Prepared" + std::to_string (c.prepared) + "CalledWith" + std::to_string (c.called);
});

//==============================================================================
// Switching into MO copies the left side's state over the right's in the audio thread: it may not
// allocate, nor may the host's bypass fades, nor the cabs' crossfades to newly chosen responses,
// in host blocks of the prepared size or longer ones.
TEST (MonoStereoAndBypassSwitches, AllocateNothing)
{
    constexpr int blockSize = 256;
    const auto note = heldNote ((double) (40 * blockSize) / sampleRate);

    for (const auto prepared : { blockSize, blockSize / 4 })
    {
        SCOPED_TRACE ("prepared " + std::to_string (prepared));
        auto processor = defaultPresetProcessor (layouts[2], prepared);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::size_t allocations = 0;

        for (int block = 0; block < 40; ++block)
        {
            setPlain (*processor, "monoStereoMode", (block / 4) % 2 == 0 ? 0.0f : 1.0f);
            if (block % 5 == 2)
                setPlain (*processor, "cab1Index", (float) (block / 5 + 2));
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, note.data() + block * blockSize, blockSize);

            {
                ScopedAllocationCount count;
                if ((block / 6) % 2 == 1)
                    processor->processBlockBypassed (buffer, midi);
                else
                    processor->processBlock (buffer, midi);
                allocations += count.count();
            }

            processor->decayMetersWhenIdle(); // the editor's tick: the cab slots load what was chosen
        }

        EXPECT_EQ (allocations, 0u);
    }
}
