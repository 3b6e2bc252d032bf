#pragma once

#include <array>
#include <atomic>
#include <cmath>

namespace juce
{
class AudioProcessorValueTreeState;
}

/** A plain copy of the parameter values that the signal engine reads.

    The processor refreshes it on the audio thread (and in prepare); DSP blocks take it by
    const reference and never see the parameter tree. The amp fields are folded by
    channelSwitch: they hold the glean channel's values when it is false and the 7170
    channel's when it is true. Fields marked "computed" are written by the processor's
    refresh, not by update().
*/
struct ParameterSnapshot
{
    float inputGain = 0.0f;
    float ampVol1OrGain = 0.0f;
    float ampVol2OrBloom = 0.0f;
    float ampBass = 0.0f;
    float ampMid = 0.0f;
    float ampTreble = 0.0f;
    float ampMaster = 0.0f;
    float sagAmount = 0.0f; // computed
    float ampPresence = 0.0f;
    float ampDepth = 0.0f;
    float outputGain = 0.0f;
    float gateThreshold = 0.0f;
    bool ampBright = false;
    bool channelSwitch = false;
    bool ampHPF = true;
    bool tsDriveMode = false;
    bool overdrivePedalVintageMode = false;
    bool dynaCompMode = false;
    bool ampPowerAmp6L6 = true;
    bool ampDjent = false;
    float hpfInputNew = 140.0f;
    float preampLowPassFreq = 7500.0f;
    float preampHighPassFreq = 150.0f;
    float ampGleanOutput = 0.0f; // computed
    float amp7170Output = 0.0f; // computed
    float s1Gain = 2.3f; // computed
    float s2Gain = 1.3f; // computed
    float s3Gain = 2.0f; // computed
    bool s4StageOn = true; // computed
    float s4Gain = 0.9f; // computed
    float s4Sat = 2.3f; // computed
    float s0Gain = 0.0f; // computed
    float inverterGain = 1.1f; // computed
    float preBloomMult = 0.3f; // computed
    float postBloomMult = 0.3f; // computed
    bool newTriode = true; // computed
    int midPosition = 4; // computed
    int trebleMode = 0; // computed
    float overdrivePedalVolume = 0.0f;
    float overdrivePedalDrive = 5.0f;
    float overdrivePedalTone = 5.0f;
    float overdrivePedalBite = 5.0f;
    float compPedalCompression = 5.0f;
    float compPedalOutput = 0.0f;
    float galDriveDb = 0.0f;
    float galAmount = 0.0f;
    float galFreq = 1000.0f;
    bool galOn = false;
    bool safeMode = false;
    int cab1Index = 1;
    int cab2Index = 2;
    bool cab1On = true;
    bool cab2On = true;
    float cab1Vol = 0.0f;
    float cab2Vol = 0.0f;
    bool cab1PhaseFlip = false;
    bool cab2PhaseFlip = false;
    float cab1Delay = 0.0f;
    float cab2Delay = 0.0f;
    float cabBlend = 0.0f;
    bool cabBypass = false;
    float shortRoomMix = 0.0f;
    bool delayRackOn = false;
    bool reverbRackOn = false;
    bool chorusRackOn = false;
    float delayRackTime = 250.0f;
    float delayRackFeedback = 0.3f;
    float delayRackLevel = 0.0f;
    float delayRackMix = 0.25f;
    float delayRackModDepth = 0.5f;
    bool delayRackModMode = false;
    bool delayRackStereoMode = true;
    float reverbRackPredelay = 22.0f;
    float reverbRackDecay = 0.5f;
    float reverbRackMix = 0.25f;
    float reverbRackHpf = 100.0f;
    float reverbRackLpf = 6000.0f;
    float reverbRackShimmer = 0.0f;
    float reverbRackDevLiteDamping = 0.3f;
    float reverbRackDevLiteWet = 1.0f;
    float reverbRackDevLiteDry = 0.0f;
    float reverbRackDevLiteWidth = 1.8f;
    float reverbRackDevLiteAttack = 0.5f;
    float reverbRackDevLiteEarlyDiffusion = 0.72f;
    float reverbRackDevLiteLateDiffusion = 1.0f;
    float reverbRackDevLiteModRate = 0.23f;
    float reverbRackDevLiteModDepth = 0.6f;
    float reverbRackDevLiteBassMult = 1.6f;
    float reverbRackDevLiteBassXover = 0.34f;
    float reverbRackDevLiteInputTone = 0.62f;
    float reverbRackDevLiteTailTone = 0.54f;
    float reverbRackDevLiteVoicing = 0.5f;
    float reverbRackDevLiteLayoutSeed = 1.0f;
    float reverbRackDevLiteAperture = 1.0f;
    float reverbRackDevLiteInputDrive = 1.25f;
    float reverbRackDevLiteDecayMinSeconds = 0.1f;
    float reverbRackDevLiteDecayMidSeconds = 3.0f;
    float reverbRackDevLiteDecayMaxSeconds = 10.0f;
    float reverbRackDevLiteBandwidth = 0.78f;
    float reverbRackDevLiteInputAp1Ms = 3.38f;
    float reverbRackDevLiteInputAp1Gain = 0.75f;
    float reverbRackDevLiteInputAp2Ms = 5.96f;
    float reverbRackDevLiteInputAp2Gain = 0.7f;
    float reverbRackDevLiteInputAp3Ms = 8.25f;
    float reverbRackDevLiteInputAp3Gain = 0.62f;
    float reverbRackDevLiteLoopMs = 57.0f;
    float reverbRackDevLiteTapLMs = 57.0f;
    float reverbRackDevLiteTapRMs = 24.4f;
    float reverbRackDevLiteLoopAp1Ms = 37.57f;
    float reverbRackDevLiteLoopAp1Gain = -0.68f;
    float reverbRackDevLiteLoopAp2Ms = 30.0f;
    float reverbRackDevLiteLoopAp2Gain = 0.56f;
    float reverbRackDevLiteLoopAp3Ms = 73.0f;
    float reverbRackDevLiteLoopAp3Gain = -0.3f;
    float reverbRackDevLiteLfoDepthMs = 1.5f;
    float reverbRackDevLiteSideApMs = 2.25f;
    float reverbRackDevLiteSideApGain = 0.45f;
    float reverbRackDevLiteEarlyTap1Ms = 1.88f;
    float reverbRackDevLiteEarlyTap2Ms = 4.1f;
    float reverbRackDevLiteEarlyTap3Ms = 6.96f;
    float reverbRackDevLiteEarlyTap4Ms = 8.6f;
    float reverbRackDevLiteEarlyMix = 0.22f;
    float reverbRackDevLiteEarlyGainA = 0.55f;
    float reverbRackDevLiteEarlyGainB = 0.35f;
    float reverbRackDevLiteEarlyGainC = 0.25f;
    float reverbRackDevLiteEarlyGainD = 0.2f;
    float reverbRackDevLiteEarlyPolarity = -0.35f;
    float reverbRackDevLiteSeasonTapMs = 29.91f;
    float reverbRackDevLiteSeasonMix = 0.48f;
    float reverbRackDevLiteSeasonTap2Ms = 126.21f;
    float reverbRackDevLiteSeasonMix2 = 0.16f;
    float reverbRackDevLiteSeasonPolarity = 0.62f;
    float reverbRackDevLiteHadamardFlavor = 1.0f;
    float reverbRackDevLiteOutputPolarity = 0.1f;
    float reverbRackDevLiteSideTone = 0.15f;
    float reverbRackDevLiteOutputTone = 0.29f;
    float reverbRackDevLiteFeedbackFloor = 0.0f;
    float reverbRackDevLiteFeedbackCeiling = 0.85f;
    float reverbRackDevLiteTailExtSend = 0.45f;
    float reverbRackDevLiteTailExtMix = 0.77f;
    float reverbRackDevLiteTailExtRt60 = 4.5f;
    float reverbRackDevLiteTailExtDamping = 0.2f;
    float reverbRackDevLiteTailExtDelayMs = 90.0f;
    float reverbRackDevLiteTailExtDiffusion = 1.0f;
    bool reverbRackDevAudibleLengthDebug = false;
    float chorusRackRate = 0.15f;
    float chorusRackDepth = 0.25f;
    float chorusRackMix = 0.5f;
    bool chorusRackPrePost = true;
    bool delayRackSync = false;
    int delayRackDivision = 5;
    float hostBpm = 120.0f; // computed
    bool monoStereoMode = false;
    bool tabBypassPedals = false;
    bool tabBypassCab = false;
    bool tabBypassSfx = false;
    bool tabBypassAmp = false;

    /** Stores every default and clears the binding. */
    void reset() noexcept;

    /** Looks up the bound parameter ids once; later calls do nothing. Absent ids stay unbound. */
    void bind (const juce::AudioProcessorValueTreeState& tree) noexcept;

    /** Refills the value fields from the tree: defaults first, then the bound values (a null
        pointer or a non-finite value keeps the fallback). Computed fields stay at their
        defaults. No allocation after the first bind. */
    void update (const juce::AudioProcessorValueTreeState& tree) noexcept;

    /** Number of bound ids that the tree actually holds. */
    int countBoundParameters() const noexcept;

    static constexpr int numBoundIds = 152;
    static constexpr int numDeveloperReverbFields = 66;

    /** A developer reverb field and the parameter id it mirrors. */
    struct DeveloperReverbField
    {
        const char* id;
        float ParameterSnapshot::*field;
    };

    /** The developer reverb fields in record order. */
    static const std::array<DeveloperReverbField, numDeveloperReverbFields> developerReverbFields;

    /** Conversions of a raw parameter value; a null source or a non-finite value gives the
        fallback. Switches are on above 0.5; indices round to nearest, ties to even. */
    static float readValue (const std::atomic<float>* source, float fallback) noexcept
    {
        float value;
        return finiteValue (source, value) ? value : fallback;
    }

    static bool readSwitch (const std::atomic<float>* source, bool fallback) noexcept
    {
        float value;
        return finiteValue (source, value) ? value > 0.5f : fallback;
    }

    static int readIndex (const std::atomic<float>* source, int fallback) noexcept
    {
        // lrint rounds in the default mode: to nearest, ties to even.
        float value;
        return finiteValue (source, value) ? static_cast<int> (std::lrint (value)) : fallback;
    }

private:
    // Inline: the audio block reads a dozen values through these every call.
    static bool finiteValue (const std::atomic<float>* source, float& value) noexcept
    {
        if (source == nullptr)
            return false;

        value = source->load (std::memory_order_relaxed);
        return std::isfinite (value);
    }

    bool bound = false;
    std::array<const std::atomic<float>*, numBoundIds> pointers {};
};
