#pragma once

#include "dsp/rack/RackFxChain.h"

#include <juce_dsp/juce_dsp.h>
#include <random>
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

            snapshot.hostPlayStarted = false;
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
