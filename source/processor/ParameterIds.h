/*
 * Declares every parameter id as a string constant whose text matches its name, grouped under the
 * same headings and in the same order as the groups that ParameterLayout.cpp adds. Each id is the
 * key the layout hands to juce::ParameterID, so changing a string changes the key that saved
 * states and presets are matched by, while renaming a constant only changes the code.
 * numParameters holds the total count of these ids. isDeveloperParameter picks out the reverb
 * developer set, including one id that lacks that set's common prefix.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The ids of the processor's parameters, grouped and ordered as the host sees them.

    Every part of the program that names a parameter (the layout, the snapshot, the state,
    the presets, the editor) uses these constants, so an id is spelled in one place only.
*/
namespace ParameterIds
{
// general
inline constexpr const char* inputGain = "inputGain";
// The general group's ids: input and output gain, the gate, and four tab bypass switches, one for
// each tab.
inline constexpr const char* outputGain = "outputGain";
inline constexpr const char* gateThreshold = "gateThreshold";
// The layout creates all four tab bypass switches off by default; tabBypassCab is a separate
// parameter from cabBypass in the cabs group.
inline constexpr const char* tabBypassPedals = "tabBypassPedals";
inline constexpr const char* tabBypassAmp = "tabBypassAmp";
inline constexpr const char* tabBypassCab = "tabBypassCab";
inline constexpr const char* tabBypassSfx = "tabBypassSfx";

// amps
inline constexpr const char* channelSwitch = "channelSwitch";
// The glean ids and the amp7170 ids are two parallel sets of controls; the layout labels them
// "777" and "7170", and channelSwitch chooses between them.
inline constexpr const char* gleanVol1 = "gleanVol1";
inline constexpr const char* gleanVol2 = "gleanVol2";
inline constexpr const char* gleanBass = "gleanBass";
inline constexpr const char* gleanMid = "gleanMid";
inline constexpr const char* gleanTreble = "gleanTreble";
inline constexpr const char* gleanMaster = "gleanMaster";
inline constexpr const char* gleanPresence = "gleanPresence";
inline constexpr const char* gleanDepth = "gleanDepth";
// This one is spelled ampGleanOutput rather than with the glean prefix first, so code that builds
// ids from the prefix would not find it.
inline constexpr const char* ampGleanOutput = "ampGleanOutput";
inline constexpr const char* gleanBright = "gleanBright";
inline constexpr const char* gleanHPF = "gleanHPF";
inline constexpr const char* gleanSagOn = "gleanSagOn";
inline constexpr const char* gleanDjent = "gleanDjent";
// In the 7170 set, Gain and Bloom take the places that Vol1 and Vol2 hold in the 777 set; the
// remaining controls match one for one.
inline constexpr const char* amp7170Gain = "amp7170Gain";
inline constexpr const char* amp7170Bloom = "amp7170Bloom";
inline constexpr const char* amp7170Bass = "amp7170Bass";
inline constexpr const char* amp7170Mid = "amp7170Mid";
inline constexpr const char* amp7170Treble = "amp7170Treble";
inline constexpr const char* amp7170Master = "amp7170Master";
inline constexpr const char* amp7170Presence = "amp7170Presence";
inline constexpr const char* amp7170Depth = "amp7170Depth";
inline constexpr const char* amp7170Output = "amp7170Output";
inline constexpr const char* amp7170Bright = "amp7170Bright";
inline constexpr const char* amp7170HPF = "amp7170HPF";
inline constexpr const char* amp7170SagOn = "amp7170SagOn";
inline constexpr const char* amp7170Djent = "amp7170Djent";
// Both power amp switches come after both amps' sets rather than inside each set, and the layout
// adds them in that same position, at the end of the amps group.
inline constexpr const char* gleanPowerAmp6L6 = "gleanPowerAmp6L6";
inline constexpr const char* amp7170PowerAmp6L6 = "amp7170PowerAmp6L6";

// delay
inline constexpr const char* delayRackSync = "delayRackSync";
// The delay ids; delayRackDivision is the group's only choice parameter, and it comes last here
// and in the layout.
inline constexpr const char* delayRackTime = "delayRackTime";
inline constexpr const char* delayRackFeedback = "delayRackFeedback";
inline constexpr const char* delayRackModMode = "delayRackModMode";
inline constexpr const char* delayRackModDepth = "delayRackModDepth";
inline constexpr const char* delayRackStereoMode = "delayRackStereoMode";
inline constexpr const char* delayRackMix = "delayRackMix";
inline constexpr const char* delayRackLevel = "delayRackLevel";
inline constexpr const char* delayRackOn = "delayRackOn";
inline constexpr const char* delayRackDivision = "delayRackDivision";

// reverb: user parameters
inline constexpr const char* reverbRackPredelay = "reverbRackPredelay";
// The user-facing reverb controls; the layout adds the developer set after these and adds
// reverbRackOn last.
inline constexpr const char* reverbRackDecay = "reverbRackDecay";
inline constexpr const char* reverbRackShimmer = "reverbRackShimmer";
inline constexpr const char* reverbRackHpf = "reverbRackHpf";
inline constexpr const char* reverbRackLpf = "reverbRackLpf";
inline constexpr const char* reverbRackMix = "reverbRackMix";

// reverb: developer parameters
inline constexpr const char* reverbRackDevLiteDamping = "reverbRackDevLiteDamping";
inline constexpr const char* reverbRackDevLiteWet = "reverbRackDevLiteWet";
inline constexpr const char* reverbRackDevLiteDry = "reverbRackDevLiteDry";
inline constexpr const char* reverbRackDevLiteWidth = "reverbRackDevLiteWidth";
inline constexpr const char* reverbRackDevLiteAttack = "reverbRackDevLiteAttack";
inline constexpr const char* reverbRackDevLiteEarlyDiffusion = "reverbRackDevLiteEarlyDiffusion";
inline constexpr const char* reverbRackDevLiteLateDiffusion = "reverbRackDevLiteLateDiffusion";
inline constexpr const char* reverbRackDevLiteModRate = "reverbRackDevLiteModRate";
inline constexpr const char* reverbRackDevLiteModDepth = "reverbRackDevLiteModDepth";
inline constexpr const char* reverbRackDevLiteBassMult = "reverbRackDevLiteBassMult";
inline constexpr const char* reverbRackDevLiteBassXover = "reverbRackDevLiteBassXover";
inline constexpr const char* reverbRackDevLiteInputTone = "reverbRackDevLiteInputTone";
inline constexpr const char* reverbRackDevLiteTailTone = "reverbRackDevLiteTailTone";
inline constexpr const char* reverbRackDevLiteVoicing = "reverbRackDevLiteVoicing";
inline constexpr const char* reverbRackDevLiteLayoutSeed = "reverbRackDevLiteLayoutSeed";
inline constexpr const char* reverbRackDevLiteAperture = "reverbRackDevLiteAperture";
inline constexpr const char* reverbRackDevLiteInputDrive = "reverbRackDevLiteInputDrive";
inline constexpr const char* reverbRackDevLiteDecayMinSeconds = "reverbRackDevLiteDecayMinSeconds";
inline constexpr const char* reverbRackDevLiteDecayMidSeconds = "reverbRackDevLiteDecayMidSeconds";
inline constexpr const char* reverbRackDevLiteDecayMaxSeconds = "reverbRackDevLiteDecayMaxSeconds";
inline constexpr const char* reverbRackDevLiteBandwidth = "reverbRackDevLiteBandwidth";
inline constexpr const char* reverbRackDevLiteInputAp1Ms = "reverbRackDevLiteInputAp1Ms";
inline constexpr const char* reverbRackDevLiteInputAp1Gain = "reverbRackDevLiteInputAp1Gain";
inline constexpr const char* reverbRackDevLiteInputAp2Ms = "reverbRackDevLiteInputAp2Ms";
inline constexpr const char* reverbRackDevLiteInputAp2Gain = "reverbRackDevLiteInputAp2Gain";
inline constexpr const char* reverbRackDevLiteInputAp3Ms = "reverbRackDevLiteInputAp3Ms";
inline constexpr const char* reverbRackDevLiteInputAp3Gain = "reverbRackDevLiteInputAp3Gain";
inline constexpr const char* reverbRackDevLiteLoopMs = "reverbRackDevLiteLoopMs";
inline constexpr const char* reverbRackDevLiteTapLMs = "reverbRackDevLiteTapLMs";
inline constexpr const char* reverbRackDevLiteTapRMs = "reverbRackDevLiteTapRMs";
inline constexpr const char* reverbRackDevLiteLoopAp1Ms = "reverbRackDevLiteLoopAp1Ms";
inline constexpr const char* reverbRackDevLiteLoopAp1Gain = "reverbRackDevLiteLoopAp1Gain";
inline constexpr const char* reverbRackDevLiteLoopAp2Ms = "reverbRackDevLiteLoopAp2Ms";
inline constexpr const char* reverbRackDevLiteLoopAp2Gain = "reverbRackDevLiteLoopAp2Gain";
inline constexpr const char* reverbRackDevLiteLoopAp3Ms = "reverbRackDevLiteLoopAp3Ms";
inline constexpr const char* reverbRackDevLiteLoopAp3Gain = "reverbRackDevLiteLoopAp3Gain";
inline constexpr const char* reverbRackDevLiteLfoDepthMs = "reverbRackDevLiteLfoDepthMs";
inline constexpr const char* reverbRackDevLiteSideApMs = "reverbRackDevLiteSideApMs";
inline constexpr const char* reverbRackDevLiteSideApGain = "reverbRackDevLiteSideApGain";
inline constexpr const char* reverbRackDevLiteEarlyTap1Ms = "reverbRackDevLiteEarlyTap1Ms";
inline constexpr const char* reverbRackDevLiteEarlyTap2Ms = "reverbRackDevLiteEarlyTap2Ms";
inline constexpr const char* reverbRackDevLiteEarlyTap3Ms = "reverbRackDevLiteEarlyTap3Ms";
inline constexpr const char* reverbRackDevLiteEarlyTap4Ms = "reverbRackDevLiteEarlyTap4Ms";
inline constexpr const char* reverbRackDevLiteEarlyMix = "reverbRackDevLiteEarlyMix";
inline constexpr const char* reverbRackDevLiteEarlyGainA = "reverbRackDevLiteEarlyGainA";
inline constexpr const char* reverbRackDevLiteEarlyGainB = "reverbRackDevLiteEarlyGainB";
inline constexpr const char* reverbRackDevLiteEarlyGainC = "reverbRackDevLiteEarlyGainC";
inline constexpr const char* reverbRackDevLiteEarlyGainD = "reverbRackDevLiteEarlyGainD";
inline constexpr const char* reverbRackDevLiteEarlyPolarity = "reverbRackDevLiteEarlyPolarity";
inline constexpr const char* reverbRackDevLiteSeasonTapMs = "reverbRackDevLiteSeasonTapMs";
inline constexpr const char* reverbRackDevLiteSeasonMix = "reverbRackDevLiteSeasonMix";
inline constexpr const char* reverbRackDevLiteSeasonTap2Ms = "reverbRackDevLiteSeasonTap2Ms";
inline constexpr const char* reverbRackDevLiteSeasonMix2 = "reverbRackDevLiteSeasonMix2";
inline constexpr const char* reverbRackDevLiteSeasonPolarity = "reverbRackDevLiteSeasonPolarity";
inline constexpr const char* reverbRackDevLiteHadamardFlavor = "reverbRackDevLiteHadamardFlavor";
inline constexpr const char* reverbRackDevLiteOutputPolarity = "reverbRackDevLiteOutputPolarity";
inline constexpr const char* reverbRackDevLiteSideTone = "reverbRackDevLiteSideTone";
inline constexpr const char* reverbRackDevLiteOutputTone = "reverbRackDevLiteOutputTone";
inline constexpr const char* reverbRackDevLiteFeedbackFloor = "reverbRackDevLiteFeedbackFloor";
inline constexpr const char* reverbRackDevLiteFeedbackCeiling = "reverbRackDevLiteFeedbackCeiling";
inline constexpr const char* reverbRackDevLiteTailExtSend = "reverbRackDevLiteTailExtSend";
inline constexpr const char* reverbRackDevLiteTailExtMix = "reverbRackDevLiteTailExtMix";
inline constexpr const char* reverbRackDevLiteTailExtRt60 = "reverbRackDevLiteTailExtRt60";
inline constexpr const char* reverbRackDevLiteTailExtDamping = "reverbRackDevLiteTailExtDamping";
inline constexpr const char* reverbRackDevLiteTailExtDelayMs = "reverbRackDevLiteTailExtDelayMs";
inline constexpr const char* reverbRackDevLiteTailExtDiffusion = "reverbRackDevLiteTailExtDiffusion";
// This id starts with "reverbRackDev" but not with "reverbRackDevLite", so isDeveloperParameter
// has to match it by exact comparison instead.
inline constexpr const char* reverbRackDevAudibleLengthDebug = "reverbRackDevAudibleLengthDebug";

// reverb: power
inline constexpr const char* reverbRackOn = "reverbRackOn";

// chorus
inline constexpr const char* chorusRackRate = "chorusRackRate";
// The chorus ids; chorusRackPrePost is a switch whose layout texts are "Post" for true and "Pre"
// for false.
inline constexpr const char* chorusRackDepth = "chorusRackDepth";
inline constexpr const char* chorusRackMix = "chorusRackMix";
inline constexpr const char* chorusRackPrePost = "chorusRackPrePost";
inline constexpr const char* chorusRackOn = "chorusRackOn";

// pedals
inline constexpr const char* compPedalCompression = "compPedalCompression";
inline constexpr const char* compPedalOutput = "compPedalOutput";
inline constexpr const char* dynaCompMode = "dynaCompMode";
inline constexpr const char* overdrivePedalDrive = "overdrivePedalDrive";
inline constexpr const char* overdrivePedalTone = "overdrivePedalTone";
inline constexpr const char* overdrivePedalVolume = "overdrivePedalVolume";
inline constexpr const char* overdrivePedalBite = "overdrivePedalBite";
inline constexpr const char* overdrivePedalVintageMode = "overdrivePedalVintageMode";
inline constexpr const char* tsDriveMode = "tsDriveMode";
inline constexpr const char* galDriveDb = "galDriveDb";
inline constexpr const char* galFreq = "galFreq";
inline constexpr const char* galAmount = "galAmount";
inline constexpr const char* galOn = "galOn";

// cabs
inline constexpr const char* cab1Index = "cab1Index";
// The cab index ids are integer parameters, and their upper bound comes from the factory IR count
// when the layout is built.
inline constexpr const char* cab2Index = "cab2Index";
inline constexpr const char* cab1On = "cab1On";
inline constexpr const char* cab1PhaseFlip = "cab1PhaseFlip";
inline constexpr const char* cab1Vol = "cab1Vol";
inline constexpr const char* cab1Delay = "cab1Delay";
inline constexpr const char* cab2On = "cab2On";
inline constexpr const char* cab2PhaseFlip = "cab2PhaseFlip";
inline constexpr const char* cab2Vol = "cab2Vol";
inline constexpr const char* cab2Delay = "cab2Delay";
inline constexpr const char* cabBlend = "cabBlend";
inline constexpr const char* shortRoomMix = "shortRoomMix";
// cabBypass appears in the layout as "Bypass Cabs" and is separate from the general group's
// tabBypassCab.
inline constexpr const char* cabBypass = "cabBypass";

// eq
inline constexpr const char* unmudOn = "unmudOn";
// The EQ ids; cabEqBypass is shown to the user as "EQ Power", and its on and off texts are
// reversed to match that label.
inline constexpr const char* unmudThresh = "unmudThresh";
inline constexpr const char* cabEqHPF = "cabEqHPF";
inline constexpr const char* cabEqLPF = "cabEqLPF";
inline constexpr const char* eq60 = "eq60";
inline constexpr const char* eq125 = "eq125";
inline constexpr const char* eq250 = "eq250";
inline constexpr const char* eq500 = "eq500";
inline constexpr const char* eq1k = "eq1k";
inline constexpr const char* eq2k = "eq2k";
inline constexpr const char* eq4k = "eq4k";
inline constexpr const char* eq8k = "eq8k";
inline constexpr const char* cabEqBypass = "cabEqBypass";

// advanced
inline constexpr const char* safeMode = "safeMode";
inline constexpr const char* hpfInputNew = "hpfInputNew";
inline constexpr const char* preampLowPassFreq = "preampLowPassFreq";
inline constexpr const char* preampHighPassFreq = "preampHighPassFreq";
inline constexpr const char* monoStereoMode = "monoStereoMode";

// This must equal the number of ids declared above: 7 general, 29 amps, 10 delay, 74 reverb, 5
// chorus, 13 pedals, 13 cabs, 13 EQ and 5 advanced, which adds up to 169. The layout also creates
// exactly one parameter for each of them.
inline constexpr int numParameters = 169;

/** True for the reverb developer parameters: not automatable, not saved with the host state or
    presets, and not counted as a preset change. */
inline bool isDeveloperParameter (const juce::String& id)
{
    // A prefix test alone would miss the debug id; it also catches any future id that begins with
    // the prefix. For example, "reverbRackDevLiteWet" gives true,
    // "reverbRackDevAudibleLengthDebug" gives true through the equality, and "reverbRackDecay"
    // gives false. Parameters made non-automatable elsewhere, such as the cab indices, are not
    // included.
    return id.startsWith ("reverbRackDevLite") || id == reverbRackDevAudibleLengthDebug;
}
} // namespace ParameterIds
