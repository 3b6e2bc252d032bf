#pragma once

#include "dsp/rack/RackFxChain.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

/** Drives a RackFxChain as the processor does: per block, the activity test, the settings
    update, then process only when active. Stereo, 48 kHz. */
struct ChainRig
{
    explicit ChainRig (int blockSizeToUse = 64) : blockSize (blockSizeToUse)
    {
        spec = { 48000.0, static_cast<juce::uint32> (blockSize), 2 };
        chain.prepare (spec);
        chain.updateSettings (snapshot, spec);
    }

    /** Processes left/right in place from sample start for numSamples, block by block. */
    void run (std::vector<float>& left, std::vector<float>& right, int start, int numSamples)
    {
        for (int offset = start; offset < start + numSamples; offset += blockSize)
        {
            const auto n = std::min (blockSize, start + numSamples - offset);
            float* channels[] = { left.data() + offset, right.data() + offset };
            juce::dsp::AudioBlock<float> block (channels, 2, static_cast<size_t> (n));
            const auto active = chain.isActive (snapshot);
            chain.updateSettings (snapshot, spec);

            if (active)
                chain.process (juce::dsp::ProcessContextReplacing<float> (block), spec, snapshot);
        }
    }

    int samples (double seconds) const { return static_cast<int> (seconds * spec.sampleRate); }

    int blockSize;
    juce::dsp::ProcessSpec spec {};
    ParameterSnapshot snapshot;
    RackFxChain chain;
};

inline std::vector<float> noise (int numSamples, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out (static_cast<size_t> (numSamples));

    for (auto& s : out)
        s = dist (rng);

    return out;
}

/** How a test host cuts a stream into calls: all of one length, or seeded random lengths of 1 to
    1024 (length 0). A module must give the same output however its calls are cut. */
struct CallCut
{
    const char* name;
    int length;

    /** The block size the host prepares for. */
    int prepared() const { return length > 0 ? length : 1024; }
};

inline void PrintTo (const CallCut& cut, std::ostream* os)
{
    *os << cut.name;
}

inline const CallCut callCuts[] = {
    { "Calls1", 1 }, { "Calls7", 7 }, { "Calls64", 64 }, { "Calls1000", 1000 }, { "Calls4096", 4096 }, { "VariableCalls", 0 },
};

/** What the cuts are compared with. */
inline const CallCut callsOf128 { "Calls128", 128 };

inline std::string callCutName (const ::testing::TestParamInfo<CallCut>& info)
{
    return info.param.name;
}

/** Runs left and right in place through calls cut as `cut` says, with a call also starting at each
    sample in `starts` (a host's block starts where a setting changes). Before each call,
    settings (first sample) applies what changes there; process (block) runs the call. */
template <typename Settings, typename Process>
std::vector<std::vector<float>> renderInCalls (const CallCut& cut, std::vector<float> left, std::vector<float> right, const std::vector<int>& starts, Settings&& settings, Process&& process)
{
    std::mt19937 rng (7);
    std::uniform_int_distribution<int> randomLength (1, cut.prepared());
    const auto total = static_cast<int> (left.size());

    for (int start = 0, n = 0; start < total; start += n)
    {
        n = std::min (cut.length > 0 ? cut.length : randomLength (rng), total - start);

        for (const auto s : starts)
            if (s > start && s < start + n)
                n = s - start;

        settings (start);
        float* channels[] = { left.data() + start, right.data() + start };
        juce::dsp::AudioBlock<float> block (channels, 2, static_cast<size_t> (n));
        process (block);
    }

    return { left, right };
}

/** The first numSamples of a guitar riff at 48 kHz. */
inline std::vector<float> riff (int numSamples)
{
    auto samples = testsignals::guitarRiff (48000.0);
    samples.resize (static_cast<size_t> (numSamples));
    return samples;
}

/** render (cut), run on left and right, gives the samples of render (callsOf128), which differ
    from the input. */
template <typename Render>
void expectTheSamplesOfCallsOf128 (const std::vector<float>& left, const std::vector<float>& right, const CallCut& cut, Render&& render)
{
    const auto reference = render (callsOf128);
    ASSERT_GT (testsignals::differenceDb (std::vector<std::vector<float>> { left, right }, reference), -20.0);
    EXPECT_LE (testsignals::differenceDb (reference, render (cut)), -100.0);
}
