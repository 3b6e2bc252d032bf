/*
 * Checks the embedded factory presets two ways: one test decodes every preset's binary state and
 * checks the shape of its XML, while a parameterised test restores named presets into a fresh
 * processor and runs a check on the resulting parameter values. Each PresetCase pairs a preset
 * file name with a Check; expectHighGainAndTight and expectClean hold the rules shared by a family
 * of presets, and other cases use their own lambdas. The gtest name of every case comes from its
 * file name through testName.
 */
#include "ProcessorRunner.h"
#include "StateTestHelpers.h"
#include "files/FactoryPresetInstaller.h"

#include <gtest/gtest.h>

namespace
{
using Check = std::function<void (GaldrenAudioProcessor&)>;

// One preset file and the check to run on a processor after that preset's state has been restored
// into it.
struct PresetCase
{
    const char* fileName;
    Check check;
};

// gtest names may hold only letters, digits and underscores, so everything else is dropped: "HC
// RIFF 2.hux" becomes "HCRIFF2hux". Two file names that differ only in spaces or punctuation would
// therefore get the same test name.
std::string testName (const char* fileName)
{
    return juce::File::createLegalFileName (fileName).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString();
}

// Reads through plainValue, so the checks below compare against the same units the thresholds are
// written in, such as -40 for the gate or 40 for the cab EQ high-pass.
float value (GaldrenAudioProcessor& processor, const char* id)
{
    return plainValue (processor, id);
}

// A preset of this family must be on channel 1 with gain of at least 7.5, Djent on, the gate
// within a band, TS drive mode 1 and overdrive drive no higher than 2.
void expectHighGainAndTight (GaldrenAudioProcessor& p)
{
    EXPECT_EQ (value (p, ParameterIds::channelSwitch), 1.0f);
    EXPECT_GE (value (p, ParameterIds::amp7170Gain), 7.5f);
    EXPECT_EQ (value (p, ParameterIds::amp7170Djent), 1.0f);
    // A gate at knob T opens -100 - T dB down: between -60 and -70 dB.
    EXPECT_GE (value (p, ParameterIds::gateThreshold), -40.0f);
    EXPECT_LE (value (p, ParameterIds::gateThreshold), -30.0f);
    EXPECT_EQ (value (p, ParameterIds::tsDriveMode), 1.0f);
    EXPECT_LE (value (p, ParameterIds::overdrivePedalDrive), 2.0f);
}

// A clean preset stays on channel 0 with the first volume low, TS drive mode and galOn at 0, and
// its gate threshold exactly 0.
void expectClean (GaldrenAudioProcessor& p)
{
    EXPECT_EQ (value (p, ParameterIds::channelSwitch), 0.0f);
    EXPECT_LE (value (p, ParameterIds::gleanVol1), 3.5f);
    EXPECT_EQ (value (p, ParameterIds::tsDriveMode), 0.0f);
    EXPECT_EQ (value (p, ParameterIds::galOn), 0.0f);
    EXPECT_EQ (value (p, ParameterIds::gateThreshold), 0.0f) << "a clean tone keeps its gate off";
}

class FactoryPreset : public ::testing::TestWithParam<PresetCase>
{
};
} // namespace

// The counts 35 and 102 are fixed here, so adding a preset or a saved parameter means changing
// them.
TEST (FactoryPresets, ThirtyFiveEmbeddedEachSettingEverySavedParameter)
{
    const auto presets = FactoryPresetInstaller::listEmbeddedPresets();
    ASSERT_EQ (presets.size(), 35u);

    for (const auto& preset : presets)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (preset.data, preset.size);
        // ASSERT stops the whole test at the first preset whose binary state does not decode,
        // since the checks below need its XML.
        ASSERT_NE (xml, nullptr) << preset.sourceFileName;
        EXPECT_EQ (xml->getTagName(), "GaldrenParameters");

        int saved = 0;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            EXPECT_FALSE (ParameterIds::isDeveloperParameter (param->getStringAttribute ("id")));
            EXPECT_TRUE (std::isfinite (param->getDoubleAttribute ("value")));
            ++saved;
        }

        // Every preset must store each saved parameter once, with none of the developer parameters
        // counted.
        EXPECT_EQ (saved, 102) << preset.sourceFileName;
        EXPECT_EQ (xml->getChildByName ("huxGALDRENPresetDocument"), nullptr);
        EXPECT_FALSE (xml->hasAttribute ("tunerFastModeSession"));
    }
}

TEST_P (FactoryPreset, SoundsLikeItsName)
{
    const auto preset = processorrunner::findFactoryPreset (GetParam().fileName);
    // A missing preset fails here instead of passing null data to setStateInformation.
    ASSERT_NE (preset.data, nullptr);

    GaldrenAudioProcessor processor;
    processor.setStateInformation (preset.data, preset.size);
    GetParam().check (processor);
}

INSTANTIATE_TEST_SUITE_P (
    FactoryPresets,
    FactoryPreset,
    ::testing::Values (
        PresetCase { "Default.hux",
                     [] (GaldrenAudioProcessor& p) {
                         // Default.hux must hold exactly the values a newly constructed processor
                         // starts with, so changing a constructor default means saving this preset
                         // again.
                         GaldrenAudioProcessor fresh;
                         EXPECT_EQ (savedParameterValues (p), savedParameterValues (fresh));
                     } },
        PresetCase { "Big Beautiful Reverb.hux",
                     [] (GaldrenAudioProcessor& p) {
                         expectClean (p);
                         EXPECT_EQ (value (p, ParameterIds::reverbRackOn), 1.0f);
                         EXPECT_GE (value (p, ParameterIds::reverbRackDecay), 0.8f);
                         EXPECT_GE (value (p, ParameterIds::reverbRackMix), 0.4f);
                     } },
        PresetCase { "Washy Reverb.hux",
                     [] (GaldrenAudioProcessor& p) {
                         EXPECT_EQ (value (p, ParameterIds::reverbRackOn), 1.0f);
                         EXPECT_GE (value (p, ParameterIds::reverbRackMix), 0.5f);
                     } },
        PresetCase { "Clean Arpeggio.hux",
                     [] (GaldrenAudioProcessor& p) {
                         expectClean (p);
                         EXPECT_EQ (value (p, ParameterIds::delayRackOn), 1.0f);
                         EXPECT_EQ (value (p, ParameterIds::reverbRackOn), 1.0f);
                     } },
        PresetCase { "DISTANT TIDE CLEAN.hux", expectClean },
        PresetCase { "HIGHER PLACE CLEAN.hux", expectClean },
        PresetCase { "Bass Crunch.hux",
                     [] (GaldrenAudioProcessor& p) {
                         // The low end is kept: no input high-pass, a low EQ cut-off and a bass lift.
                         EXPECT_EQ (value (p, ParameterIds::channelSwitch), 0.0f);
                         EXPECT_EQ (value (p, ParameterIds::gleanHPF), 0.0f);
                         EXPECT_GE (value (p, ParameterIds::gleanBass), 7.0f);
                         EXPECT_EQ (value (p, ParameterIds::cabEqBypass), 0.0f);
                         EXPECT_LE (value (p, ParameterIds::cabEqHPF), 40.0f);
                         EXPECT_GT (value (p, ParameterIds::eq60), 0.0f);
                         EXPECT_GE (value (p, ParameterIds::gleanVol1), 6.0f);
                     } },
        PresetCase { "HEAVY 1.hux", expectHighGainAndTight },
        PresetCase { "HEAVY 2.hux", expectHighGainAndTight },
        PresetCase { "HEAVY 3.hux", expectHighGainAndTight },
        PresetCase { "HEAVY 4.hux", expectHighGainAndTight },
        PresetCase { "HC RIFF.hux", expectHighGainAndTight },
        PresetCase { "HC RIFF 2.hux", expectHighGainAndTight },
        PresetCase { "RIFF CITY.hux", expectHighGainAndTight },
        PresetCase { "RIFF MACHINE.hux", expectHighGainAndTight }),
    [] (const auto& info) { return testName (info.param.fileName); });
