#include "ParameterSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
/** A record field of any of the snapshot's three value types. */
struct Field
{
    constexpr Field (float ParameterSnapshot::*f) : asFloat (f) {}
    constexpr Field (bool ParameterSnapshot::*b) : asBool (b) {}
    constexpr Field (int ParameterSnapshot::*i) : asInt (i) {}

    /** Converts the raw value into the field; a missing or non-finite value keeps what the field holds. */
    void read (ParameterSnapshot& snapshot, const std::atomic<float>* source) const noexcept
    {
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
    const char* gleanId;
    const char* amp7170Id;
    Field field;
};

struct Single
{
    const char* id;
    Field field;
};

using S = ParameterSnapshot;

const ChannelPair channelPairs[] = {
    { "gleanVol1", "amp7170Gain", &S::ampVol1OrGain },
    { "gleanVol2", "amp7170Bloom", &S::ampVol2OrBloom },
    { "gleanBass", "amp7170Bass", &S::ampBass },
    { "gleanMid", "amp7170Mid", &S::ampMid },
    { "gleanTreble", "amp7170Treble", &S::ampTreble },
    { "gleanMaster", "amp7170Master", &S::ampMaster },
    { "gleanPresence", "amp7170Presence", &S::ampPresence },
    { "gleanDepth", "amp7170Depth", &S::ampDepth },
    { "gleanBright", "amp7170Bright", &S::ampBright },
    { "gleanHPF", "amp7170HPF", &S::ampHPF },
    { "gleanPowerAmp6L6", "amp7170PowerAmp6L6", &S::ampPowerAmp6L6 },
    { "gleanDjent", "amp7170Djent", &S::ampDjent },
};

// Every single-id field except channelSwitch (read first, on its own) and the developer reverb fields.
const Single singles[] = {
    { "inputGain", &S::inputGain },
    { "outputGain", &S::outputGain },
    { "gateThreshold", &S::gateThreshold },
    { "tsDriveMode", &S::tsDriveMode },
    { "overdrivePedalVintageMode", &S::overdrivePedalVintageMode },
    { "dynaCompMode", &S::dynaCompMode },
    { "hpfInputNew", &S::hpfInputNew },
    { "preampLowPassFreq", &S::preampLowPassFreq },
    { "preampHighPassFreq", &S::preampHighPassFreq },
    { "overdrivePedalVolume", &S::overdrivePedalVolume },
    { "overdrivePedalDrive", &S::overdrivePedalDrive },
    { "overdrivePedalTone", &S::overdrivePedalTone },
    { "overdrivePedalBite", &S::overdrivePedalBite },
    { "compPedalCompression", &S::compPedalCompression },
    { "compPedalOutput", &S::compPedalOutput },
    { "galDriveDb", &S::galDriveDb },
    { "galAmount", &S::galAmount },
    { "galFreq", &S::galFreq },
    { "galOn", &S::galOn },
    { "safeMode", &S::safeMode },
    { "cab1Index", &S::cab1Index },
    { "cab2Index", &S::cab2Index },
    { "cab1On", &S::cab1On },
    { "cab2On", &S::cab2On },
    { "cab1Vol", &S::cab1Vol },
    { "cab2Vol", &S::cab2Vol },
    { "cab1PhaseFlip", &S::cab1PhaseFlip },
    { "cab2PhaseFlip", &S::cab2PhaseFlip },
    { "cab1Delay", &S::cab1Delay },
    { "cab2Delay", &S::cab2Delay },
    { "cabBlend", &S::cabBlend },
    { "cabBypass", &S::cabBypass },
    { "shortRoomMix", &S::shortRoomMix },
    { "delayRackOn", &S::delayRackOn },
    { "reverbRackOn", &S::reverbRackOn },
    { "chorusRackOn", &S::chorusRackOn },
    { "delayRackTime", &S::delayRackTime },
    { "delayRackFeedback", &S::delayRackFeedback },
    { "delayRackLevel", &S::delayRackLevel },
    { "delayRackMix", &S::delayRackMix },
    { "delayRackModDepth", &S::delayRackModDepth },
    { "delayRackModMode", &S::delayRackModMode },
    { "delayRackStereoMode", &S::delayRackStereoMode },
    { "reverbRackPredelay", &S::reverbRackPredelay },
    { "reverbRackDecay", &S::reverbRackDecay },
    { "reverbRackMix", &S::reverbRackMix },
    { "reverbRackHpf", &S::reverbRackHpf },
    { "reverbRackLpf", &S::reverbRackLpf },
    { "reverbRackShimmer", &S::reverbRackShimmer },
    { "reverbRackDevAudibleLengthDebug", &S::reverbRackDevAudibleLengthDebug },
    { "chorusRackRate", &S::chorusRackRate },
    { "chorusRackDepth", &S::chorusRackDepth },
    { "chorusRackMix", &S::chorusRackMix },
    { "chorusRackPrePost", &S::chorusRackPrePost },
    { "delayRackSync", &S::delayRackSync },
    { "delayRackDivision", &S::delayRackDivision },
    { "monoStereoMode", &S::monoStereoMode },
    { "tabBypassPedals", &S::tabBypassPedals },
    { "tabBypassCab", &S::tabBypassCab },
    { "tabBypassSfx", &S::tabBypassSfx },
    { "tabBypassAmp", &S::tabBypassAmp },
};

constexpr int numChannelPairs = static_cast<int> (std::size (channelPairs));
constexpr int numSingles = static_cast<int> (std::size (singles));

// Pointer layout: channelSwitch, the channel pairs (glean, 7170), the singles, the developer reverb fields.
constexpr int firstPairPointer = 1;
constexpr int firstSinglePointer = firstPairPointer + 2 * numChannelPairs;
constexpr int firstDeveloperPointer = firstSinglePointer + numSingles;
static_assert (firstDeveloperPointer + ParameterSnapshot::numDeveloperReverbFields == ParameterSnapshot::numBoundIds);

// An unreadable amp knob sits at the middle of its 0..10 range rather than at the record's 0.
constexpr float ampKnobFallback = 5.0f;

std::optional<float> finiteValue (const std::atomic<float>* source) noexcept
{
    if (source == nullptr)
        return std::nullopt;

    const auto value = source->load (std::memory_order_relaxed);
    return std::isfinite (value) ? std::optional<float> (value) : std::nullopt;
}
} // namespace

const std::array<ParameterSnapshot::DeveloperReverbField, ParameterSnapshot::numDeveloperReverbFields> ParameterSnapshot::developerReverbFields { {
    { "reverbRackDevLiteDamping", &S::reverbRackDevLiteDamping },
    { "reverbRackDevLiteWet", &S::reverbRackDevLiteWet },
    { "reverbRackDevLiteDry", &S::reverbRackDevLiteDry },
    { "reverbRackDevLiteWidth", &S::reverbRackDevLiteWidth },
    { "reverbRackDevLiteAttack", &S::reverbRackDevLiteAttack },
    { "reverbRackDevLiteEarlyDiffusion", &S::reverbRackDevLiteEarlyDiffusion },
    { "reverbRackDevLiteLateDiffusion", &S::reverbRackDevLiteLateDiffusion },
    { "reverbRackDevLiteModRate", &S::reverbRackDevLiteModRate },
    { "reverbRackDevLiteModDepth", &S::reverbRackDevLiteModDepth },
    { "reverbRackDevLiteBassMult", &S::reverbRackDevLiteBassMult },
    { "reverbRackDevLiteBassXover", &S::reverbRackDevLiteBassXover },
    { "reverbRackDevLiteInputTone", &S::reverbRackDevLiteInputTone },
    { "reverbRackDevLiteTailTone", &S::reverbRackDevLiteTailTone },
    { "reverbRackDevLiteVoicing", &S::reverbRackDevLiteVoicing },
    { "reverbRackDevLiteLayoutSeed", &S::reverbRackDevLiteLayoutSeed },
    { "reverbRackDevLiteAperture", &S::reverbRackDevLiteAperture },
    { "reverbRackDevLiteInputDrive", &S::reverbRackDevLiteInputDrive },
    { "reverbRackDevLiteDecayMinSeconds", &S::reverbRackDevLiteDecayMinSeconds },
    { "reverbRackDevLiteDecayMidSeconds", &S::reverbRackDevLiteDecayMidSeconds },
    { "reverbRackDevLiteDecayMaxSeconds", &S::reverbRackDevLiteDecayMaxSeconds },
    { "reverbRackDevLiteBandwidth", &S::reverbRackDevLiteBandwidth },
    { "reverbRackDevLiteInputAp1Ms", &S::reverbRackDevLiteInputAp1Ms },
    { "reverbRackDevLiteInputAp1Gain", &S::reverbRackDevLiteInputAp1Gain },
    { "reverbRackDevLiteInputAp2Ms", &S::reverbRackDevLiteInputAp2Ms },
    { "reverbRackDevLiteInputAp2Gain", &S::reverbRackDevLiteInputAp2Gain },
    { "reverbRackDevLiteInputAp3Ms", &S::reverbRackDevLiteInputAp3Ms },
    { "reverbRackDevLiteInputAp3Gain", &S::reverbRackDevLiteInputAp3Gain },
    { "reverbRackDevLiteLoopMs", &S::reverbRackDevLiteLoopMs },
    { "reverbRackDevLiteTapLMs", &S::reverbRackDevLiteTapLMs },
    { "reverbRackDevLiteTapRMs", &S::reverbRackDevLiteTapRMs },
    { "reverbRackDevLiteLoopAp1Ms", &S::reverbRackDevLiteLoopAp1Ms },
    { "reverbRackDevLiteLoopAp1Gain", &S::reverbRackDevLiteLoopAp1Gain },
    { "reverbRackDevLiteLoopAp2Ms", &S::reverbRackDevLiteLoopAp2Ms },
    { "reverbRackDevLiteLoopAp2Gain", &S::reverbRackDevLiteLoopAp2Gain },
    { "reverbRackDevLiteLoopAp3Ms", &S::reverbRackDevLiteLoopAp3Ms },
    { "reverbRackDevLiteLoopAp3Gain", &S::reverbRackDevLiteLoopAp3Gain },
    { "reverbRackDevLiteLfoDepthMs", &S::reverbRackDevLiteLfoDepthMs },
    { "reverbRackDevLiteSideApMs", &S::reverbRackDevLiteSideApMs },
    { "reverbRackDevLiteSideApGain", &S::reverbRackDevLiteSideApGain },
    { "reverbRackDevLiteEarlyTap1Ms", &S::reverbRackDevLiteEarlyTap1Ms },
    { "reverbRackDevLiteEarlyTap2Ms", &S::reverbRackDevLiteEarlyTap2Ms },
    { "reverbRackDevLiteEarlyTap3Ms", &S::reverbRackDevLiteEarlyTap3Ms },
    { "reverbRackDevLiteEarlyTap4Ms", &S::reverbRackDevLiteEarlyTap4Ms },
    { "reverbRackDevLiteEarlyMix", &S::reverbRackDevLiteEarlyMix },
    { "reverbRackDevLiteEarlyGainA", &S::reverbRackDevLiteEarlyGainA },
    { "reverbRackDevLiteEarlyGainB", &S::reverbRackDevLiteEarlyGainB },
    { "reverbRackDevLiteEarlyGainC", &S::reverbRackDevLiteEarlyGainC },
    { "reverbRackDevLiteEarlyGainD", &S::reverbRackDevLiteEarlyGainD },
    { "reverbRackDevLiteEarlyPolarity", &S::reverbRackDevLiteEarlyPolarity },
    { "reverbRackDevLiteSeasonTapMs", &S::reverbRackDevLiteSeasonTapMs },
    { "reverbRackDevLiteSeasonMix", &S::reverbRackDevLiteSeasonMix },
    { "reverbRackDevLiteSeasonTap2Ms", &S::reverbRackDevLiteSeasonTap2Ms },
    { "reverbRackDevLiteSeasonMix2", &S::reverbRackDevLiteSeasonMix2 },
    { "reverbRackDevLiteSeasonPolarity", &S::reverbRackDevLiteSeasonPolarity },
    { "reverbRackDevLiteHadamardFlavor", &S::reverbRackDevLiteHadamardFlavor },
    { "reverbRackDevLiteOutputPolarity", &S::reverbRackDevLiteOutputPolarity },
    { "reverbRackDevLiteSideTone", &S::reverbRackDevLiteSideTone },
    { "reverbRackDevLiteOutputTone", &S::reverbRackDevLiteOutputTone },
    { "reverbRackDevLiteFeedbackFloor", &S::reverbRackDevLiteFeedbackFloor },
    { "reverbRackDevLiteFeedbackCeiling", &S::reverbRackDevLiteFeedbackCeiling },
    { "reverbRackDevLiteTailExtSend", &S::reverbRackDevLiteTailExtSend },
    { "reverbRackDevLiteTailExtMix", &S::reverbRackDevLiteTailExtMix },
    { "reverbRackDevLiteTailExtRt60", &S::reverbRackDevLiteTailExtRt60 },
    { "reverbRackDevLiteTailExtDamping", &S::reverbRackDevLiteTailExtDamping },
    { "reverbRackDevLiteTailExtDelayMs", &S::reverbRackDevLiteTailExtDelayMs },
    { "reverbRackDevLiteTailExtDiffusion", &S::reverbRackDevLiteTailExtDiffusion },
} };

void ParameterSnapshot::reset() noexcept
{
    *this = ParameterSnapshot();
}

void ParameterSnapshot::bind (const juce::AudioProcessorValueTreeState& tree) noexcept
{
    if (bound)
        return;

    pointers[0] = tree.getRawParameterValue ("channelSwitch");

    for (int i = 0; i < numChannelPairs; ++i)
    {
        pointers[(size_t) (firstPairPointer + 2 * i)] = tree.getRawParameterValue (channelPairs[i].gleanId);
        pointers[(size_t) (firstPairPointer + 2 * i + 1)] = tree.getRawParameterValue (channelPairs[i].amp7170Id);
    }

    for (int i = 0; i < numSingles; ++i)
        pointers[(size_t) (firstSinglePointer + i)] = tree.getRawParameterValue (singles[i].id);

    for (int i = 0; i < numDeveloperReverbFields; ++i)
        pointers[(size_t) (firstDeveloperPointer + i)] = tree.getRawParameterValue (developerReverbFields[(size_t) i].id);

    bound = true;
}

void ParameterSnapshot::update (const juce::AudioProcessorValueTreeState& tree) noexcept
{
    const auto binding = pointers;
    const auto wasBound = bound;
    reset();
    pointers = binding;
    bound = wasBound;

    bind (tree);

    // channelSwitch is read once: the amp fields must all come from the channel it names.
    channelSwitch = readSwitch (pointers[0], true);

    for (int i = 0; i < numChannelPairs; ++i)
    {
        const auto& pair = channelPairs[i];

        if (pair.field.asFloat != nullptr)
            this->*pair.field.asFloat = ampKnobFallback;

        pair.field.read (*this, pointers[(size_t) (firstPairPointer + 2 * i + (channelSwitch ? 1 : 0))]);
    }

    for (int i = 0; i < numSingles; ++i)
        singles[i].field.read (*this, pointers[(size_t) (firstSinglePointer + i)]);

    for (int i = 0; i < numDeveloperReverbFields; ++i)
        Field { developerReverbFields[(size_t) i].field }.read (*this, pointers[(size_t) (firstDeveloperPointer + i)]);
}

int ParameterSnapshot::countBoundParameters() const noexcept
{
    return static_cast<int> (std::count_if (pointers.begin(), pointers.end(), [] (auto* p) { return p != nullptr; }));
}

float ParameterSnapshot::readValue (const std::atomic<float>* source, float fallback) noexcept
{
    return finiteValue (source).value_or (fallback);
}

bool ParameterSnapshot::readSwitch (const std::atomic<float>* source, bool fallback) noexcept
{
    const auto value = finiteValue (source);
    return value.has_value() ? *value > 0.5f : fallback;
}

int ParameterSnapshot::readIndex (const std::atomic<float>* source, int fallback) noexcept
{
    // lrint rounds in the default mode: to nearest, ties to even.
    const auto value = finiteValue (source);
    return value.has_value() ? static_cast<int> (std::lrint (*value)) : fallback;
}
