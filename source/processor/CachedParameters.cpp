/*
 * Resolves each Index to the tree's raw atomic value once, at construction, so later reads on the
 * audio thread are plain atomic loads with no id lookup. The constructor fills pointers from the
 * name table and from the developer reverb field list. It then copies two index runs into
 * rackSources, replacing any null with a shared constant zero. rackReadings loads those sources in
 * order with no null checks, while value() and on() pass a possibly null pointer to
 * ParameterSnapshot for its fallback.
 */
#include "CachedParameters.h"

#include "ParameterIds.h"

#include <algorithm>
#include <utility>

namespace
{
namespace ids = ParameterIds;

// Pairs a slot with the parameter id that fills it.
struct NamedIndex
{
    CachedParameters::Index index;
    const char* id;
};
} // namespace

CachedParameters::CachedParameters (juce::AudioProcessorValueTreeState& tree)
{
    // The developer reverb slots are absent from this table; the loop below fills them from
    // ParameterSnapshot's field list.
    static const NamedIndex namedIds[] = {
        { inputGain, ids::inputGain },
        { tabBypassPedals, ids::tabBypassPedals },
        { tabBypassAmp, ids::tabBypassAmp },
        { tabBypassCab, ids::tabBypassCab },
        { tabBypassSfx, ids::tabBypassSfx },
        { unmudOn, ids::unmudOn },
        { unmudThresh, ids::unmudThresh },
        { monoStereoMode, ids::monoStereoMode },
        { cabEqBypass, ids::cabEqBypass },
        { cabEqHPF, ids::cabEqHPF },
        { cabEqLPF, ids::cabEqLPF },
        { eq60, ids::eq60 },
        { eq125, ids::eq125 },
        { eq250, ids::eq250 },
        { eq500, ids::eq500 },
        { eq1k, ids::eq1k },
        { eq2k, ids::eq2k },
        { eq4k, ids::eq4k },
        { eq8k, ids::eq8k },
        { gleanSagOn, ids::gleanSagOn },
        { amp7170SagOn, ids::amp7170SagOn },
        { gleanHPF, ids::gleanHPF },
        { amp7170HPF, ids::amp7170HPF },
        { gleanBright, ids::gleanBright },
        { amp7170Bright, ids::amp7170Bright },
        { ampGleanOutput, ids::ampGleanOutput },
        { amp7170Output, ids::amp7170Output },
        { cab1Index, ids::cab1Index },
        { cab2Index, ids::cab2Index },
        { cab1Delay, ids::cab1Delay },
        { cab2Delay, ids::cab2Delay },
        { delayRackSync, ids::delayRackSync },
        { delayRackTime, ids::delayRackTime },
        { delayRackDivision, ids::delayRackDivision },
        { delayRackFeedback, ids::delayRackFeedback },
        { delayRackModMode, ids::delayRackModMode },
        { delayRackModDepth, ids::delayRackModDepth },
        { delayRackStereoMode, ids::delayRackStereoMode },
        { delayRackMix, ids::delayRackMix },
        { delayRackLevel, ids::delayRackLevel },
        { delayRackOn, ids::delayRackOn },
        { reverbRackPredelay, ids::reverbRackPredelay },
        { reverbRackDecay, ids::reverbRackDecay },
        { reverbRackShimmer, ids::reverbRackShimmer },
        { reverbRackHpf, ids::reverbRackHpf },
        { reverbRackLpf, ids::reverbRackLpf },
        { reverbRackMix, ids::reverbRackMix },
        { reverbRackOn, ids::reverbRackOn },
        { reverbRackDevAudibleLengthDebug, ids::reverbRackDevAudibleLengthDebug },
        { chorusRackRate, ids::chorusRackRate },
        { chorusRackDepth, ids::chorusRackDepth },
        { chorusRackMix, ids::chorusRackMix },
        { chorusRackPrePost, ids::chorusRackPrePost },
        { chorusRackOn, ids::chorusRackOn },
    };

    // Adding an Index without a table entry or field raises numIndices but not the left side, so
    // the build stops.
    static_assert (std::size (namedIds) + ParameterSnapshot::numDeveloperReverbFields == numIndices);

    // getRawParameterValue gives null for an id the tree lacks, and the slot then stays null.
    for (const auto& [index, id] : namedIds)
        pointers[(size_t) index] = tree.getRawParameterValue (id);

    // Field i lands at firstDeveloperReverb + i, the slot that developerReverb(i) reads.
    for (size_t i = 0; i < ParameterSnapshot::developerReverbFields.size(); ++i)
        pointers[(size_t) firstDeveloperReverb + i] = tree.getRawParameterValue (ParameterSnapshot::developerReverbFields[i].id);

    // The second run below ends at chorusRackOn, so it must be the last index for rackSources to
    // cover every rack id.
    static_assert (chorusRackOn == numIndices - 1);
    // Static, so the pointer stays valid for as long as any instance lives.
    static const std::atomic<float> missing { 0.0f };
    auto source = rackSources.begin();
    // Copies the inclusive run first..last into the next rackSources slots. The tab run,
    // tabBypassPedals to tabBypassSfx, is 4 slots. The rack run is chorusRackOn - delayRackSync +
    // 1 = numIndices - delayRackSync. Their sum is exactly numRackReadings, so source ends at
    // rackSources.end().
    const auto take = [this, &source] (int first, int last) {
        for (auto index = first; index <= last; ++index)
            *source++ = pointers[(size_t) index] != nullptr ? pointers[(size_t) index] : &missing;
    };
    take (tabBypassPedals, tabBypassSfx);
    take (delayRackSync, chorusRackOn);
}

int CachedParameters::countBound() const noexcept
{
    // Developer reverb slots are counted too.
    return static_cast<int> (std::count_if (pointers.begin(), pointers.end(), [] (auto* p) { return p != nullptr; }));
}

std::array<float, CachedParameters::numRackReadings> CachedParameters::rackReadings() const noexcept
{
    // Read every block while the rack runs: written out whole, each id is a load, a load and a
    // store at fixed offsets.
    return [this]<size_t... i> (std::index_sequence<i...>) {
        // Relaxed loads: each value is read on its own, with no ordering among them.
        return std::array<float, numRackReadings> { rackSources[i]->load (std::memory_order_relaxed)... };
    }(std::make_index_sequence<numRackReadings>());
}
