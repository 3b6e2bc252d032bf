/*
 * Fills ParameterSnapshot from an AudioProcessorValueTreeState through a fixed array of raw value
 * pointers. The tables here set the slot order: slot 0 holds channelSwitch, then two slots per amp
 * field (glean, then 7170), then the single-id fields, then the developer reverb fields. bind()
 * looks every id up once and stores the pointers in that order. update() resets the values to
 * their defaults but keeps the binding, reads channelSwitch, picks one slot of each amp pair by
 * it, and copies the rest slot by slot. Both functions walk the same tables, so the slot numbers
 * only have to agree with the table order.
 */
#include "ParameterSnapshot.h"

#include "ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace
{
namespace ids = ParameterIds;

/** A record field of any of the snapshot's three value types. */
struct Field
{
    // The constructors are implicit so that each table entry can name a member pointer directly;
    // each sets exactly one of the three pointers and leaves the other two null.
    constexpr Field (float ParameterSnapshot::*f) : asFloat (f) {}
    constexpr Field (bool ParameterSnapshot::*b) : asBool (b) {}
    constexpr Field (int ParameterSnapshot::*i) : asInt (i) {}

    /** Converts the raw value into the field; a missing or non-finite value keeps what the field holds. */
    void read (ParameterSnapshot& snapshot, const std::atomic<float>* source) const noexcept
    {
        // The float pointer is tested first and the bool pointer next; a Field with neither set is
        // treated as an int field.
        if (asFloat != nullptr)
            snapshot.*asFloat = ParameterSnapshot::readValue (source, snapshot.*asFloat);
        else if (asBool != nullptr)
            snapshot.*asBool = ParameterSnapshot::readSwitch (source, snapshot.*asBool);
        else
            snapshot.*asInt = ParameterSnapshot::readIndex (source, snapshot.*asInt);
    }

    float ParameterSnapshot::*asFloat = nullptr;
    bool ParameterSnapshot::*asBool = nullptr;
    int ParameterSnapshot::*asInt = nullptr;
};

/** An amp field that channelSwitch fills from one of two parameters. */
struct ChannelPair
{
    // The glean id is read when channelSwitch is false and the 7170 id when it is true.
    const char* gleanId;
    const char* amp7170Id;
    Field field;
};

// A field that has one parameter id whatever the channel.
struct Single
{
    const char* id;
    Field field;
};

using S = ParameterSnapshot;

// The row order sets the slot of each pair: row i uses slots 1 + 2i and 2 + 2i.
const ChannelPair channelPairs[] = {
    { ids::gleanVol1, ids::amp7170Gain, &S::ampVol1OrGain },
    { ids::gleanVol2, ids::amp7170Bloom, &S::ampVol2OrBloom },
    { ids::gleanBass, ids::amp7170Bass, &S::ampBass },
    { ids::gleanMid, ids::amp7170Mid, &S::ampMid },
    { ids::gleanTreble, ids::amp7170Treble, &S::ampTreble },
    { ids::gleanMaster, ids::amp7170Master, &S::ampMaster },
    { ids::gleanPresence, ids::amp7170Presence, &S::ampPresence },
    { ids::gleanDepth, ids::amp7170Depth, &S::ampDepth },
    { ids::gleanBright, ids::amp7170Bright, &S::ampBright },
    { ids::gleanHPF, ids::amp7170HPF, &S::ampHPF },
    { ids::gleanPowerAmp6L6, ids::amp7170PowerAmp6L6, &S::ampPowerAmp6L6 },
    { ids::gleanDjent, ids::amp7170Djent, &S::ampDjent },
};

// Every single-id field except channelSwitch (read first, on its own) and the developer reverb fields.
const Single singles[] = {
    { ids::inputGain, &S::inputGain },
    { ids::outputGain, &S::outputGain },
    { ids::gateThreshold, &S::gateThreshold },
    { ids::tsDriveMode, &S::tsDriveMode },
    { ids::overdrivePedalVintageMode, &S::overdrivePedalVintageMode },
    { ids::dynaCompMode, &S::dynaCompMode },
    { ids::hpfInputNew, &S::hpfInputNew },
    { ids::preampLowPassFreq, &S::preampLowPassFreq },
    { ids::preampHighPassFreq, &S::preampHighPassFreq },
    { ids::overdrivePedalVolume, &S::overdrivePedalVolume },
    { ids::overdrivePedalDrive, &S::overdrivePedalDrive },
    { ids::overdrivePedalTone, &S::overdrivePedalTone },
    { ids::overdrivePedalBite, &S::overdrivePedalBite },
    { ids::compPedalCompression, &S::compPedalCompression },
    { ids::compPedalOutput, &S::compPedalOutput },
    { ids::galDriveDb, &S::galDriveDb },
    { ids::galAmount, &S::galAmount },
    { ids::galFreq, &S::galFreq },
    { ids::galOn, &S::galOn },
    { ids::safeMode, &S::safeMode },
    { ids::cab1Index, &S::cab1Index },
    { ids::cab2Index, &S::cab2Index },
    { ids::cab1On, &S::cab1On },
    { ids::cab2On, &S::cab2On },
    { ids::cab1Vol, &S::cab1Vol },
    { ids::cab2Vol, &S::cab2Vol },
    { ids::cab1PhaseFlip, &S::cab1PhaseFlip },
    { ids::cab2PhaseFlip, &S::cab2PhaseFlip },
    { ids::cab1Delay, &S::cab1Delay },
    { ids::cab2Delay, &S::cab2Delay },
    { ids::cabBlend, &S::cabBlend },
    { ids::cabBypass, &S::cabBypass },
    { ids::shortRoomMix, &S::shortRoomMix },
    { ids::delayRackOn, &S::delayRackOn },
    { ids::reverbRackOn, &S::reverbRackOn },
    { ids::chorusRackOn, &S::chorusRackOn },
    { ids::delayRackTime, &S::delayRackTime },
    { ids::delayRackFeedback, &S::delayRackFeedback },
    { ids::delayRackLevel, &S::delayRackLevel },
    { ids::delayRackMix, &S::delayRackMix },
    { ids::delayRackModDepth, &S::delayRackModDepth },
    { ids::delayRackModMode, &S::delayRackModMode },
    { ids::delayRackStereoMode, &S::delayRackStereoMode },
    { ids::reverbRackPredelay, &S::reverbRackPredelay },
    { ids::reverbRackDecay, &S::reverbRackDecay },
    { ids::reverbRackMix, &S::reverbRackMix },
    { ids::reverbRackHpf, &S::reverbRackHpf },
    { ids::reverbRackLpf, &S::reverbRackLpf },
    { ids::reverbRackShimmer, &S::reverbRackShimmer },
    { ids::reverbRackDevAudibleLengthDebug, &S::reverbRackDevAudibleLengthDebug },
    { ids::chorusRackRate, &S::chorusRackRate },
    { ids::chorusRackDepth, &S::chorusRackDepth },
    { ids::chorusRackMix, &S::chorusRackMix },
    { ids::chorusRackPrePost, &S::chorusRackPrePost },
    { ids::delayRackSync, &S::delayRackSync },
    { ids::delayRackDivision, &S::delayRackDivision },
    { ids::monoStereoMode, &S::monoStereoMode },
    { ids::tabBypassPedals, &S::tabBypassPedals },
    { ids::tabBypassCab, &S::tabBypassCab },
    { ids::tabBypassSfx, &S::tabBypassSfx },
    { ids::tabBypassAmp, &S::tabBypassAmp },
};

// With the tables as written these are 12 and 61.
constexpr int numChannelPairs = static_cast<int> (std::size (channelPairs));
constexpr int numSingles = static_cast<int> (std::size (singles));

// Pointer layout: channelSwitch, the channel pairs (glean, 7170), the singles, the developer reverb fields.
constexpr int firstPairPointer = 1;
// 1 + 2 × 12 = 25, so the singles take slots 25 to 85 and the developer fields start at 25 + 61 =
// 86.
constexpr int firstSinglePointer = firstPairPointer + 2 * numChannelPairs;
constexpr int firstDeveloperPointer = firstSinglePointer + numSingles;
// Adding a row to any table without raising numBoundIds, or the reverse, stops the build here; 86
// + 66 = 152.
static_assert (firstDeveloperPointer + ParameterSnapshot::numDeveloperReverbFields == ParameterSnapshot::numBoundIds);

// An unreadable amp knob sits at the middle of its 0..10 range rather than at the record's 0.
constexpr float ampKnobFallback = 5.0f;
} // namespace

// Entry i is bound to slot firstDeveloperPointer + i, so its order must match in bind and update.
const std::array<ParameterSnapshot::DeveloperReverbField, ParameterSnapshot::numDeveloperReverbFields> ParameterSnapshot::developerReverbFields { {
    { ids::reverbRackDevLiteDamping, &S::reverbRackDevLiteDamping },
    { ids::reverbRackDevLiteWet, &S::reverbRackDevLiteWet },
    { ids::reverbRackDevLiteDry, &S::reverbRackDevLiteDry },
    { ids::reverbRackDevLiteWidth, &S::reverbRackDevLiteWidth },
    { ids::reverbRackDevLiteAttack, &S::reverbRackDevLiteAttack },
    { ids::reverbRackDevLiteEarlyDiffusion, &S::reverbRackDevLiteEarlyDiffusion },
    { ids::reverbRackDevLiteLateDiffusion, &S::reverbRackDevLiteLateDiffusion },
    { ids::reverbRackDevLiteModRate, &S::reverbRackDevLiteModRate },
    { ids::reverbRackDevLiteModDepth, &S::reverbRackDevLiteModDepth },
    { ids::reverbRackDevLiteBassMult, &S::reverbRackDevLiteBassMult },
    { ids::reverbRackDevLiteBassXover, &S::reverbRackDevLiteBassXover },
    { ids::reverbRackDevLiteInputTone, &S::reverbRackDevLiteInputTone },
    { ids::reverbRackDevLiteTailTone, &S::reverbRackDevLiteTailTone },
    { ids::reverbRackDevLiteVoicing, &S::reverbRackDevLiteVoicing },
    { ids::reverbRackDevLiteLayoutSeed, &S::reverbRackDevLiteLayoutSeed },
    { ids::reverbRackDevLiteAperture, &S::reverbRackDevLiteAperture },
    { ids::reverbRackDevLiteInputDrive, &S::reverbRackDevLiteInputDrive },
    { ids::reverbRackDevLiteDecayMinSeconds, &S::reverbRackDevLiteDecayMinSeconds },
    { ids::reverbRackDevLiteDecayMidSeconds, &S::reverbRackDevLiteDecayMidSeconds },
    { ids::reverbRackDevLiteDecayMaxSeconds, &S::reverbRackDevLiteDecayMaxSeconds },
    { ids::reverbRackDevLiteBandwidth, &S::reverbRackDevLiteBandwidth },
    { ids::reverbRackDevLiteInputAp1Ms, &S::reverbRackDevLiteInputAp1Ms },
    { ids::reverbRackDevLiteInputAp1Gain, &S::reverbRackDevLiteInputAp1Gain },
    { ids::reverbRackDevLiteInputAp2Ms, &S::reverbRackDevLiteInputAp2Ms },
    { ids::reverbRackDevLiteInputAp2Gain, &S::reverbRackDevLiteInputAp2Gain },
    { ids::reverbRackDevLiteInputAp3Ms, &S::reverbRackDevLiteInputAp3Ms },
    { ids::reverbRackDevLiteInputAp3Gain, &S::reverbRackDevLiteInputAp3Gain },
    { ids::reverbRackDevLiteLoopMs, &S::reverbRackDevLiteLoopMs },
    { ids::reverbRackDevLiteTapLMs, &S::reverbRackDevLiteTapLMs },
    { ids::reverbRackDevLiteTapRMs, &S::reverbRackDevLiteTapRMs },
    { ids::reverbRackDevLiteLoopAp1Ms, &S::reverbRackDevLiteLoopAp1Ms },
    { ids::reverbRackDevLiteLoopAp1Gain, &S::reverbRackDevLiteLoopAp1Gain },
    { ids::reverbRackDevLiteLoopAp2Ms, &S::reverbRackDevLiteLoopAp2Ms },
    { ids::reverbRackDevLiteLoopAp2Gain, &S::reverbRackDevLiteLoopAp2Gain },
    { ids::reverbRackDevLiteLoopAp3Ms, &S::reverbRackDevLiteLoopAp3Ms },
    { ids::reverbRackDevLiteLoopAp3Gain, &S::reverbRackDevLiteLoopAp3Gain },
    { ids::reverbRackDevLiteLfoDepthMs, &S::reverbRackDevLiteLfoDepthMs },
    { ids::reverbRackDevLiteSideApMs, &S::reverbRackDevLiteSideApMs },
    { ids::reverbRackDevLiteSideApGain, &S::reverbRackDevLiteSideApGain },
    { ids::reverbRackDevLiteEarlyTap1Ms, &S::reverbRackDevLiteEarlyTap1Ms },
    { ids::reverbRackDevLiteEarlyTap2Ms, &S::reverbRackDevLiteEarlyTap2Ms },
    { ids::reverbRackDevLiteEarlyTap3Ms, &S::reverbRackDevLiteEarlyTap3Ms },
    { ids::reverbRackDevLiteEarlyTap4Ms, &S::reverbRackDevLiteEarlyTap4Ms },
    { ids::reverbRackDevLiteEarlyMix, &S::reverbRackDevLiteEarlyMix },
    { ids::reverbRackDevLiteEarlyGainA, &S::reverbRackDevLiteEarlyGainA },
    { ids::reverbRackDevLiteEarlyGainB, &S::reverbRackDevLiteEarlyGainB },
    { ids::reverbRackDevLiteEarlyGainC, &S::reverbRackDevLiteEarlyGainC },
    { ids::reverbRackDevLiteEarlyGainD, &S::reverbRackDevLiteEarlyGainD },
    { ids::reverbRackDevLiteEarlyPolarity, &S::reverbRackDevLiteEarlyPolarity },
    { ids::reverbRackDevLiteSeasonTapMs, &S::reverbRackDevLiteSeasonTapMs },
    { ids::reverbRackDevLiteSeasonMix, &S::reverbRackDevLiteSeasonMix },
    { ids::reverbRackDevLiteSeasonTap2Ms, &S::reverbRackDevLiteSeasonTap2Ms },
    { ids::reverbRackDevLiteSeasonMix2, &S::reverbRackDevLiteSeasonMix2 },
    { ids::reverbRackDevLiteSeasonPolarity, &S::reverbRackDevLiteSeasonPolarity },
    { ids::reverbRackDevLiteHadamardFlavor, &S::reverbRackDevLiteHadamardFlavor },
    { ids::reverbRackDevLiteOutputPolarity, &S::reverbRackDevLiteOutputPolarity },
    { ids::reverbRackDevLiteSideTone, &S::reverbRackDevLiteSideTone },
    { ids::reverbRackDevLiteOutputTone, &S::reverbRackDevLiteOutputTone },
    { ids::reverbRackDevLiteFeedbackFloor, &S::reverbRackDevLiteFeedbackFloor },
    { ids::reverbRackDevLiteFeedbackCeiling, &S::reverbRackDevLiteFeedbackCeiling },
    { ids::reverbRackDevLiteTailExtSend, &S::reverbRackDevLiteTailExtSend },
    { ids::reverbRackDevLiteTailExtMix, &S::reverbRackDevLiteTailExtMix },
    { ids::reverbRackDevLiteTailExtRt60, &S::reverbRackDevLiteTailExtRt60 },
    { ids::reverbRackDevLiteTailExtDamping, &S::reverbRackDevLiteTailExtDamping },
    { ids::reverbRackDevLiteTailExtDelayMs, &S::reverbRackDevLiteTailExtDelayMs },
    { ids::reverbRackDevLiteTailExtDiffusion, &S::reverbRackDevLiteTailExtDiffusion },
} };

// Assigning a default-constructed snapshot also nulls every pointer and clears bound, which is why
// update() saves and restores them.
void ParameterSnapshot::reset() noexcept
{
    *this = ParameterSnapshot();
}

void ParameterSnapshot::bind (const juce::AudioProcessorValueTreeState& tree) noexcept
{
    // The pointers keep referring to the tree of the first call; a later tree passed here is
    // ignored.
    if (bound)
        return;

    // getRawParameterValue gives null for an id the tree lacks; that slot then stays unbound and
    // its field keeps its fallback.
    pointers[0] = tree.getRawParameterValue (ids::channelSwitch);

    // Both channels' pointers are stored so update() can switch channels without a new lookup.
    for (int i = 0; i < numChannelPairs; ++i)
    {
        pointers[(size_t) (firstPairPointer + 2 * i)] = tree.getRawParameterValue (channelPairs[i].gleanId);
        pointers[(size_t) (firstPairPointer + 2 * i + 1)] = tree.getRawParameterValue (channelPairs[i].amp7170Id);
    }

    for (int i = 0; i < numSingles; ++i)
        pointers[(size_t) (firstSinglePointer + i)] = tree.getRawParameterValue (singles[i].id);

    for (int i = 0; i < numDeveloperReverbFields; ++i)
        pointers[(size_t) (firstDeveloperPointer + i)] = tree.getRawParameterValue (developerReverbFields[(size_t) i].id);

    // Set only after all 152 slots are filled.
    bound = true;
}

void ParameterSnapshot::update (const juce::AudioProcessorValueTreeState& tree) noexcept
{
    // The binding is a fixed-size array of pointers, so this copy needs no allocation and the
    // audio thread can do it.
    const auto binding = pointers;
    const auto wasBound = bound;
    reset();
    pointers = binding;
    bound = wasBound;

    // Does the lookups only on the first call; later calls return at once.
    bind (tree);

    // channelSwitch is read once: the amp fields must all come from the channel it names.
    channelSwitch = readSwitch (pointers[0], true);

    for (int i = 0; i < numChannelPairs; ++i)
    {
        const auto& pair = channelPairs[i];

        // Float amp knobs fall back to 5 on a null or non-finite read; the bool amp fields keep
        // their struct defaults, such as ampHPF true.
        if (pair.field.asFloat != nullptr)
            this->*pair.field.asFloat = ampKnobFallback;

        // For ampMid (i = 3) with channelSwitch true the slot is 1 + 6 + 1 = 8, the amp7170Mid
        // pointer; with it false the slot is 7, gleanMid.
        pair.field.read (*this, pointers[(size_t) (firstPairPointer + 2 * i + (channelSwitch ? 1 : 0))]);
    }

    // Each single reads into a field that reset() has just set to its default, so a failed read
    // leaves that default.
    for (int i = 0; i < numSingles; ++i)
        singles[i].field.read (*this, pointers[(size_t) (firstSinglePointer + i)]);

    // The member pointer converts to a float Field, so these reads go through the same fallback
    // rule.
    for (int i = 0; i < numDeveloperReverbFields; ++i)
        Field { developerReverbFields[(size_t) i].field }.read (*this, pointers[(size_t) (firstDeveloperPointer + i)]);
}

int ParameterSnapshot::countBoundParameters() const noexcept
{
    // Gives 0 before the first bind; afterwards it counts the ids the tree holds, at most 152.
    return static_cast<int> (std::count_if (pointers.begin(), pointers.end(), [] (auto* p) { return p != nullptr; }));
}
