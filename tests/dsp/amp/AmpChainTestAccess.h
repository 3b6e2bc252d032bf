/*
 * Gives tests read access to an amp chain's ramps, gains, channel and filter designs, along with a
 * shared harness that builds default parameters, prepares a chain, feeds it mono blocks and makes
 * seeded noise. A test prepares a chain through prepare, which sets the parameters before
 * resetting the cab slots. It then runs signal through run or processBlock with the same snapshot
 * and reads state back through the accessors. The accessors return references into the chain, so
 * they show whatever the last process call left there.
 */
#pragma once

#include "dsp/amp/AmpChain.h"
#include "processor/ParameterSnapshot.h"

#include <vector>

/** Reads the chain's ramps and channel state, which no output sample shows directly. */
struct AmpChainTestAccess
{
    // The gate's mix is reached through the gate's getter; every other ramp here is a member of
    // the chain itself.
    static const LinearRamp& gateMix (const AmpChain& c) { return c.gate.getMix(); }
    static const LinearRamp& bass (const AmpChain& c) { return c.bass; }
    static const LinearRamp& mid (const AmpChain& c) { return c.mid; }
    static const LinearRamp& treble (const AmpChain& c) { return c.treble; }
    static const LinearRamp& presence (const AmpChain& c) { return c.presence; }
    static const LinearRamp& depth (const AmpChain& c) { return c.depth; }
    static const LinearRamp& ampOn (const AmpChain& c) { return c.ampOn; }
    static const LinearRamp& cabBypass (const AmpChain& c) { return c.cabBypass; }
    static const LinearRamp& cab1On (const AmpChain& c) { return c.cab1On; }
    static const LinearRamp& cab2On (const AmpChain& c) { return c.cab2On; }
    static const LinearRamp& cabBlend (const AmpChain& c) { return c.cabBlend; }
    static const LinearRamp& roomMix (const AmpChain& c) { return c.roomMix; }
    static const LinearRamp& bright (const AmpChain& c) { return c.bright; }
    static const LinearRamp& djent (const AmpChain& c) { return c.djent; }
    static const LinearRamp& sagAmount (const AmpChain& c) { return c.sagAmount; }
    static const LinearRamp& powerAmp6L6 (const AmpChain& c) { return c.powerAmp6L6; }
    static const LinearRamp& cab1DelayMs (const AmpChain& c) { return c.cab1DelayMs; }
    static const LinearRamp& inputHighPassSwitch (const AmpChain& c) { return c.inputHighPassSwitch; }
    static const LinearRamp& channelFade (const AmpChain& c) { return c.channelFade; }
    static const RampedGain& inputGain (const AmpChain& c) { return c.inputGain; }
    // Channel index 1 is read as the 7170 channel; any other index counts as not running it.
    static bool is7170Running (const AmpChain& c) { return c.currentChannel == 1; }

    /** The coefficients of every filter the chain designs itself while the given channel plays
        (each channel's own designs stay as they were while the other one plays), in a fixed order. */
    static std::vector<BiquadCoefficients> designs (const AmpChain& c, bool amp7170)
    {
        // The filters designed for both channels come first, then the 7170 power peaks and
        // voicing, then the channel-specific ones, so two calls for the same channel can be
        // compared element by element.
        std::vector<const Biquad*> filters {&c.inputHighPassGleanBlock, &c.inputHighPassGleanSwitched, &c.inputHighPass7170Block, &c.inputHighPass7170Switched, &c.brightShelf, &c.djentCut, &c.midBoost7170, &c.preampHighPass, &c.preampLowPass, &c.resonancePeak, &c.presencePeak, &c.cutPeak, &c.highPeak, &c.dynamicHighPass, &c.sideTo6L6Peak, &c.depthPeak, &c.postCabLowPass};
        for (const auto& f : c.powerPeaks7170)
            filters.push_back (&f);
        for (const auto& f : c.powerVoicing7170)
            filters.push_back (&f);
        // The 7170 channel appends the six B tone stack filters; the other appends the power shelf
        // and peak plus the three A tone stack filters.
        if (amp7170)
            filters.insert (filters.end(), {&c.toneStackB.getLowCut(), &c.toneStackB.getLowBoost(), &c.toneStackB.getMid(), &c.toneStackB.getHighPeak(), &c.toneStackB.getLowPeak(), &c.toneStackB.getTreble()});
        else
            filters.insert (filters.end(), {&c.gleanPowerShelf, &c.gleanPowerPeak, &c.toneStackA.getBass(), &c.toneStackA.getMid(), &c.toneStackA.getTreble()});

        // The two post-cab filters lead the result ahead of everything gathered above, so n
        // gathered filters give n + 2 coefficient sets.
        std::vector<BiquadCoefficients> coefficients { c.postCabHighPass.getCoefficients(), c.postCabLowPeak.getCoefficients() };
        for (const auto* f : filters)
            coefficients.push_back (f->getCoefficients());
        return coefficients;
    }
};

namespace amptest
{
// Every chain in these tests runs at this rate and, unless a test passes another size, with this
// maximum block.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The parameter defaults as the processor fills them: amp knobs at 5, the 7170 channel. */
inline ParameterSnapshot defaults()
{
    ParameterSnapshot p;
    p.ampVol1OrGain = p.ampVol2OrBloom = p.ampBass = p.ampMid = p.ampTreble = p.ampMaster = 5.0f;
    p.ampPresence = p.ampDepth = 5.0f;
    p.channelSwitch = true;
    p.galDriveDb = 18.0f;
    p.galAmount = 0.5f;
    return p;
}

/** Every test chain is set up here, so the cab paths are configured in one place. */
inline void prepare (AmpChain& chain, const ParameterSnapshot& p, int maxBlock = blockSize)
{
    // Mono spec; the chain is prepared for at most maxBlock samples, so run must not be given a
    // larger block than prepare received.
    chain.prepare ({sampleRate, (juce::uint32) maxBlock, 1});
    chain.setParameters (p, sampleRate);
    // Cab slots are reset after the parameters are set, from the same snapshot's cab indices.
    chain.resetCabSlots (p.cab1Index, p.cab2Index);
}

inline void processBlock (AmpChain& chain, float* data, int n, const ParameterSnapshot& p)
{
    // Wraps the raw pointer as a one-channel block, so the chain overwrites the samples in place.
    float* channels[] = {data};
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
    chain.process (juce::dsp::ProcessContextReplacing<float> (block), p);
}

/** Processes a whole signal in blocks of blockSize, in place. */
inline void run (AmpChain& chain, std::vector<float>& signal, const ParameterSnapshot& p, int block = blockSize)
{
    // The last call takes what remains: 1100 samples at block 512 go as 512, 512 and 76.
    for (size_t start = 0; start < signal.size(); start += (size_t) block)
        processBlock (chain, signal.data() + start, (int) std::min<size_t> ((size_t) block, signal.size() - start), p);
}

/** White noise in [-amplitude, amplitude], deterministic. */
inline std::vector<float> noise (int numSamples, float amplitude, unsigned seed = 7)
{
    // A fixed seed gives the same sequence on every run, so two chains fed noise with the same
    // seed hear identical input.
    juce::Random random ((juce::int64) seed);
    std::vector<float> out ((size_t) numSamples);
    for (auto& s : out)
        s = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return out;
}
} // namespace amptest
