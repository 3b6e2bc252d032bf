/*
 * Pins down the host-facing parameter layout. A golden table fixes each of the 169 parameters'
 * host index, id, display name and default text, and further tests check the nine groups and their
 * order, the parameter kinds and shared attributes, which parameters are automatable, the skews
 * and sample points of the shaped ranges, choice texts, and how the cab index range follows the
 * factory response count. Most suites share one processor through HostedParameters. The cab count
 * cases instead build a separate layout through ParameterTreeHost for each count. Any change to
 * order, ids, names, ranges or default texts shows up here as a failed expectation.
 */
#include "HostedParameters.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "support/ParameterTreeHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One row per host parameter; hostIndex is both its place in the host list and the index the
// parameter reports about itself.
struct GoldenRow
{
    int hostIndex;
    const char* id;
    const char* name;
    // The exact text at the default, including the parameter's own number format and unit.
    const char* defaultText;
};

// Every parameter in host order with its display name and the text a host shows at its default.
const GoldenRow goldenRows[] = {
    // general
    { 0, "inputGain", "Input", "0.0 dB" },
    { 1, "outputGain", "Output", "0.0 dB" },
    { 2, "gateThreshold", "Gate", "OFF" },
    { 3, "tabBypassPedals", "Pedals Bypass", "Off" },
    { 4, "tabBypassAmp", "Amps Bypass", "Off" },
    { 5, "tabBypassCab", "Cabs Bypass", "Off" },
    { 6, "tabBypassSfx", "Racks Bypass", "Off" },
    // amps
    { 7, "channelSwitch", "Amp Selected", "7170" },
    { 8, "gleanVol1", "777 Amp Vol1", "50 %" },
    { 9, "gleanVol2", "777 Amp Vol2", "50 %" },
    { 10, "gleanBass", "777 Amp Bass", "50 %" },
    { 11, "gleanMid", "777 Amp Mid", "50 %" },
    { 12, "gleanTreble", "777 Amp Treble", "50 %" },
    { 13, "gleanMaster", "777 Amp Master", "50 %" },
    { 14, "gleanPresence", "777 Amp Presence", "50 %" },
    { 15, "gleanDepth", "777 Amp Depth", "50 %" },
    { 16, "ampGleanOutput", "777 Amp Output", "0.0 dB" },
    { 17, "gleanBright", "777 Advanced Bright", "Off" },
    { 18, "gleanHPF", "777 Advanced HPF", "On" },
    { 19, "gleanSagOn", "777 Advanced SAG", "Off" },
    { 20, "gleanDjent", "777 Advanced Tight", "Off" },
    { 21, "amp7170Gain", "7170 Amp Gain", "50 %" },
    { 22, "amp7170Bloom", "7170 Amp Bloom", "50 %" },
    { 23, "amp7170Bass", "7170 Amp Bass", "50 %" },
    { 24, "amp7170Mid", "7170 Amp Mid", "50 %" },
    { 25, "amp7170Treble", "7170 Amp Treble", "50 %" },
    { 26, "amp7170Master", "7170 Amp Master", "50 %" },
    { 27, "amp7170Presence", "7170 Amp Presence", "50 %" },
    { 28, "amp7170Depth", "7170 Amp Depth", "50 %" },
    { 29, "amp7170Output", "7170 Amp Output", "0.0 dB" },
    { 30, "amp7170Bright", "7170 Advanced Bright", "Off" },
    { 31, "amp7170HPF", "7170 Advanced HPF", "On" },
    { 32, "amp7170SagOn", "7170 Advanced SAG", "Off" },
    { 33, "amp7170Djent", "7170 Advanced Tight", "Off" },
    { 34, "gleanPowerAmp6L6", "777 Advanced Power Amp", "6L6" },
    { 35, "amp7170PowerAmp6L6", "7170 Advanced Power Amp", "6L6" },
    // delay
    { 36, "delayRackSync", "TIME Delay Sync", "Off" },
    { 37, "delayRackTime", "TIME Delay Time", "250 ms" },
    { 38, "delayRackFeedback", "TIME Delay Feedback", "50 %" },
    { 39, "delayRackModMode", "TIME Delay Modulation Type", "Chorus" },
    { 40, "delayRackModDepth", "TIME Delay Modulation Depth", "50 %" },
    { 41, "delayRackStereoMode", "TIME Delay Mono or Stereo", "Stereo" },
    { 42, "delayRackMix", "TIME Delay Mix", "25 %" },
    { 43, "delayRackLevel", "TIME Delay Level", "0.0 dB" },
    { 44, "delayRackOn", "TIME Delay Power", "Off" },
    { 45, "delayRackDivision", "TIME Delay Division", "1/4" },
    // reverb
    { 46, "reverbRackPredelay", "FLOOD Reverb Predelay", "22 ms" },
    { 47, "reverbRackDecay", "FLOOD Reverb Decay", "3.00 s" },
    { 48, "reverbRackShimmer", "FLOOD Reverb Shimmer", "0 %" },
    { 49, "reverbRackHpf", "FLOOD Reverb HPF", "100 Hz" },
    { 50, "reverbRackLpf", "FLOOD Reverb LPF", "6.00 kHz" },
    { 51, "reverbRackMix", "FLOOD Reverb Mix", "25 %" },
    { 52, "reverbRackDevLiteDamping", "Reverb Dev Lite Damping", "50 %" },
    { 53, "reverbRackDevLiteWet", "Reverb Dev Lite Wet", "100 %" },
    { 54, "reverbRackDevLiteDry", "Reverb Dev Lite Dry", "0 %" },
    { 55, "reverbRackDevLiteWidth", "Reverb Dev Lite Width", "1.80" },
    { 56, "reverbRackDevLiteAttack", "Reverb Dev Lite Attack", "50 %" },
    { 57, "reverbRackDevLiteEarlyDiffusion", "Reverb Dev Lite Early Diffusion", "72 %" },
    { 58, "reverbRackDevLiteLateDiffusion", "Reverb Dev Lite Late Diffusion", "100 %" },
    { 59, "reverbRackDevLiteModRate", "Reverb Dev Lite Mod Rate", "23 %" },
    { 60, "reverbRackDevLiteModDepth", "Reverb Dev Lite Mod Depth", "60 %" },
    { 61, "reverbRackDevLiteBassMult", "Reverb Dev Lite Bass Mult", "1.60x" },
    { 62, "reverbRackDevLiteBassXover", "Reverb Dev Lite Bass Xover", "34 %" },
    { 63, "reverbRackDevLiteInputTone", "Reverb Dev Lite Input Tone", "62 %" },
    { 64, "reverbRackDevLiteTailTone", "Reverb Dev Lite Tail Tone", "54 %" },
    { 65, "reverbRackDevLiteVoicing", "Reverb Dev Lite Voicing", "100 %" },
    { 66, "reverbRackDevLiteLayoutSeed", "Reverb Dev Lite Layout Seed", "50 %" },
    { 67, "reverbRackDevLiteAperture", "Reverb Dev Lite Aperture", "100 %" },
    { 68, "reverbRackDevLiteInputDrive", "Reverb Dev Lite Input Drive", "1.25x" },
    { 69, "reverbRackDevLiteDecayMinSeconds", "Reverb Dev Lite Decay Min Seconds", "0.10 s" },
    { 70, "reverbRackDevLiteDecayMidSeconds", "Reverb Dev Lite Decay Mid Seconds", "3.00 s" },
    { 71, "reverbRackDevLiteDecayMaxSeconds", "Reverb Dev Lite Decay Max Seconds", "10.00 s" },
    { 72, "reverbRackDevLiteBandwidth", "Reverb Dev Lite Bandwidth", "0.780" },
    { 73, "reverbRackDevLiteInputAp1Ms", "Reverb Dev Lite Input AP1 Ms", "3.38 ms" },
    { 74, "reverbRackDevLiteInputAp1Gain", "Reverb Dev Lite Input AP1 Gain", "0.75" },
    { 75, "reverbRackDevLiteInputAp2Ms", "Reverb Dev Lite Input AP2 Ms", "5.96 ms" },
    { 76, "reverbRackDevLiteInputAp2Gain", "Reverb Dev Lite Input AP2 Gain", "0.70" },
    { 77, "reverbRackDevLiteInputAp3Ms", "Reverb Dev Lite Input AP3 Ms", "8.25 ms" },
    { 78, "reverbRackDevLiteInputAp3Gain", "Reverb Dev Lite Input AP3 Gain", "0.56" },
    { 79, "reverbRackDevLiteLoopMs", "Reverb Dev Lite Loop Ms", "57.00 ms" },
    { 80, "reverbRackDevLiteTapLMs", "Reverb Dev Lite Tap L Ms", "57.00 ms" },
    { 81, "reverbRackDevLiteTapRMs", "Reverb Dev Lite Tap R Ms", "24.40 ms" },
    { 82, "reverbRackDevLiteLoopAp1Ms", "Reverb Dev Lite Loop AP1 Ms", "37.57 ms" },
    { 83, "reverbRackDevLiteLoopAp1Gain", "Reverb Dev Lite Loop AP1 Gain", "-0.68" },
    { 84, "reverbRackDevLiteLoopAp2Ms", "Reverb Dev Lite Loop AP2 Ms", "30.00 ms" },
    { 85, "reverbRackDevLiteLoopAp2Gain", "Reverb Dev Lite Loop AP2 Gain", "0.62" },
    { 86, "reverbRackDevLiteLoopAp3Ms", "Reverb Dev Lite Loop AP3 Ms", "73.00 ms" },
    { 87, "reverbRackDevLiteLoopAp3Gain", "Reverb Dev Lite Loop AP3 Gain", "-0.30" },
    { 88, "reverbRackDevLiteLfoDepthMs", "Reverb Dev Lite LFO Depth Ms", "1.50 ms" },
    { 89, "reverbRackDevLiteSideApMs", "Reverb Dev Lite Side AP Ms", "2.25 ms" },
    { 90, "reverbRackDevLiteSideApGain", "Reverb Dev Lite Side AP Gain", "0.45" },
    { 91, "reverbRackDevLiteEarlyTap1Ms", "Reverb Dev Lite Early Tap1 Ms", "1.88 ms" },
    { 92, "reverbRackDevLiteEarlyTap2Ms", "Reverb Dev Lite Early Tap2 Ms", "4.10 ms" },
    { 93, "reverbRackDevLiteEarlyTap3Ms", "Reverb Dev Lite Early Tap3 Ms", "6.96 ms" },
    { 94, "reverbRackDevLiteEarlyTap4Ms", "Reverb Dev Lite Early Tap4 Ms", "8.60 ms" },
    { 95, "reverbRackDevLiteEarlyMix", "Reverb Dev Lite Early Mix", "22 %" },
    { 96, "reverbRackDevLiteEarlyGainA", "Reverb Dev Lite Early Gain A", "55 %" },
    { 97, "reverbRackDevLiteEarlyGainB", "Reverb Dev Lite Early Gain B", "35 %" },
    { 98, "reverbRackDevLiteEarlyGainC", "Reverb Dev Lite Early Gain C", "25 %" },
    { 99, "reverbRackDevLiteEarlyGainD", "Reverb Dev Lite Early Gain D", "20 %" },
    { 100, "reverbRackDevLiteEarlyPolarity", "Reverb Dev Lite Early Polarity", "-0.35" },
    { 101, "reverbRackDevLiteSeasonTapMs", "Reverb Dev Lite Season Tap Ms", "29.91 ms" },
    { 102, "reverbRackDevLiteSeasonMix", "Reverb Dev Lite Season Mix", "48 %" },
    { 103, "reverbRackDevLiteSeasonTap2Ms", "Reverb Dev Lite Season Tap2 Ms", "126.21 ms" },
    { 104, "reverbRackDevLiteSeasonMix2", "Reverb Dev Lite Season Mix2", "16 %" },
    { 105, "reverbRackDevLiteSeasonPolarity", "Reverb Dev Lite Season Polarity", "0.62" },
    { 106, "reverbRackDevLiteHadamardFlavor", "Reverb Dev Lite Hadamard Flavor", "100 %" },
    { 107, "reverbRackDevLiteOutputPolarity", "Reverb Dev Lite Output Polarity", "0.10" },
    { 108, "reverbRackDevLiteSideTone", "Reverb Dev Lite Side Tone", "15 %" },
    { 109, "reverbRackDevLiteOutputTone", "Reverb Dev Lite Output Tone", "29 %" },
    { 110, "reverbRackDevLiteFeedbackFloor", "Reverb Dev Lite Feedback Floor", "0.000" },
    { 111, "reverbRackDevLiteFeedbackCeiling", "Reverb Dev Lite Feedback Ceiling", "0.850" },
    { 112, "reverbRackDevLiteTailExtSend", "Reverb Dev Lite Tail Ext Send", "45 %" },
    { 113, "reverbRackDevLiteTailExtMix", "Reverb Dev Lite Tail Ext Mix", "77 %" },
    { 114, "reverbRackDevLiteTailExtRt60", "Reverb Dev Lite Tail Ext RT60", "4.50 s" },
    { 115, "reverbRackDevLiteTailExtDamping", "Reverb Dev Lite Tail Ext Damping", "20 %" },
    { 116, "reverbRackDevLiteTailExtDelayMs", "Reverb Dev Lite Tail Ext Delay Ms", "90.0 ms" },
    { 117, "reverbRackDevLiteTailExtDiffusion", "Reverb Dev Lite Tail Ext Diffusion", "100 %" },
    { 118, "reverbRackDevAudibleLengthDebug", "Reverb Dev Audible Length Debug", "Off" },
    { 119, "reverbRackOn", "FLOOD Reverb Power", "Off" },
    // chorus
    { 120, "chorusRackRate", "CIRCLE Chorus Rate", "0.15 Hz" },
    { 121, "chorusRackDepth", "CIRCLE Chorus Depth", "25 %" },
    { 122, "chorusRackMix", "CIRCLE Chorus Mix", "50 %" },
    { 123, "chorusRackPrePost", "CIRCLE Chorus Pre or Post", "Post" },
    { 124, "chorusRackOn", "CIRCLE Chorus Power", "Off" },
    // pedals
    { 125, "compPedalCompression", "VODO Comp", "50 %" },
    { 126, "compPedalOutput", "VODO Level", "0.0" },
    { 127, "dynaCompMode", "VODO Power", "Off" },
    { 128, "overdrivePedalDrive", "VEVOV Drive", "50 %" },
    { 129, "overdrivePedalTone", "VEVOV Tone", "50 %" },
    { 130, "overdrivePedalVolume", "VEVOV Level", "0.0" },
    { 131, "overdrivePedalBite", "VEVOV Bite", "50 %" },
    { 132, "overdrivePedalVintageMode", "VEVOV Mode", "Modern" },
    { 133, "tsDriveMode", "VEVOV Power", "Off" },
    { 134, "galDriveDb", "ZAR Drive", "18.0 dB" },
    { 135, "galFreq", "ZAR Frequency", "1.00 kHz" },
    { 136, "galAmount", "ZAR Amount", "50 %" },
    { 137, "galOn", "ZAR Power", "Off" },
    // cabs
    { 138, "cab1Index", "Cab 1", "1" },
    { 139, "cab2Index", "Cab 2", "2" },
    { 140, "cab1On", "Cab 1 Power", "On" },
    { 141, "cab1PhaseFlip", "Cab 1 Phase", "Normal" },
    { 142, "cab1Vol", "Cab 1 Level", "0.0" },
    { 143, "cab1Delay", "Cab 1 Delay", "0.000" },
    { 144, "cab2On", "Cab 2 Power", "On" },
    { 145, "cab2PhaseFlip", "Cab 2 Phase", "Normal" },
    { 146, "cab2Vol", "Cab 2 Level", "0.0" },
    { 147, "cab2Delay", "Cab 2 Delay", "0.000" },
    { 148, "cabBlend", "Cab XY Blender", "0.00" },
    { 149, "shortRoomMix", "Room Level", "0.00" },
    { 150, "cabBypass", "Bypass Cabs", "Off" },
    // eq
    { 151, "unmudOn", "UNMUD Power", "Off" },
    { 152, "unmudThresh", "UNMUD Threshold", "-6.0 dB" },
    { 153, "cabEqHPF", "EQ HPF", "80 Hz" },
    { 154, "cabEqLPF", "EQ LPF", "9.00 kHz" },
    { 155, "eq60", "EQ 60 Hz", "0.0 dB" },
    { 156, "eq125", "EQ 125 Hz", "0.0 dB" },
    { 157, "eq250", "EQ 250 Hz", "0.0 dB" },
    { 158, "eq500", "EQ 500 Hz", "0.0 dB" },
    { 159, "eq1k", "EQ 1 kHz", "0.0 dB" },
    { 160, "eq2k", "EQ 2 kHz", "0.0 dB" },
    { 161, "eq4k", "EQ 4 kHz", "0.0 dB" },
    { 162, "eq8k", "EQ 8 kHz", "0.0 dB" },
    { 163, "cabEqBypass", "EQ Power", "Off" },
    // advanced
    { 164, "safeMode", "Limiter", "Off" },
    { 165, "hpfInputNew", "Input Hi-pass", "140" },
    { 166, "preampLowPassFreq", "Preamp Low-pass", "7500" },
    { 167, "preampHighPassFreq", "Preamp Hi-pass", "150" },
    { 168, "monoStereoMode", "MO/ST", "MO" },
};

// Shares the suite's processor and takes one golden row per test.
class GoldenParameter : public HostedParameters, public testing::WithParamInterface<GoldenRow>
{
};

TEST_P (GoldenParameter, HasItsHostIndexNameAndDefaultText)
{
    const auto& row = GetParam();
    // The total is checked first, so a missing parameter fails here rather than as a null
    // dereference in parameterAt.
    ASSERT_EQ (parameters().size(), ParameterIds::numParameters);
    auto& p = parameterAt (row.hostIndex);

    EXPECT_EQ (p.getParameterID(), row.id);
    EXPECT_EQ (p.getParameterIndex(), row.hostIndex);
    EXPECT_EQ (p.getName (1024), row.name);
    // getCurrentValueAsText must give the default text as well, so the shared processor has to
    // still hold every default when these tests run.
    EXPECT_EQ (p.getText (p.getDefaultValue(), 1024), row.defaultText);
    EXPECT_EQ (p.getCurrentValueAsText(), row.defaultText);
}

TEST_P (GoldenParameter, DefaultTextReadsBackToTheDefault)
{
    auto& p = parameterAt (GetParam().hostIndex);

    // Switch texts other than "On"/"Off" are not read back; the class reader handles typing.
    if (dynamic_cast<juce::AudioParameterBool*> (&p) != nullptr)
        return;

    const auto defaultPlain = p.convertFrom0to1 (p.getDefaultValue());
    const auto readBack = p.convertFrom0to1 (p.getValueForText (p.getText (p.getDefaultValue(), 1024)));
    // The tolerance is relative for large values and absolute for small ones: 1e-4 of the plain
    // value but never less than 1e-4. For the 9 kHz cabEqLPF default that allows 0.9 Hz.
    EXPECT_NEAR (readBack, defaultPlain, 1.0e-4f * juce::jmax (1.0f, std::abs (defaultPlain)));
}

// Each instance is named by its parameter id, so a failure names the parameter directly.
INSTANTIATE_TEST_SUITE_P (AllParameters,
                          GoldenParameter,
                          testing::ValuesIn (goldenRows),
                          [] (const testing::TestParamInfo<GoldenRow>& info) { return std::string (info.param.id); });

using ParameterLayout = HostedParameters;

TEST_F (ParameterLayout, NineGroupsInHostOrder)
{
    struct ExpectedGroup
    {
        const char* id;
        const char* name;
        int size;
        const char* first;
        const char* last;
    };

    // Each group's size and its first and last ids. The sizes 7+29+10+74+5+13+13+13+5 add up to
    // 169.
    const ExpectedGroup expected[] = {
        { "general", "General", 7, ParameterIds::inputGain, ParameterIds::tabBypassSfx },
        { "amps", "Amps", 29, ParameterIds::channelSwitch, ParameterIds::amp7170PowerAmp6L6 },
        { "delay", "Delay", 10, ParameterIds::delayRackSync, ParameterIds::delayRackDivision },
        { "reverb", "Reverb", 74, ParameterIds::reverbRackPredelay, ParameterIds::reverbRackOn },
        { "chorus", "Chorus", 5, ParameterIds::chorusRackRate, ParameterIds::chorusRackOn },
        { "pedals", "Pedals", 13, ParameterIds::compPedalCompression, ParameterIds::galOn },
        { "cabs", "Cabs", 13, ParameterIds::cab1Index, ParameterIds::cabBypass },
        { "eq", "EQ", 13, ParameterIds::unmudOn, ParameterIds::cabEqBypass },
        { "advanced", "Advanced", 5, ParameterIds::safeMode, ParameterIds::monoStereoMode },
    };

    // With false, only direct children are listed, so a group nested deeper would make the count
    // differ.
    const auto groups = processor->getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 9);
    // No parameter sits at the top level of the tree; each one belongs to a group.
    EXPECT_EQ (processor->getParameterTree().getParameters (false).size(), 0);

    // A running host index: each group's first parameter must sit where the groups before it end.
    // For example, amps starts at 7 and delay at 7 + 29 = 36.
    int hostIndex = 0;
    for (int g = 0; g < groups.size(); ++g)
    {
        const auto& group = *groups[g];
        const auto& want = expected[g];
        SCOPED_TRACE (want.id);
        EXPECT_EQ (group.getID(), want.id);
        EXPECT_EQ (group.getName(), want.name);
        EXPECT_EQ (group.getSeparator(), "/");
        EXPECT_TRUE (group.getSubgroups (false).isEmpty());

        const auto members = group.getParameters (false);
        ASSERT_EQ (members.size(), want.size);
        EXPECT_EQ (parameter (want.first).getParameterIndex(), hostIndex);
        // Compares pointers, so the group must hold the very objects that the value tree state
        // lookup returns.
        EXPECT_EQ (members.getFirst(), &parameter (want.first));
        EXPECT_EQ (members.getLast(), &parameter (want.last));
        hostIndex += want.size;
    }

    EXPECT_EQ (hostIndex, 169);
    // The developer reverb block starts at 52, and its debug switch sits at 118, inside the reverb
    // group and just before reverbRackOn at 119.
    EXPECT_EQ (parameter (ParameterIds::reverbRackDevLiteDamping).getParameterIndex(), 52);
    EXPECT_EQ (parameter (ParameterIds::reverbRackDevAudibleLengthDebug).getParameterIndex(), 118);
}

TEST_F (ParameterLayout, KindsAndCommonAttributes)
{
    int floats = 0, bools = 0, choices = 0, ints = 0;

    for (auto* p : parameters())
    {
        // Every host parameter is expected to be ranged, and the four kind counts below must add
        // up to 169.
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (p);
        SCOPED_TRACE (ranged.getParameterID());
        floats += dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr;
        bools += dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
        choices += dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr;
        ints += dynamic_cast<juce::AudioParameterInt*> (p) != nullptr;

        // No parameter carries a unit label; units such as dB and ms appear only in the value
        // texts of the golden table.
        EXPECT_TRUE (ranged.getLabel().isEmpty());
        EXPECT_EQ (ranged.getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FALSE (ranged.isMetaParameter());
        EXPECT_FALSE (ranged.isOrientationInverted());
        // Only gateThreshold has version hint 1; every other parameter has 0.
        EXPECT_EQ (ranged.getVersionHint(), ranged.getParameterID() == ParameterIds::gateThreshold ? 1 : 0);
    }

    EXPECT_EQ (floats, 130);
    EXPECT_EQ (bools, 35);
    EXPECT_EQ (choices, 2);
    EXPECT_EQ (ints, 2);
}

TEST_F (ParameterLayout, DeveloperAndFixedSettingsAreNotAutomatable)
{
    // The cab choices and the three input and preamp filter corners are fixed settings that hosts
    // must not automate.
    const juce::StringArray fixedSettings { ParameterIds::cab1Index,
                                            ParameterIds::cab2Index,
                                            ParameterIds::hpfInputNew,
                                            ParameterIds::preampLowPassFreq,
                                            ParameterIds::preampHighPassFreq };
    int automatable = 0, developer = 0;

    for (auto* p : parameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID();
        const auto isDeveloper = ParameterIds::isDeveloperParameter (id);
        developer += isDeveloper;
        automatable += p->isAutomatable();
        // A parameter is automatable exactly when it is neither a developer parameter nor a fixed
        // setting: 169 - 67 - 5 = 97.
        EXPECT_EQ (p->isAutomatable(), ! isDeveloper && ! fixedSettings.contains (id)) << id;
    }

    EXPECT_EQ (automatable, 97);
    // 67 developer parameters: the Dev Lite block from index 52 to 117 (66 parameters) plus the
    // debug switch at 118.
    EXPECT_EQ (developer, 67);
    EXPECT_FALSE (ParameterIds::isDeveloperParameter (ParameterIds::reverbRackDecay));
    // The bare prefix by itself does not count as a developer id.
    EXPECT_FALSE (ParameterIds::isDeveloperParameter ("reverbRackDev"));
}

TEST_F (ParameterLayout, SkewsOfTheShapedRanges)
{
    // JUCE maps x to start + (end - start) * x^(1/skew). For delayRackTime, 500 ms at mid travel
    // over 20..2000 ms gives (480/1980) = 0.5^(1/skew), so skew = ln 0.5 / ln 0.2424 ≈ 0.489.
    EXPECT_NEAR (parameter (ParameterIds::delayRackTime).getNormalisableRange().skew, 0.4891425f, 1.0e-6f);
    EXPECT_NEAR (parameter (ParameterIds::reverbRackHpf).getNormalisableRange().skew, 0.1858951f, 1.0e-6f);
    EXPECT_NEAR (parameter (ParameterIds::reverbRackLpf).getNormalisableRange().skew, 0.3642758f, 1.0e-6f);
    EXPECT_NEAR (parameter (ParameterIds::galFreq).getNormalisableRange().skew, 0.4242341f, 1.0e-6f);
    // Predelay and the 777 volume keep linear ranges.
    EXPECT_EQ (parameter (ParameterIds::reverbRackPredelay).getNormalisableRange().skew, 1.0f);
    EXPECT_EQ (parameter (ParameterIds::gleanVol1).getNormalisableRange().skew, 1.0f);
    // The two EQ filters use a round 0.3 skew rather than one solved for a midpoint.
    EXPECT_EQ (parameter (ParameterIds::cabEqHPF).getNormalisableRange().skew, 0.3f);
    EXPECT_EQ (parameter (ParameterIds::cabEqLPF).getNormalisableRange().skew, 0.3f);

    for (auto* p : parameters())
        EXPECT_FALSE (dynamic_cast<juce::RangedAudioParameter*> (p)->getNormalisableRange().symmetricSkew);
}

// A normalised control position and the plain value it must map to.
struct MappingCase
{
    const char* id;
    float normalised;
    float plain;
};

class ParameterMapping : public HostedParameters, public testing::WithParamInterface<MappingCase>
{
};

TEST_P (ParameterMapping, NormalisedToPlainAndBack)
{
    const auto& c = GetParam();
    auto& p = parameter (c.id);
    // EXPECT_FLOAT_EQ allows about four ulps, so each plain value must come out almost exactly,
    // and the round trip back to plain must reproduce it.
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (c.normalised), c.plain);
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.convertTo0to1 (c.plain)), c.plain);
}

// The chorus rate is piecewise linear: 0.1 to 0.5 Hz over the first half of the travel and 0.5 to
// 5 Hz over the second, so 0.0625 gives 0.15 Hz and 0.75 gives 2.75 Hz.
const MappingCase mappingCases[] = {
    { ParameterIds::delayRackTime, 0.0f, 20.0f },
    { ParameterIds::delayRackTime, 0.25f, 136.0f },
    { ParameterIds::delayRackTime, 0.5f, 500.0f },
    { ParameterIds::delayRackTime, 0.75f, 1120.0f },
    { ParameterIds::delayRackTime, 1.0f, 2000.0f },
    { ParameterIds::galFreq, 0.25f, 219.0f },
    { ParameterIds::galFreq, 0.5f, 1000.0f },
    { ParameterIds::galFreq, 0.75f, 2553.0f },
    { ParameterIds::reverbRackHpf, 0.25f, 32.0f },
    { ParameterIds::reverbRackHpf, 0.5f, 500.0f },
    { ParameterIds::reverbRackHpf, 0.75f, 4271.0f },
    { ParameterIds::reverbRackLpf, 0.25f, 464.0f },
    { ParameterIds::reverbRackLpf, 0.5f, 3000.0f },
    { ParameterIds::reverbRackLpf, 0.75f, 9090.0f },
    { ParameterIds::reverbRackPredelay, 0.25f, 50.0f },
    { ParameterIds::reverbRackPredelay, 0.5f, 100.0f },
    { ParameterIds::cabEqHPF, 0.25f, 24.0f },
    { ParameterIds::cabEqHPF, 0.5f, 58.0f },
    { ParameterIds::cabEqHPF, 0.75f, 166.0f },
    { ParameterIds::cabEqLPF, 0.5f, 2885.0f },
    { ParameterIds::gleanVol1, 0.5f, 5.0f },
    { ParameterIds::amp7170Depth, 0.25f, 2.5f },
    { ParameterIds::chorusRackRate, 0.0f, 0.1f },
    { ParameterIds::chorusRackRate, 0.0625f, 0.15f },
    { ParameterIds::chorusRackRate, 0.25f, 0.3f },
    { ParameterIds::chorusRackRate, 0.5f, 0.5f },
    { ParameterIds::chorusRackRate, 0.75f, 2.75f },
    { ParameterIds::chorusRackRate, 1.0f, 5.0f },
    { ParameterIds::delayRackFeedback, 0.0f, 0.01f },
    { ParameterIds::delayRackFeedback, 1.0f, 1.5f },
};

INSTANTIATE_TEST_SUITE_P (ShapedRanges,
                          ParameterMapping,
                          testing::ValuesIn (mappingCases),
                          [] (const testing::TestParamInfo<MappingCase>& info) {
                              // The index suffix keeps names unique where one id has several
                              // cases.
                              return std::string (info.param.id) + "_" + std::to_string (info.index);
                          });

TEST_F (ParameterLayout, CabEqHpfArithmeticMiddleSitsHighOnTheControl)
{
    // With skew 0.3, the value halfway between the range ends sits at 0.5^0.3 ≈ 0.812 of the
    // travel, while mid travel gives only 58 Hz.
    EXPECT_NEAR (parameter (ParameterIds::cabEqHPF).convertTo0to1 (210.0f), 0.812f, 1.0e-3f);
}

TEST_F (ParameterLayout, ChoiceTexts)
{
    auto& division = parameter (ParameterIds::delayRackDivision);
    // The division choices run from index 0 ("1/1") to 13 ("1/32"), and the text "1/8T" reads back
    // as index 9.
    EXPECT_EQ (division.getText (division.convertTo0to1 (13.0f), 1024), "1/32");
    EXPECT_EQ (division.getText (division.convertTo0to1 (0.0f), 1024), "1/1");
    EXPECT_EQ (division.convertFrom0to1 (division.getValueForText ("1/8T")), 9.0f);

    auto& mode = parameter (ParameterIds::monoStereoMode);
    // A normalised value of 1 selects the last choice, ST.
    EXPECT_EQ (mode.getText (1.0f, 1024), "ST");
}


// With fewer than two factory responses the range still spans 1 to 2: JUCE cannot normalise a
// one-value int range.
struct CabCountCase
{
    // How many factory responses the layout is built for.
    int factoryIRCount;
    // The expected range end: the count itself, but never below 2.
    int maximum;
    // Cab 2 defaults to response 2 only when there are at least two responses; with fewer it
    // shares cab 1's default of 1.
    int cab2Default;
};

class CabIndexRange : public testing::TestWithParam<CabCountCase>
{
};

TEST_P (CabIndexRange, FollowsTheFactoryResponseCount)
{
    const auto& c = GetParam();
    // Builds the layout on its own for the given count, so the shared processor's factory set
    // plays no part.
    ParameterTreeHost host (createParameterLayout (c.factoryIRCount));

    for (const auto* id : { ParameterIds::cab1Index, ParameterIds::cab2Index })
    {
        const auto& range = host.tree.getParameter (id)->getNormalisableRange();
        EXPECT_EQ (range.start, 1.0f) << id;
        EXPECT_EQ (range.end, (float) c.maximum) << id;
    }

    auto& cab1 = *host.tree.getParameter (ParameterIds::cab1Index);
    auto& cab2 = *host.tree.getParameter (ParameterIds::cab2Index);
    // The defaults must be finite normalised values before they are mapped back to plain ones.
    EXPECT_TRUE (std::isfinite (cab1.getDefaultValue()));
    EXPECT_TRUE (std::isfinite (cab2.getDefaultValue()));
    EXPECT_EQ (cab1.convertFrom0to1 (cab1.getDefaultValue()), 1.0f);
    EXPECT_EQ (cab2.convertFrom0to1 (cab2.getDefaultValue()), (float) c.cab2Default);
    // The response count changes only the ranges, never how many parameters exist.
    EXPECT_EQ (host.getParameters().size(), ParameterIds::numParameters);
}

// Counts 0 and 1 fall back to the 1..2 span, while 2 and 25 use the count as the range end.
INSTANTIATE_TEST_SUITE_P (FactoryResponses,
                          CabIndexRange,
                          testing::Values (CabCountCase { 0, 2, 1 },
                                           CabCountCase { 1, 2, 1 },
                                           CabCountCase { 2, 2, 2 },
                                           CabCountCase { 25, 25, 2 }),
                          [] (const testing::TestParamInfo<CabCountCase>& info) {
                              return "Count" + std::to_string (info.param.factoryIRCount);
                          });
} // namespace
