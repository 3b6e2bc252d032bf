#pragma once

#include "ParameterSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The raw parameter values the processor reads directly on the audio thread (EQ, UNMUD,
    routing, refresh inputs), looked up by id once. A missing id stays null and reads as its
    fallback. */
class CachedParameters
{
public:
    enum Index : int
    {
        inputGain,
        tabBypassPedals,
        tabBypassAmp,
        tabBypassCab,
        tabBypassSfx,
        unmudOn,
        unmudThresh,
        monoStereoMode,
        cabEqBypass,
        cabEqHPF,
        cabEqLPF,
        eq60,
        eq125,
        eq250,
        eq500,
        eq1k,
        eq2k,
        eq4k,
        eq8k,
        gleanSagOn,
        amp7170SagOn,
        gleanHPF,
        amp7170HPF,
        gleanBright,
        amp7170Bright,
        ampGleanOutput,
        amp7170Output,
        cab1Index,
        cab2Index,
        cab1Delay,
        cab2Delay,
        delayRackSync,
        delayRackTime,
        delayRackDivision,
        delayRackFeedback,
        delayRackModMode,
        delayRackModDepth,
        delayRackStereoMode,
        delayRackMix,
        delayRackLevel,
        delayRackOn,
        reverbRackPredelay,
        reverbRackDecay,
        reverbRackShimmer,
        reverbRackHpf,
        reverbRackLpf,
        reverbRackMix,
        reverbRackOn,
        firstDeveloperReverb,
        reverbRackDevAudibleLengthDebug = firstDeveloperReverb + ParameterSnapshot::numDeveloperReverbFields,
        chorusRackRate,
        chorusRackDepth,
        chorusRackMix,
        chorusRackPrePost,
        chorusRackOn,
        numIndices
    };

    /** Looks every id up in the tree. */
    explicit CachedParameters (juce::AudioProcessorValueTreeState& tree);

    const std::atomic<float>* get (Index index) const noexcept { return pointers[(size_t) index]; }

    /** The value, or fallback when the id is missing or its value is not finite. */
    float value (Index index, float fallback) const noexcept { return ParameterSnapshot::readValue (get (index), fallback); }

    /** A switch: above 0.5; missing counts as off. */
    bool on (Index index) const noexcept { return ParameterSnapshot::readSwitch (get (index), false); }

    const std::atomic<float>* developerReverb (size_t field) const noexcept { return pointers[(size_t) firstDeveloperReverb + field]; }

    /** What the rack refresh reads: the tab bypass switches and every rack id. */
    static constexpr size_t numRackReadings = (size_t) (tabBypassSfx - tabBypassPedals + 1 + numIndices - delayRackSync);

    /** The raw values the rack refresh reads, in index order (0 for a missing id). */
    std::array<float, numRackReadings> rackReadings() const noexcept;

    /** How many ids the tree actually holds. */
    int countBound() const noexcept;

private:
    std::array<const std::atomic<float>*, numIndices> pointers {};
    // The ids rackReadings() reads, a missing one pointing at a constant 0.
    std::array<const std::atomic<float>*, numRackReadings> rackSources {};
};
