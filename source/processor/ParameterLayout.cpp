/*
 * Builds the processor's AudioProcessorValueTreeState layout as nine parameter groups, each made
 * by its own function and filled with parameters created through small helpers. The helpers fix
 * the parameter class, the id version hint, the automatable flag and the pair of text functions.
 * Each TextPair joins one display function from ParameterTexts with one reader, so a parameter's
 * shown text and its typed-text parsing are chosen together. createParameterLayout adds the groups
 * in a fixed order, and that order is the parameter order the host sees. Only the cab group
 * depends on input, namely the factory IR count, which sets the range of its index parameters.
 */
#include "ParameterLayout.h"

#include "FactoryIRs.h"
#include "ParameterIds.h"
#include "ParameterRanges.h"
#include "ParameterTexts.h"

namespace
{
namespace ids = ParameterIds;
namespace texts = ParameterTexts;

using Group = juce::AudioProcessorParameterGroup;
using Range = juce::NormalisableRange<float>;
using FloatParameter = std::unique_ptr<juce::AudioParameterFloat>;
using BoolParameter = std::unique_ptr<juce::AudioParameterBool>;

/** A float parameter's value-to-text and text-to-value functions. */
struct TextPair
{
    // A plain function pointer rather than a std::function, so each pair can be a constexpr
    // constant. Only captureless functions fit here.
    juce::String (*valueToText) (float, int);
    float (*textToValue) (const juce::String&);
};

// Several pairs show a unit suffix but read typed text with plainNumberFromText. For example,
// decibel shows dB text but parses the typed text as a bare number.
constexpr TextPair decibel { texts::decibelText, texts::plainNumberFromText };
constexpr TextPair tenScalePercent { texts::tenScalePercentText, texts::tenScalePercentFromText };
constexpr TextPair unitPercent { texts::unitPercentText, texts::unitPercentFromText };
// wholeMilliseconds is used for the delay time and the reverb predelay, both of which take their
// ranges from ParameterRanges.
constexpr TextPair wholeMilliseconds { texts::wholeMillisecondsText, texts::plainNumberFromText };
constexpr TextPair frequency { texts::frequencyText, texts::frequencyFromText };
constexpr TextPair plainTwoPlaces { texts::plainTwoPlacesText, texts::plainNumberFromText };
constexpr TextPair plainThreePlaces { texts::plainThreePlacesText, texts::plainNumberFromText };
constexpr TextPair multiplier { texts::multiplierText, texts::multiplierFromText };
// The reverb developer decay and RT60 parameters share this pair, which shows seconds to two
// places.
constexpr TextPair seconds { texts::secondsTwoPlacesText, texts::plainNumberFromText };
constexpr TextPair millisecondsTwoPlaces { texts::millisecondsTwoPlacesText, texts::plainNumberFromText };
constexpr TextPair millisecondsOnePlace { texts::millisecondsOnePlaceText, texts::plainNumberFromText };

// Turns a TextPair into JUCE float attributes. Callers can chain further settings onto the result,
// as makeReverbDevParameter does with withAutomatable.
juce::AudioParameterFloatAttributes withTexts (TextPair pair)
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction (pair.valueToText)
        .withValueFromStringFunction (pair.textToValue);
}

// versionHint defaults to 0. The only call in this file that passes anything else is the gate
// threshold, which passes 1.
FloatParameter makeFloat (const char* id, const char* name, Range range, float defaultValue, TextPair pair, int versionHint = 0)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, versionHint }, name, range, defaultValue, withTexts (pair));
}

// Keeps the class's number text, but reads typed text with the finite reader: the class's own
// reader turns "nan" into a NaN value that no range clamps.
FloatParameter makeNumberFloat (const char* id, const char* name, Range range, float defaultValue, bool automatable = true)
{
    // automatable defaults to true. Only the advanced group's three filter frequencies pass false.
    // No value-to-text function is set, so JUCE's default number text is shown.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 },
                                                        name,
                                                        range,
                                                        defaultValue,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withValueFromStringFunction (texts::plainNumberFromText)
                                                            .withAutomatable (automatable));
}

// With no texts given, the switch shows JUCE's default text for a bool parameter.
BoolParameter makeSwitch (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, defaultValue);
}

// onText is the text shown for true and offText the text for false. For example, channelSwitch
// defaults to true and so starts out showing "7170".
BoolParameter makeSwitch (const char* id, const char* name, bool defaultValue, const char* onText, const char* offText)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 },
                                                       name,
                                                       defaultValue,
                                                       juce::AudioParameterBoolAttributes()
                                                           .withStringFromValueFunction (texts::switchText (onText, offText)));
}

// All sixteen amp knobs go through this helper: a 0 to 10 range built by
// ParameterRanges::makeCentredRange with 5 as its third argument, shown through the ten-scale
// percent text. Every call here passes 5 as the default.
FloatParameter makeAmpKnobParameter (const char* id, const char* name, float defaultValue)
{
    return makeFloat (id, name, ParameterRanges::makeCentredRange (0.0f, 10.0f, 5.0f), defaultValue, tenScalePercent);
}

// Unlike the amp knobs, this is a plain linear 0 to 10 range with a step of 0.01, although it uses
// the same ten-scale percent text.
FloatParameter makePedalKnobParameter (const char* id, const char* name, float defaultValue)
{
    return makeFloat (id, name, { 0.0f, 10.0f, 0.01f }, defaultValue, tenScalePercent);
}

// Shared by both amps' output trims: minus 30 to plus 30 dB in steps of 0.1, with a default of 0
// dB.
FloatParameter makeAmpOutputParameter (const char* id, const char* name)
{
    return makeFloat (id, name, { -30.0f, 30.0f, 0.1f }, 0.0f, decibel);
}

FloatParameter makeCabEqBandParameter (const char* id, const char* name)
{
    return makeFloat (id, name, { -12.0f, 12.0f, 0.1f }, 0.0f, decibel);
}

// Always version hint 0 and never automatable, matching the developer set that
// ParameterIds::isDeveloperParameter recognises.
FloatParameter makeReverbDevParameter (const char* id, const char* name, Range range, float defaultValue, TextPair pair)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name, range, defaultValue, withTexts (pair).withAutomatable (false));
}

// The developer debug switch defaults to off, is not automatable and uses JUCE's default bool
// text.
BoolParameter makeReverbDevSwitchParameter (const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, false, juce::AudioParameterBoolAttributes().withAutomatable (false));
}

std::unique_ptr<Group> makeGroup (const char* id, const char* name)
{
    // The "/" is the separator between group names when a host shows the group path.
    return std::make_unique<Group> (id, name, "/");
}

std::unique_ptr<Group> makeGeneralGroup()
{
    auto group = makeGroup ("general", "General");
    // The input gain uses its own display text and a finer step (0.01) than the output gain (0.1),
    // although both span minus 30 to plus 30.
    group->addChild (makeFloat (ids::inputGain, "Input", { -30.0f, 30.0f, 0.01f }, 0.0f, { texts::inputGainText, texts::plainNumberFromText }));
    group->addChild (makeFloat (ids::outputGain, "Output", { -30.0f, 30.0f, 0.1f }, 0.0f, decibel));
    // The default of 0 sits at the top of the minus 100 to 0 range. This is the only parameter
    // made with version hint 1.
    group->addChild (makeFloat (ids::gateThreshold, "Gate", { -100.0f, 0.0f, 0.1f }, 0.0f, { texts::gateThresholdText, texts::gateThresholdFromText }, 1));
    group->addChild (makeSwitch (ids::tabBypassPedals, "Pedals Bypass", false));
    group->addChild (makeSwitch (ids::tabBypassAmp, "Amps Bypass", false));
    group->addChild (makeSwitch (ids::tabBypassCab, "Cabs Bypass", false));
    group->addChild (makeSwitch (ids::tabBypassSfx, "Racks Bypass", false));
    return group;
}

std::unique_ptr<Group> makeAmpsGroup()
{
    auto group = makeGroup ("amps", "Amps");
    // Defaults to true, the 7170 channel. False selects the 777 controls that follow.
    group->addChild (makeSwitch (ids::channelSwitch, "Amp Selected", true, "7170", "777"));

    group->addChild (makeAmpKnobParameter (ids::gleanVol1, "777 Amp Vol1", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::gleanVol2, "777 Amp Vol2", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::gleanBass, "777 Amp Bass", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::gleanMid, "777 Amp Mid", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::gleanTreble, "777 Amp Treble", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::gleanMaster, "777 Amp Master", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::gleanPresence, "777 Amp Presence", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::gleanDepth, "777 Amp Depth", 5.0f));
    // Each amp's output trim comes between its knobs and its advanced switches, matching the id
    // order.
    group->addChild (makeAmpOutputParameter (ids::ampGleanOutput, "777 Amp Output"));
    group->addChild (makeSwitch (ids::gleanBright, "777 Advanced Bright", false));
    group->addChild (makeSwitch (ids::gleanHPF, "777 Advanced HPF", true));
    group->addChild (makeSwitch (ids::gleanSagOn, "777 Advanced SAG", false));
    group->addChild (makeSwitch (ids::gleanDjent, "777 Advanced Tight", false));

    group->addChild (makeAmpKnobParameter (ids::amp7170Gain, "7170 Amp Gain", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::amp7170Bloom, "7170 Amp Bloom", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::amp7170Bass, "7170 Amp Bass", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::amp7170Mid, "7170 Amp Mid", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::amp7170Treble, "7170 Amp Treble", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::amp7170Master, "7170 Amp Master", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::amp7170Presence, "7170 Amp Presence", 5.0f));
    group->addChild (makeAmpKnobParameter (ids::amp7170Depth, "7170 Amp Depth", 5.0f));
    group->addChild (makeAmpOutputParameter (ids::amp7170Output, "7170 Amp Output"));
    group->addChild (makeSwitch (ids::amp7170Bright, "7170 Advanced Bright", false));
    group->addChild (makeSwitch (ids::amp7170HPF, "7170 Advanced HPF", true));
    group->addChild (makeSwitch (ids::amp7170SagOn, "7170 Advanced SAG", false));
    group->addChild (makeSwitch (ids::amp7170Djent, "7170 Advanced Tight", false));

    // Both power amp switches default to true, which shows "6L6"; false shows "EL84".
    group->addChild (makeSwitch (ids::gleanPowerAmp6L6, "777 Advanced Power Amp", true, "6L6", "EL84"));
    group->addChild (makeSwitch (ids::amp7170PowerAmp6L6, "7170 Advanced Power Amp", true, "6L6", "EL84"));
    return group;
}

std::unique_ptr<Group> makeDelayGroup()
{
    auto group = makeGroup ("delay", "Delay");
    group->addChild (makeSwitch (ids::delayRackSync, "TIME Delay Sync", false));
    // The time range comes from ParameterRanges, with a default of 250 shown as whole
    // milliseconds.
    group->addChild (makeFloat (ids::delayRackTime, "TIME Delay Time", ParameterRanges::delayTimeRange(), 250.0f, wholeMilliseconds));
    // Feedback runs from 0.01 to 1.5, so it can go above unity. It is shown with unit percent text
    // but read with its own feedback parser.
    group->addChild (makeFloat (ids::delayRackFeedback, "TIME Delay Feedback", { 0.01f, 1.5f, 0.001f }, 0.5f, { texts::unitPercentText, texts::feedbackPercentFromText }));
    // Defaults to false, which shows "Chorus"; the stereo mode below defaults to true, which shows
    // "Stereo".
    group->addChild (makeSwitch (ids::delayRackModMode, "TIME Delay Modulation Type", false, "Vibrato", "Chorus"));
    group->addChild (makeFloat (ids::delayRackModDepth, "TIME Delay Modulation Depth", { 0.0f, 1.0f, 0.01f }, 0.5f, unitPercent));
    group->addChild (makeSwitch (ids::delayRackStereoMode, "TIME Delay Mono or Stereo", true, "Stereo", "Mono"));
    group->addChild (makeFloat (ids::delayRackMix, "TIME Delay Mix", { 0.0f, 1.0f, 0.01f }, 0.25f, unitPercent));
    group->addChild (makeFloat (ids::delayRackLevel, "TIME Delay Level", { -12.0f, 12.0f, 0.1f }, 0.0f, decibel));
    group->addChild (makeSwitch (ids::delayRackOn, "TIME Delay Power", false));
    // The default index 5 picks the sixth entry, "1/4". Reordering or inserting entries changes
    // which division a stored index means.
    group->addChild (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { ids::delayRackDivision, 0 },
        "TIME Delay Division",
        juce::StringArray { "1/1", "1/2D", "1/2", "1/2T", "1/4D", "1/4", "1/4T", "1/8D", "1/8", "1/8T", "1/16D", "1/16", "1/16T", "1/32" },
        5));
    return group;
}

void addReverbDevParameters (Group& group)
{
    // Sixty-six developer parameters, added in the same order as their ids are declared. Their
    // defaults here are the values a fresh instance starts with.
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteDamping, "Reverb Dev Lite Damping", { 0.0f, 1.0f, 0.01f }, 0.5f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteWet, "Reverb Dev Lite Wet", { 0.0f, 1.0f, 0.01f }, 1.0f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteDry, "Reverb Dev Lite Dry", { 0.0f, 1.0f, 0.01f }, 0.0f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteWidth, "Reverb Dev Lite Width", { 0.0f, 2.0f, 0.01f }, 1.8f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteAttack, "Reverb Dev Lite Attack", { 0.0f, 1.0f, 0.01f }, 0.5f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyDiffusion, "Reverb Dev Lite Early Diffusion", { 0.0f, 1.0f, 0.01f }, 0.72f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteLateDiffusion, "Reverb Dev Lite Late Diffusion", { 0.0f, 1.0f, 0.01f }, 1.0f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteModRate, "Reverb Dev Lite Mod Rate", { 0.0f, 1.0f, 0.01f }, 0.23f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteModDepth, "Reverb Dev Lite Mod Depth", { 0.0f, 1.0f, 0.01f }, 0.6f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteBassMult, "Reverb Dev Lite Bass Mult", { 0.25f, 4.0f, 0.01f }, 1.6f, multiplier));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteBassXover, "Reverb Dev Lite Bass Xover", { 0.0f, 1.0f, 0.01f }, 0.34f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteInputTone, "Reverb Dev Lite Input Tone", { 0.0f, 1.0f, 0.01f }, 0.62f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteTailTone, "Reverb Dev Lite Tail Tone", { 0.0f, 1.0f, 0.01f }, 0.54f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteVoicing, "Reverb Dev Lite Voicing", { 0.0f, 1.0f, 0.01f }, 1.0f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteLayoutSeed, "Reverb Dev Lite Layout Seed", { 0.0f, 1.0f, 0.01f }, 0.5f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteAperture, "Reverb Dev Lite Aperture", { 0.0f, 1.0f, 0.01f }, 1.0f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteInputDrive, "Reverb Dev Lite Input Drive", { 0.5f, 2.0f, 0.01f }, 1.25f, multiplier));
    // The three decay seconds parameters have overlapping ranges (0.05 to 3, 0.2 to 9.5 and 1 to
    // 10) and defaults of 0.1, 3 and 10.
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteDecayMinSeconds, "Reverb Dev Lite Decay Min Seconds", { 0.05f, 3.0f, 0.01f }, 0.1f, seconds));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteDecayMidSeconds, "Reverb Dev Lite Decay Mid Seconds", { 0.2f, 9.5f, 0.01f }, 3.0f, seconds));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteDecayMaxSeconds, "Reverb Dev Lite Decay Max Seconds", { 1.0f, 10.0f, 0.01f }, 10.0f, seconds));
    // Bandwidth and the feedback floor and ceiling use a 0.001 step and three-place text; most
    // other developer parameters step by 0.01.
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteBandwidth, "Reverb Dev Lite Bandwidth", { 0.25f, 0.995f, 0.001f }, 0.78f, plainThreePlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteInputAp1Ms, "Reverb Dev Lite Input AP1 Ms", { 0.05f, 30.0f, 0.01f }, 3.38f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteInputAp1Gain, "Reverb Dev Lite Input AP1 Gain", { -0.95f, 0.95f, 0.01f }, 0.75f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteInputAp2Ms, "Reverb Dev Lite Input AP2 Ms", { 0.05f, 30.0f, 0.01f }, 5.96f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteInputAp2Gain, "Reverb Dev Lite Input AP2 Gain", { -0.95f, 0.95f, 0.01f }, 0.7f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteInputAp3Ms, "Reverb Dev Lite Input AP3 Ms", { 0.05f, 30.0f, 0.01f }, 8.25f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteInputAp3Gain, "Reverb Dev Lite Input AP3 Gain", { -0.95f, 0.95f, 0.01f }, 0.56f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteLoopMs, "Reverb Dev Lite Loop Ms", { 20.0f, 500.0f, 0.1f }, 57.0f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteTapLMs, "Reverb Dev Lite Tap L Ms", { 1.0f, 350.0f, 0.1f }, 57.0f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteTapRMs, "Reverb Dev Lite Tap R Ms", { 1.0f, 350.0f, 0.1f }, 24.4f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteLoopAp1Ms, "Reverb Dev Lite Loop AP1 Ms", { 0.5f, 160.0f, 0.01f }, 37.57f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteLoopAp1Gain, "Reverb Dev Lite Loop AP1 Gain", { -0.95f, 0.95f, 0.01f }, -0.68f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteLoopAp2Ms, "Reverb Dev Lite Loop AP2 Ms", { 0.5f, 220.0f, 0.01f }, 30.0f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteLoopAp2Gain, "Reverb Dev Lite Loop AP2 Gain", { -0.95f, 0.95f, 0.01f }, 0.62f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteLoopAp3Ms, "Reverb Dev Lite Loop AP3 Ms", { 0.5f, 260.0f, 0.01f }, 73.0f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteLoopAp3Gain, "Reverb Dev Lite Loop AP3 Gain", { -0.95f, 0.95f, 0.01f }, -0.3f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteLfoDepthMs, "Reverb Dev Lite LFO Depth Ms", { 0.0f, 4.0f, 0.01f }, 1.5f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteSideApMs, "Reverb Dev Lite Side AP Ms", { 0.1f, 24.0f, 0.01f }, 2.25f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteSideApGain, "Reverb Dev Lite Side AP Gain", { -0.95f, 0.95f, 0.01f }, 0.45f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyTap1Ms, "Reverb Dev Lite Early Tap1 Ms", { 0.1f, 40.0f, 0.01f }, 1.88f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyTap2Ms, "Reverb Dev Lite Early Tap2 Ms", { 0.1f, 40.0f, 0.01f }, 4.1f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyTap3Ms, "Reverb Dev Lite Early Tap3 Ms", { 0.1f, 40.0f, 0.01f }, 6.96f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyTap4Ms, "Reverb Dev Lite Early Tap4 Ms", { 0.1f, 40.0f, 0.01f }, 8.6f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyMix, "Reverb Dev Lite Early Mix", { 0.0f, 1.0f, 0.01f }, 0.22f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyGainA, "Reverb Dev Lite Early Gain A", { 0.0f, 1.0f, 0.01f }, 0.55f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyGainB, "Reverb Dev Lite Early Gain B", { 0.0f, 1.0f, 0.01f }, 0.35f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyGainC, "Reverb Dev Lite Early Gain C", { 0.0f, 1.0f, 0.01f }, 0.25f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyGainD, "Reverb Dev Lite Early Gain D", { 0.0f, 1.0f, 0.01f }, 0.2f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteEarlyPolarity, "Reverb Dev Lite Early Polarity", { -1.0f, 1.0f, 0.01f }, -0.35f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteSeasonTapMs, "Reverb Dev Lite Season Tap Ms", { 0.5f, 220.0f, 0.01f }, 29.91f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteSeasonMix, "Reverb Dev Lite Season Mix", { 0.0f, 0.9f, 0.01f }, 0.48f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteSeasonTap2Ms, "Reverb Dev Lite Season Tap2 Ms", { 0.5f, 220.0f, 0.01f }, 126.21f, millisecondsTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteSeasonMix2, "Reverb Dev Lite Season Mix2", { 0.0f, 0.9f, 0.01f }, 0.16f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteSeasonPolarity, "Reverb Dev Lite Season Polarity", { -1.0f, 1.0f, 0.01f }, 0.62f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteHadamardFlavor, "Reverb Dev Lite Hadamard Flavor", { 0.0f, 1.0f, 0.01f }, 1.0f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteOutputPolarity, "Reverb Dev Lite Output Polarity", { -1.0f, 1.0f, 0.01f }, 0.1f, plainTwoPlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteSideTone, "Reverb Dev Lite Side Tone", { 0.0f, 1.0f, 0.01f }, 0.15f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteOutputTone, "Reverb Dev Lite Output Tone", { 0.0f, 1.0f, 0.01f }, 0.29f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteFeedbackFloor, "Reverb Dev Lite Feedback Floor", { 0.0f, 0.95f, 0.001f }, 0.0f, plainThreePlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteFeedbackCeiling, "Reverb Dev Lite Feedback Ceiling", { 0.2f, 0.955f, 0.001f }, 0.85f, plainThreePlaces));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteTailExtSend, "Reverb Dev Lite Tail Ext Send", { 0.0f, 1.0f, 0.001f }, 0.45f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteTailExtMix, "Reverb Dev Lite Tail Ext Mix", { 0.0f, 1.0f, 0.001f }, 0.77f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteTailExtRt60, "Reverb Dev Lite Tail Ext RT60", { 0.5f, 10.0f, 0.01f }, 4.5f, seconds));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteTailExtDamping, "Reverb Dev Lite Tail Ext Damping", { 0.0f, 1.0f, 0.001f }, 0.2f, unitPercent));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteTailExtDelayMs, "Reverb Dev Lite Tail Ext Delay Ms", { 60.0f, 480.0f, 0.1f }, 90.0f, millisecondsOnePlace));
    group.addChild (makeReverbDevParameter (ids::reverbRackDevLiteTailExtDiffusion, "Reverb Dev Lite Tail Ext Diffusion", { 0.0f, 1.0f, 0.001f }, 1.0f, unitPercent));
}

std::unique_ptr<Group> makeReverbGroup()
{
    auto group = makeGroup ("reverb", "Reverb");
    group->addChild (makeFloat (ids::reverbRackPredelay, "FLOOD Reverb Predelay", ParameterRanges::reverbPredelayRange(), 22.0f, wholeMilliseconds));
    group->addChild (makeFloat (ids::reverbRackDecay, "FLOOD Reverb Decay", { 0.0f, 1.0f, 0.01f }, 0.5f, { texts::reverbDecayText, texts::reverbDecayFromText }));
    group->addChild (makeFloat (ids::reverbRackShimmer, "FLOOD Reverb Shimmer", { 0.0f, 1.0f, 0.01f }, 0.0f, unitPercent));
    group->addChild (makeFloat (ids::reverbRackHpf, "FLOOD Reverb HPF", ParameterRanges::reverbHpfRange(), 100.0f, frequency));
    group->addChild (makeFloat (ids::reverbRackLpf, "FLOOD Reverb LPF", ParameterRanges::reverbLpfRange(), 6000.0f, frequency));
    group->addChild (makeFloat (ids::reverbRackMix, "FLOOD Reverb Mix", { 0.0f, 1.0f, 0.01f }, 0.25f, unitPercent));
    // The developer set comes after the six user parameters, and the debug switch and power switch
    // follow it, in the same order as ParameterIds.
    addReverbDevParameters (*group);
    group->addChild (makeReverbDevSwitchParameter (ids::reverbRackDevAudibleLengthDebug, "Reverb Dev Audible Length Debug"));
    // Reverb power is last in the group and defaults to off.
    group->addChild (makeSwitch (ids::reverbRackOn, "FLOOD Reverb Power", false));
    return group;
}

std::unique_ptr<Group> makeChorusGroup()
{
    auto group = makeGroup ("chorus", "Chorus");
    // The rate range comes from ParameterRanges and is shown as hertz to two places, with typed
    // text read as a plain number.
    group->addChild (makeFloat (ids::chorusRackRate, "CIRCLE Chorus Rate", ParameterRanges::chorusRateRange(), 0.15f, { texts::hertzTwoPlacesText, texts::plainNumberFromText }));
    group->addChild (makeFloat (ids::chorusRackDepth, "CIRCLE Chorus Depth", { 0.0f, 1.0f, 0.01f }, 0.25f, unitPercent));
    group->addChild (makeFloat (ids::chorusRackMix, "CIRCLE Chorus Mix", { 0.0f, 1.0f, 0.01f }, 0.5f, unitPercent));
    group->addChild (makeSwitch (ids::chorusRackPrePost, "CIRCLE Chorus Pre or Post", true, "Post", "Pre"));
    group->addChild (makeSwitch (ids::chorusRackOn, "CIRCLE Chorus Power", false));
    return group;
}

std::unique_ptr<Group> makePedalsGroup()
{
    auto group = makeGroup ("pedals", "Pedals");
    group->addChild (makePedalKnobParameter (ids::compPedalCompression, "VODO Comp", 5.0f));
    // Pedal level controls use makeNumberFloat, so they show JUCE's number text instead of decibel
    // text, but reject "nan" when it is typed.
    group->addChild (makeNumberFloat (ids::compPedalOutput, "VODO Level", { -16.0f, 16.0f, 0.1f }, 0.0f));
    // Despite its id, this is the comp pedal's power switch and defaults to off, as do the other
    // two pedals' power switches.
    group->addChild (makeSwitch (ids::dynaCompMode, "VODO Power", false));
    group->addChild (makePedalKnobParameter (ids::overdrivePedalDrive, "VEVOV Drive", 5.0f));
    group->addChild (makePedalKnobParameter (ids::overdrivePedalTone, "VEVOV Tone", 5.0f));
    group->addChild (makeNumberFloat (ids::overdrivePedalVolume, "VEVOV Level", { -12.0f, 12.0f, 0.1f }, 0.0f));
    group->addChild (makePedalKnobParameter (ids::overdrivePedalBite, "VEVOV Bite", 5.0f));
    group->addChild (makeSwitch (ids::overdrivePedalVintageMode, "VEVOV Mode", false, "Vintage", "Modern"));
    group->addChild (makeSwitch (ids::tsDriveMode, "VEVOV Power", false));
    // The drive runs from 0 to 36 dB and defaults to 18, the middle of its range.
    group->addChild (makeFloat (ids::galDriveDb, "ZAR Drive", { 0.0f, 36.0f, 0.01f }, 18.0f, decibel));
    group->addChild (makeFloat (ids::galFreq, "ZAR Frequency", ParameterRanges::galFreqRange(), 1000.0f, frequency));
    group->addChild (makeFloat (ids::galAmount, "ZAR Amount", { 0.0f, 1.0f, 0.001f }, 0.5f, unitPercent));
    group->addChild (makeSwitch (ids::galOn, "ZAR Power", false));
    return group;
}

std::unique_ptr<Group> makeCabsGroup (int factoryIRCount)
{
    // A zero or negative count is treated as one cab. For example, factoryIRCount 0 gives numCabs
    // 1.
    const auto numCabs = juce::jmax (1, factoryIRCount);
    // An int range of one value normalises by 0/0 (a NaN default), so it spans two at least.
    const auto maximumIndex = juce::jmax (2, numCabs);
    const auto cabIndexAttributes = juce::AudioParameterIntAttributes().withAutomatable (false);

    auto group = makeGroup ("cabs", "Cabs");
    // The indices are 1-based and not automatable; Cab 1 always defaults to index 1.
    group->addChild (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ids::cab1Index, 0 }, "Cab 1", 1, maximumIndex, 1, cabIndexAttributes));
    // Cab 2 defaults to index 2 when there are at least two IRs, and otherwise to index 1, so with
    // a single IR both cabs start on the same one.
    group->addChild (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ids::cab2Index, 0 }, "Cab 2", 1, maximumIndex, juce::jmin (2, numCabs), cabIndexAttributes));
    group->addChild (makeSwitch (ids::cab1On, "Cab 1 Power", true));
    group->addChild (makeSwitch (ids::cab1PhaseFlip, "Cab 1 Phase", false, "Flip", "Normal"));
    // Level runs from minus 60 to plus 10, and delay from 0 to 2 in steps of 0.001. Both use the
    // plain number helper.
    group->addChild (makeNumberFloat (ids::cab1Vol, "Cab 1 Level", { -60.0f, 10.0f, 0.1f }, 0.0f));
    group->addChild (makeNumberFloat (ids::cab1Delay, "Cab 1 Delay", { 0.0f, 2.0f, 0.001f }, 0.0f));
    group->addChild (makeSwitch (ids::cab2On, "Cab 2 Power", true));
    group->addChild (makeSwitch (ids::cab2PhaseFlip, "Cab 2 Phase", false, "Flip", "Normal"));
    group->addChild (makeNumberFloat (ids::cab2Vol, "Cab 2 Level", { -60.0f, 10.0f, 0.1f }, 0.0f));
    group->addChild (makeNumberFloat (ids::cab2Delay, "Cab 2 Delay", { 0.0f, 2.0f, 0.001f }, 0.0f));
    // The XY blend and room level both default to 0, at the bottom of their 0 to 1 ranges.
    group->addChild (makeNumberFloat (ids::cabBlend, "Cab XY Blender", { 0.0f, 1.0f, 0.01f }, 0.0f));
    group->addChild (makeNumberFloat (ids::shortRoomMix, "Room Level", { 0.0f, 1.0f, 0.01f }, 0.0f));
    group->addChild (makeSwitch (ids::cabBypass, "Bypass Cabs", false));
    return group;
}

std::unique_ptr<Group> makeEqGroup()
{
    auto group = makeGroup ("eq", "EQ");
    group->addChild (makeSwitch (ids::unmudOn, "UNMUD Power", false));
    group->addChild (makeFloat (ids::unmudThresh, "UNMUD Threshold", { -24.0f, 0.0f, 0.1f }, -6.0f, decibel));
    // The skew of 0.3 gives the low end of 20 to 400 more of the knob's travel. This HPF reads
    // typed text as a plain number, while the LPF below uses the frequency reader.
    group->addChild (makeFloat (ids::cabEqHPF, "EQ HPF", { 20.0f, 400.0f, 1.0f, 0.3f }, 80.0f, { texts::frequencyText, texts::plainNumberFromText }));
    // Same skew over 1 kHz to 20 kHz, with a default of 9000.
    group->addChild (makeFloat (ids::cabEqLPF, "EQ LPF", { 1000.0f, 20000.0f, 1.0f, 0.3f }, 9000.0f, frequency));
    group->addChild (makeCabEqBandParameter (ids::eq60, "EQ 60 Hz"));
    group->addChild (makeCabEqBandParameter (ids::eq125, "EQ 125 Hz"));
    group->addChild (makeCabEqBandParameter (ids::eq250, "EQ 250 Hz"));
    group->addChild (makeCabEqBandParameter (ids::eq500, "EQ 500 Hz"));
    group->addChild (makeCabEqBandParameter (ids::eq1k, "EQ 1 kHz"));
    group->addChild (makeCabEqBandParameter (ids::eq2k, "EQ 2 kHz"));
    group->addChild (makeCabEqBandParameter (ids::eq4k, "EQ 4 kHz"));
    group->addChild (makeCabEqBandParameter (ids::eq8k, "EQ 8 kHz"));
    // A bypass switch named "EQ Power": its text follows the power state.
    group->addChild (makeSwitch (ids::cabEqBypass, "EQ Power", true, "Off", "On"));
    return group;
}

std::unique_ptr<Group> makeAdvancedGroup()
{
    auto group = makeGroup ("advanced", "Advanced");
    // The id is safeMode, but hosts see it under the name "Limiter"; it defaults to off.
    group->addChild (makeSwitch (ids::safeMode, "Limiter", false));
    // These three filter frequencies are not automatable, although
    // ParameterIds::isDeveloperParameter does not count them as developer parameters.
    group->addChild (makeNumberFloat (ids::hpfInputNew, "Input Hi-pass", { 10.0f, 1000.0f, 1.0f }, 140.0f, false));
    group->addChild (makeNumberFloat (ids::preampLowPassFreq, "Preamp Low-pass", { 1000.0f, 20000.0f, 1.0f }, 7500.0f, false));
    group->addChild (makeNumberFloat (ids::preampHighPassFreq, "Preamp Hi-pass", { 10.0f, 1000.0f, 1.0f }, 150.0f, false));
    // Index 0, "MO", is the default; "ST" is index 1.
    group->addChild (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids::monoStereoMode, 0 }, "MO/ST", juce::StringArray { "MO", "ST" }, 0));
    return group;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // Reads the IR count from FactoryIRs, so the cab index range tracks the factory IRs that are
    // available.
    return createParameterLayout (getFactoryIRCount());
}

// Taking the count as an argument lets a caller build the layout for any IR count without querying
// FactoryIRs.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (int factoryIRCount)
{
    // The host sees the parameters in the order the groups are added.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // This order matches the group order in ParameterIds; moving a call here moves that group's
    // place in the host's parameter list.
    layout.add (makeGeneralGroup());
    layout.add (makeAmpsGroup());
    layout.add (makeDelayGroup());
    layout.add (makeReverbGroup());
    layout.add (makeChorusGroup());
    layout.add (makePedalsGroup());
    layout.add (makeCabsGroup (factoryIRCount));
    layout.add (makeEqGroup());
    layout.add (makeAdvancedGroup());
    return layout;
}
