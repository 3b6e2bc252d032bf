/*
 * Renders plucked-string and sine signals at 48 kHz through GaldrenAudioProcessor with the
 * processorrunner helpers, and checks what the host's block grid must not change. A host call
 * longer than the prepared size must sound like calls cut at that size, and the refresh countdown
 * and tempo glide must advance once per host call. Every one-chain layout must carry the same
 * signal on each output. Output gain, safe mode and the tuner mute must ramp the same way in every
 * layout. The file also covers meters, unmud activity, release and a prepared block size of zero.
 * Fixed seeds make every render repeatable, so many checks demand exact equality.
 */
#include "ProcessorRunner.h"
#include "dsp/output/OutputLimiter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace processorrunner;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int gainRampSamples = 1104;  // 23 ms at 48 kHz
constexpr int tunerFadeSamples = 1440; // 30 ms at 48 kHz

// The first four entries of layouts, named by the role each test gives them.
const Layout monoToMono = layouts[0];
const Layout monoToStereo = layouts[1];
const Layout stereoMO = layouts[2];
const Layout stereoST = layouts[3];

// The length is seconds × sampleRate truncated: 0.5 s gives 24000 samples.
std::vector<float> guitar (double seconds, double hz = 110.0, unsigned seed = 1)
{
    return testsignals::pluckedString (sampleRate, hz, (int) (seconds * sampleRate), 0.5f, seed);
}

std::vector<float> tone (double seconds, float amplitude = 0.3f, double hz = 220.0)
{
    return testsignals::sine (sampleRate, hz, (int) (seconds * sampleRate), amplitude);
}

// Takes the vector by value, so the caller's signal is left unchanged and the scaled copy is
// returned.
std::vector<float> scaled (std::vector<float> signal, float gain)
{
    for (auto& s : signal)
        s *= gain;
    return signal;
}

// True when every sample from index from to the end is exactly 0.0f; with from equal to the size
// the range is empty and the result is true.
bool allZero (const std::vector<float>& signal, size_t from = 0)
{
    return std::all_of (signal.begin() + (std::ptrdiff_t) from, signal.end(), [] (float s) { return s == 0.0f; });
}

// Reports 90 BPM and playing on every query, so a tempo-synced delay has a fixed target to glide
// to.
class FixedTempo : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (90.0);
        info.setIsPlaying (true);
        return info;
    }
};

struct SplitCase
{
    const char* name;
    const char* switchedOn;  // a switch turned on in both processors, or nullptr
    float settledDifference; // largest difference once the start-up glides are over
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo (const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

// The amp updates some of its state once per block, so its sound depends slightly on the
// block grid; every other stage is sample-exact.
const SplitCase splitCases[] = {
    { "DefaultSound", nullptr, 5.0e-4f },
    { "AmpBypassed", "tabBypassAmp", 0.0f },
};

class HostBlockSplit : public ::testing::TestWithParam<SplitCase>
{
};
} // namespace

TEST_P (HostBlockSplit, ThreePiecesSoundLikeOneBlockOfThePreparedSize)
{
    // split is prepared for 64 but fed 192-sample calls, so each call runs as three 64-sample
    // pieces; whole runs each call as one block.
    GaldrenAudioProcessor split, whole;
    prepare (split, stereoMO, sampleRate, 64);
    prepare (whole, stereoMO, sampleRate, 192);

    // The switch goes on in both processors, so block size is the only difference between them.
    if (GetParam().switchedOn != nullptr)
        for (auto* processor : { &split, &whole })
            setPlain (*processor, GetParam().switchedOn, 1.0f);

    const Channels input { guitar (0.5), guitar (0.5, 165.0, 2) };
    const auto fromPieces = render (split, input, 192);
    const auto fromWhole = render (whole, input, 192);
    // 0.1 s is 4800 samples; after that point the per-case bound applies instead of the loose
    // 0.02.
    const auto settled = (std::ptrdiff_t) (0.1 * sampleRate);

    for (size_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE ("channel " + std::to_string (c));
        const auto& pieces = fromPieces[c];
        ASSERT_TRUE (testsignals::allFinite (pieces.data(), (int) pieces.size()));
        EXPECT_GT (testsignals::peak (pieces.data(), (int) pieces.size()), 0.1f);

        EXPECT_LT (maxDifference (pieces, fromWhole[c]), 0.02f);
        const std::vector<float> settledPieces (pieces.begin() + settled, pieces.end());
        const std::vector<float> settledWhole (fromWhole[c].begin() + settled, fromWhole[c].end());
        EXPECT_LE (maxDifference (settledPieces, settledWhole), GetParam().settledDifference);

        // No step at the piece boundaries beyond what the signal itself makes.
        auto largestStep = 0.0f, largestBoundaryStep = 0.0f;
        // largestStep is the biggest sample-to-sample step anywhere in the whole-block output.
        // Every 64th sample is a piece boundary in split, and no step there may exceed it, so
        // cutting adds no click.
        for (size_t i = 1; i < pieces.size(); ++i)
        {
            largestStep = std::max (largestStep, std::abs (fromWhole[c][i] - fromWhole[c][i - 1]));
            if (i % 64 == 0)
                largestBoundaryStep = std::max (largestBoundaryStep, std::abs (pieces[i] - pieces[i - 1]));
        }
        EXPECT_LE (largestBoundaryStep, largestStep);
    }
}

INSTANTIATE_TEST_SUITE_P (AudioBlockSplit, HostBlockSplit, ::testing::ValuesIn (splitCases), [] (const auto& info) { return std::string (info.param.name); });

TEST (AudioBlockSplit, OnlyTheFirstPieceTakesTheRefreshCountdown)
{
    GaldrenAudioProcessor processor;
    prepare (processor, stereoMO, sampleRate, 64);
    // One 192-sample call, which runs as three prepared-size pieces.
    render (processor, tone (192 / sampleRate), 192);

    int left = 0;
    // Drains the countdown to count the steps still left after the call; 15 shows that the call
    // took a single step, not one per piece.
    while (processor.consumeRefreshCountdown())
        ++left;

    EXPECT_EQ (left, 15);
    // The count is in host samples: three 64-sample pieces add up to 192.
    EXPECT_EQ (processor.processedSampleCount.load(), 192);
}

TEST (AudioBlockSplit, TempoGlidesByTheWholeHostBlock)
{
    FixedTempo playHead;
    GaldrenAudioProcessor split, whole;

    // Both processors share the 90 BPM play head and run the synced delay, differing only in
    // prepared size.
    for (auto [processor, blockSize] : { std::pair { &split, 64 }, std::pair { &whole, 192 } })
    {
        processor->setPlayHead (&playHead);
        prepare (*processor, stereoMO, sampleRate, blockSize);
        setPlain (*processor, "delayRackSync", 1.0f);
        setPlain (*processor, "delayRackOn", 1.0f);
    }

    // The delay glides from a quarter at 120 BPM (500 ms) towards a quarter at 90 BPM.
    for (int block = 0; block < 20; ++block)
    {
        render (split, tone (192 / sampleRate), 192);
        render (whole, tone (192 / sampleRate), 192);
        // After each host call the delay's target must be identical whether the call ran as three
        // pieces or one block, so the glide steps per host call.
        ASSERT_EQ (split.getRack().getDelay().getTimeMsTarget(), whole.getRack().getDelay().getTimeMsTarget()) << "block " << block;
    }

    // After 20 calls of 192 samples (80 ms) the target lies strictly between 500 ms and 60000/90 ≈
    // 666.7 ms, so it is still gliding.
    EXPECT_GT (split.getRack().getDelay().getTimeMsTarget(), 500.0f);
    EXPECT_LT (split.getRack().getDelay().getTimeMsTarget(), 60000.0f / 90.0f);

    split.setPlayHead (nullptr);
    whole.setPlayHead (nullptr);
}

//==============================================================================
namespace
{
enum class HostPath
{
    plain,
    bypassed,
    bypassSwitching // bypassed for a few calls, twice: the fades fall inside long calls
};

struct LongCallCase
{
    Layout layout;
    HostPath path;
};

// Indexed by the HostPath value, so the order must follow the enum.
const char* const hostPathNames[] = { "Plain", "Bypassed", "BypassSwitching" };

void PrintTo (const LongCallCase& c, std::ostream* os)
{
    *os << c.layout.name << hostPathNames[(int) c.path];
}

// Every layout paired with each of the three paths.
std::vector<LongCallCase> longCallCases()
{
    std::vector<LongCallCase> cases;

    for (const auto& layout : layouts)
        for (const auto path : { HostPath::plain, HostPath::bypassed, HostPath::bypassSwitching })
            cases.push_back ({ layout, path });

    return cases;
}

std::string longCallCaseName (const testing::TestParamInfo<LongCallCase>& info)
{
    return std::string (info.param.layout.name) + hostPathNames[(int) info.param.path];
}

class LongCall : public ::testing::TestWithParam<LongCallCase>
{
protected:
    static constexpr int prepared = 64;

    /** Host calls of seeded lengths from 1 to five times the prepared size, or each such call
        cut at the prepared size; the same parameter moves and the same bypass at the same calls. */
    Channels renderCalls (bool cutAtPreparedSize) const
    {
        GaldrenAudioProcessor processor;
        prepare (processor, GetParam().layout, sampleRate, prepared);
        // Switches on cabinets, unmud, safe mode and all three rack effects, so the comparison
        // covers more of the chain.
        for (const auto* id : { "cab1On", "cab2On", "unmudOn", "safeMode", "delayRackOn", "chorusRackOn", "reverbRackOn" })
            setPlain (processor, id, 1.0f);
        setPlain (processor, "cabBlend", 0.5f);

        // A fixed seed gives the cut and the uncut runs the same call boundaries.
        std::mt19937 rng (11);
        std::uniform_int_distribution<int> length (1, 5 * prepared);
        std::vector<int> callStarts { 0 };
        // Each loop turn adds a random length of 1 to 320 and records the new end, stopping once
        // it reaches the input length, so the last start may lie past the input. Lengths 100 and
        // 250 would give starts 0, 100 and 350.
        for (auto end = 0; end < (int) input.front().size(); callStarts.push_back (end))
            end += length (rng);

        // upper_bound finds the first start greater than the sample, and one back is its call.
        // With starts 0, 100 and 350, sample 100 gives index 2 − 1 = call 1.
        const auto callOf = [&] (int sample) { return (int) (std::upper_bound (callStarts.begin(), callStarts.end(), sample) - callStarts.begin()) - 1; };
        auto lastCall = -1;

        const auto nextBlock = [&] (int start) {
            const auto call = callOf (start);
            // Only the first block of call 40 moves four parameters to 80% of their range end, so
            // both runs see the move at the same sample.
            if (call != lastCall && call == 40)
                for (const auto* id : { "gleanPresence", "gleanDepth", "chorusRackDepth", "delayRackTime" })
                    setPlain (processor, id, 0.8f * processor.valueTreeState.getParameterRange (id).end);
            lastCall = call;

            // rest counts the samples up to the next call start. Cut mode caps it at 64, so a
            // 200-sample call becomes 64, 64, 64 and 8.
            const auto rest = callStarts[(size_t) call + 1] - start;
            return cutAtPreparedSize ? std::min (rest, prepared) : rest;
        };

        const auto bypassedAt = [&] (int start) {
            const auto call = callOf (start);
            switch (GetParam().path)
            {
                case HostPath::plain: return false;
                case HostPath::bypassed: return true;
                // Bypassed for calls 20 to 23 and 60 to 89, so fades in and out fall inside long
                // calls.
                case HostPath::bypassSwitching: return (call >= 20 && call < 24) || (call >= 60 && call < 90);
            }
            return false;
        };

        return renderInHostBlocks (processor, input, 5 * prepared, nextBlock, bypassedAt);
    }

    // 1.5 s per channel is 72000 samples, with a different pitch and seed on the second channel.
    const Channels input { guitar (1.5), guitar (1.5, 165.0, 2) };
};
} // namespace

// A host call longer than the prepared size plays as the same samples in calls of that size:
// through processBlock and processBlockBypassed, in every layout.
TEST_P (LongCall, RendersAsTheSameSamplesCutAtThePreparedSize)
{
    // whole hands each call over at full length, up to 320 samples; cut hands over the same calls
    // already split at 64.
    const auto whole = renderCalls (false);
    const auto cut = renderCalls (true);

    EXPECT_GT (testsignals::peak (whole[0].data(), (int) whole[0].size()), 0.01f);
    ASSERT_EQ (whole.size(), cut.size());

    for (size_t c = 0; c < whole.size(); ++c)
    {
        // mismatch returns the first differing sample, so the expectation demands exact equality
        // and reports where it breaks.
        const auto differs = std::mismatch (whole[c].begin(), whole[c].end(), cut[c].begin());
        EXPECT_EQ (differs.first, whole[c].end()) << "channel " << c << " differs from sample " << (differs.first - whole[c].begin());
    }
}

INSTANTIATE_TEST_SUITE_P (AudioBlockSplit, LongCall, ::testing::ValuesIn (longCallCases()), longCallCaseName);

//==============================================================================
// With no rack effect on, every one-chain layout runs the same chain on the same signal.
TEST (AudioBlockLayouts, OneChainLayoutsCarryTheSameSignalOnEveryOutput)
{
    const auto x = guitar (0.4);
    GaldrenAudioProcessor mono, monoIn, st, stHalf;
    prepare (mono, monoToMono, sampleRate, 256);
    prepare (monoIn, monoToStereo, sampleRate, 256);
    prepare (st, stereoST, sampleRate, 256);
    // st and stHalf share a layout but get different inputs.
    prepare (stHalf, stereoST, sampleRate, 256);

    const auto reference = render (mono, x, 256);
    ASSERT_EQ (reference.size(), 1u);
    EXPECT_GT (testsignals::peak (reference[0].data(), (int) reference[0].size()), 0.01f);

    const auto fromMonoIn = render (monoIn, x, 256);
    const auto fromSt = render (st, Channels { x, x }, 256);
    // Both stereo inputs can match the mono reference only if the chain takes the mean of left and
    // right: (x + x)/2 and (2x + 0)/2 both give x.
    const auto fromStHalf = render (stHalf, Channels { scaled (x, 2.0f), std::vector<float> (x.size()) }, 256);

    for (const auto* output : { &fromMonoIn, &fromSt, &fromStHalf })
    {
        ASSERT_EQ (output->size(), 2u);
        // Exact equality: the same chain on the same input must give identical samples.
        EXPECT_EQ (maxDifference ((*output)[0], reference[0]), 0.0f);
        EXPECT_EQ (maxDifference ((*output)[1], reference[0]), 0.0f);
    }
}

TEST (AudioBlockLayouts, StOutputsDifferOnlyWithAStereoRackEffect)
{
    GaldrenAudioProcessor processor;
    prepare (processor, stereoST, sampleRate, 256);
    setPlain (processor, "chorusRackOn", 1.0f);

    const auto output = render (processor, Channels { guitar (0.4), guitar (0.4) }, 256);
    // With chorus on, the two outputs must differ by more than 1e-3.
    EXPECT_GT (maxDifference (output[0], output[1]), 1.0e-3f);
}

TEST (AudioBlockLayouts, SwitchingTheRackInKeepsTheOutputLevel)
{
    GaldrenAudioProcessor processor;
    prepare (processor, monoToStereo, sampleRate, 256);
    // A first render lets the start-up glides settle before the gain changes.
    render (processor, tone (0.2), 256);
    setPlain (processor, "outputGain", -30.0f);
    const auto before = render (processor, tone (0.2), 256);
    // Peak over samples 4800 to 9599 (0.1 to 0.2 s), after the gain ramp to −30 dB has finished.
    const auto levelBefore = testsignals::peak (before[0].data() + 4800, 4800);

    // The rack path takes over the output gain where the dry path left it.
    setPlain (processor, "chorusRackOn", 1.0f);
    // If the rack path started from its own gain rather than the −30 dB, the output would jump
    // past twice the earlier level.
    const auto after = render (processor, tone (0.1), 256);

    for (const auto& channel : after)
        EXPECT_LT (testsignals::peak (channel.data(), (int) channel.size()), 2.0f * levelBefore);
}

TEST (AudioBlockLayouts, MoProcessesLeftAndRightIndependently)
{
    const auto left = guitar (0.4);
    const auto right = guitar (0.4, 196.0, 7);
    GaldrenAudioProcessor reference, leftOnly, both;
    prepare (reference, monoToMono, sampleRate, 256);
    prepare (leftOnly, stereoMO, sampleRate, 256);
    prepare (both, stereoMO, sampleRate, 256);

    // The mono-to-mono output of the left signal is the reference for the left MO output.
    const auto leftAlone = render (reference, left, 256)[0];
    const auto fromLeftOnly = render (leftOnly, Channels { left, std::vector<float> (left.size()) }, 256);
    const auto fromBoth = render (both, Channels { left, right }, 256);

    // The left output must equal the mono reference exactly even with a different right input, and
    // a silent right input must stay exactly silent.
    EXPECT_EQ (fromLeftOnly[0], leftAlone);
    EXPECT_TRUE (allZero (fromLeftOnly[1]));
    EXPECT_EQ (fromBoth[0], leftAlone);
    EXPECT_GT (testsignals::peak (fromBoth[1].data(), (int) fromBoth[1].size()), 0.01f);
}

//==============================================================================
namespace
{
class EveryLayout : public ::testing::TestWithParam<Layout>
{
protected:
    void SetUp() override
    {
        // Both processors are prepared alike and run 0.1 s, so the start-up glides are over before
        // a test changes processor.
        for (auto* p : { &processor, &reference })
        {
            prepare (*p, GetParam(), sampleRate, 256);
            render (*p, tone (0.1), 256);
        }
    }

    // Feeds the same tone to both processors; the reference output comes back through the out
    // parameter, the processor's output as the return value.
    Channels renderBoth (Channels& fromReference, int numSamples, float amplitude = 0.3f)
    {
        const auto input = tone (numSamples / sampleRate, amplitude);
        fromReference = render (reference, input, 256);
        return render (processor, input, 256);
    }

    GaldrenAudioProcessor processor, reference;
};
} // namespace

TEST_P (EveryLayout, OutputGainAtMinus100DbReachesExactSilenceAfterItsRamp)
{
    // Below the parameter's range, as a state or an automation lane outside it could ask.
    processor.valueTreeState.getRawParameterValue ("outputGain")->store (-100.0f);
    processor.generalDirty = true;

    Channels fromReference;
    const auto output = renderBoth (fromReference, 4096);

    for (size_t c = 0; c < output.size(); ++c)
    {
        // At sample 100 the 1104-sample ramp has barely begun, so the output still exceeds half
        // the reference. From sample 1104 on, every sample must be exactly zero.
        EXPECT_GT (std::abs (output[c][100]), 0.5f * std::abs (fromReference[c][100]) - 1.0e-6f);
        EXPECT_TRUE (allZero (output[c], gainRampSamples)) << "channel " << c;
    }
}

// Switched on, the limiter holds the ceiling from its first sample; switched off, the unlimited
// signal fades in over 23 ms.
TEST_P (EveryLayout, SafeModeHoldsFromItsFirstSampleAndFadesOutOver23Ms)
{
    // Hot enough to need the limiter.
    for (auto* p : { &processor, &reference })
        setPlain (*p, "outputGain", 24.0f);

    Channels fromReference;
    renderBoth (fromReference, 4096, 0.8f);
    setPlain (processor, "safeMode", 1.0f);
    const auto limitedOutput = renderBoth (fromReference, 4096, 0.8f);

    for (size_t c = 0; c < limitedOutput.size(); ++c)
    {
        SCOPED_TRACE ("channel " + std::to_string (c));
        auto unlimitedPeak = 0.0f;

        for (size_t i = 0; i < limitedOutput[c].size(); ++i)
        {
            // Every limited sample, from the very first, must stay within clipLevel, while the
            // reference shows the limiter was needed.
            ASSERT_LE (std::abs (limitedOutput[c][i]), OutputLimiter::clipLevel()) << "sample " << i;
            unlimitedPeak = std::max (unlimitedPeak, std::abs (fromReference[c][i]));
        }

        EXPECT_GT (unlimitedPeak, 1.5f);
    }

    setPlain (processor, "safeMode", 0.0f);
    const auto output = renderBoth (fromReference, 4096, 0.8f);

    for (size_t c = 0; c < output.size(); ++c)
    {
        SCOPED_TRACE ("channel " + std::to_string (c));

        for (size_t i = 0; i < output[c].size(); ++i)
        {
            // The limited share shrinks with the crossfade's progress.
            const auto progress = std::min (1.0f, (float) (i + 1) / (float) gainRampSamples);
            ASSERT_LE (std::abs (output[c][i] - fromReference[c][i]), (1.0f - progress) * (std::abs (fromReference[c][i]) + 1.0f) + 1.0e-6f) << "sample " << i;
        }
    }
}

TEST_P (EveryLayout, TunerMuteFadesToSilenceStaysClearedAndFadesBack)
{
    // The mute asks for nothing while the tuner is off.
    processor.tunerMutesOutput = true;
    Channels fromReference;
    auto output = renderBoth (fromReference, 1024);
    EXPECT_EQ (output, fromReference);

    processor.startTuner();
    output = renderBoth (fromReference, 4096);

    for (size_t c = 0; c < output.size(); ++c)
    {
        for (int i = 0; i < tunerFadeSamples; ++i)
        {
            // Linear fade: the gain at sample i is 1 − (i + 1)/1440, reaching zero at sample 1439.
            const auto gain = 1.0f - (float) (i + 1) / (float) tunerFadeSamples;
            ASSERT_NEAR (output[c][(size_t) i], fromReference[c][(size_t) i] * gain, 1.0e-4f) << "sample " << i;
        }

        EXPECT_TRUE (allZero (output[c], tunerFadeSamples));
    }

    // The next call must stay silent throughout.
    output = renderBoth (fromReference, 4096);
    for (const auto& channel : output)
        EXPECT_TRUE (allZero (channel));

    processor.stopTuner();
    output = renderBoth (fromReference, 4096);

    for (size_t c = 0; c < output.size(); ++c)
    {
        for (int i = 0; i < tunerFadeSamples; ++i)
        {
            // Linear fade back in over the same 1440 samples, after which the output must equal
            // the reference exactly.
            const auto gain = (float) (i + 1) / (float) tunerFadeSamples;
            ASSERT_NEAR (output[c][(size_t) i], fromReference[c][(size_t) i] * gain, 1.0e-4f) << "sample " << i;
        }

        const std::vector<float> tail (output[c].begin() + tunerFadeSamples, output[c].end());
        const std::vector<float> referenceTail (fromReference[c].begin() + tunerFadeSamples, fromReference[c].end());
        EXPECT_EQ (tail, referenceTail);
    }
}

INSTANTIATE_TEST_SUITE_P (AudioBlock, EveryLayout, ::testing::ValuesIn (layouts), [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (AudioBlockMeters, InputMeterShowsTheBusPeakPlusTheInputGain)
{
    GaldrenAudioProcessor processor;
    prepare (processor, stereoMO, sampleRate, 256);
    render (processor, tone (256 / sampleRate, 0.5f), 256);
    // (20·log10(0.5) + 60)/60 ≈ (−6.02 + 60)/60 ≈ 0.8997: the meter maps a 60 dB span onto 0 to 1.
    EXPECT_NEAR (processor.inputMeter.value(), 0.8997f, 1.0e-4f);

    processor.valueTreeState.getRawParameterValue ("inputGain")->store (6.0f);
    render (processor, tone (256 / sampleRate, 0.5f), 256);
    EXPECT_NEAR (processor.inputMeter.value(), (20.0f * std::log10 (0.5f) + 6.0f + 60.0f) / 60.0f, 1.0e-5f);
}

TEST (AudioBlockMeters, IdleDecayStartsOnTheSecondIdleTickAndEndsAtZero)
{
    GaldrenAudioProcessor processor;
    prepare (processor, stereoMO, sampleRate, 256);
    render (processor, tone (0.1, 0.5f), 256);
    // Gives the unmud activity a nonzero state so its decay can be checked.
    processor.unmudActivity.update (6.0f, 48000, sampleRate);

    // The first tick sees the audio that arrived, the next one is the first idle tick.
    processor.decayMetersWhenIdle();
    const auto inputPeak = processor.inputMeter.peak();
    const auto outputPeak = processor.outputMeter.peak();
    const auto inputValue = processor.inputMeter.value();
    const auto activity = processor.unmudActivity.state();
    ASSERT_GT (outputPeak, 0.01f);

    // The first idle tick must leave peaks, value and activity unchanged.
    processor.decayMetersWhenIdle();
    EXPECT_EQ (processor.inputMeter.peak(), inputPeak);
    EXPECT_EQ (processor.inputMeter.value(), inputValue);
    EXPECT_EQ (processor.unmudActivity.state(), activity);

    // Each decaying tick multiplies the peaks and the activity by this same factor (about 0.875),
    // and value is recomputed from the decayed peak.
    const auto factor = (float) std::exp (-0.13333333333333333);
    processor.decayMetersWhenIdle();
    EXPECT_EQ (processor.inputMeter.peak(), inputPeak * factor);
    EXPECT_EQ (processor.outputMeter.peak(), outputPeak * factor);
    EXPECT_EQ (processor.unmudActivity.state(), activity * factor);
    EXPECT_EQ (processor.inputMeter.value(), PeakMeter::meterValueFromLevel (inputPeak * factor));

    // 0.875 to the 200th power is about 3e-12, not zero, so these expectations need the decay to
    // end at exactly zero rather than keep shrinking.
    for (int tick = 0; tick < 200; ++tick)
        processor.decayMetersWhenIdle();

    for (const auto* meter : { &processor.inputMeter, &processor.outputMeter })
    {
        EXPECT_EQ (meter->peak(), 0.0f);
        EXPECT_EQ (meter->value(), 0.0f);
    }
    EXPECT_EQ (processor.unmudActivity.value(), 0.0f);

    // New audio stops the decay again.
    render (processor, tone (0.01, 0.5f), 256);
    processor.decayMetersWhenIdle();
    EXPECT_NEAR (processor.inputMeter.value(), 0.8997f, 1.0e-4f);
}

//==============================================================================
TEST (AudioBlockUnmud, ActivityFollowsTheCutAndFallsToZeroWithoutOne)
{
    GaldrenAudioProcessor processor;
    prepare (processor, stereoMO, sampleRate, 256);
    // Threshold at −24 dB, so a 0.9 tone at 120 Hz is far above it.
    setPlain (processor, "unmudThresh", -24.0f);
    const auto lowNote = tone (0.5, 0.9f, 120.0);

    // A loud low-mid note: the cut reaches its 6 dB limit.
    setPlain (processor, "unmudOn", 1.0f);
    render (processor, lowNote, 256);
    EXPECT_NEAR (processor.unmudActivity.value(), 1.0f, 0.01f);

    // Off: no cut to show, however muddy the note.
    setPlain (processor, "unmudOn", 0.0f);
    render (processor, lowNote, 256);
    // Two renders give the activity time to fall below 1e-3.
    render (processor, lowNote, 256);
    EXPECT_LT (processor.unmudActivity.value(), 1.0e-3f);

    // On but no longer cutting once the chain's tail has died away.
    setPlain (processor, "unmudOn", 1.0f);
    render (processor, lowNote, 256);
    EXPECT_NEAR (processor.unmudActivity.value(), 1.0f, 0.01f);
    // One second (48000 samples) of silence lets the chain's tail die away.
    render (processor, std::vector<float> ((size_t) sampleRate), 256);
    EXPECT_LT (processor.unmudActivity.value(), 1.0e-3f);
}

//==============================================================================
TEST (AudioBlockRelease, ReleasedProcessorIsSilentAndCountsNothing)
{
    GaldrenAudioProcessor processor;
    prepare (processor, stereoMO, sampleRate, 256);
    render (processor, tone (0.05), 256);
    // Release resets the processed sample count to zero.
    processor.releaseResources();
    EXPECT_EQ (processor.processedSampleCount.load(), 0);

    // Longer than the prepared block too: the split is not taken once released.
    for (const auto blockSize : { 256, 1024 })
    {
        const auto output = render (processor, tone (0.05), blockSize);
        EXPECT_TRUE (allZero (output[0]) && allZero (output[1])) << blockSize;
    }

    EXPECT_EQ (processor.processedSampleCount.load(), 0);
}

TEST (AudioBlockRelease, PrepareWithBlockSizeZeroWorksLikeBlockSizeOne)
{
    // Both processors take 5-sample calls, and their outputs must match exactly.
    GaldrenAudioProcessor zero, one;
    prepare (zero, stereoMO, sampleRate, 0);
    prepare (one, stereoMO, sampleRate, 1);

    const Channels input { guitar (0.05), guitar (0.05, 220.0) };
    const auto fromZero = render (zero, input, 5);
    EXPECT_EQ (fromZero, render (one, input, 5));
    EXPECT_GT (testsignals::peak (fromZero[0].data(), (int) fromZero[0].size()), 1.0e-3f);
    // 0.05 s is 2400 samples, all counted by the processor prepared with block size zero.
    EXPECT_EQ (zero.processedSampleCount.load(), (juce::int64) input[0].size());
}
