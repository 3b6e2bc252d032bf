/*
 * Tests how hosted parameters turn typed text into values and values into shown text, through the
 * HostedParameters fixture's plainFromText and textOfPlain. Case tables drive two parameterised
 * suites, with each case named by parameter id plus row index because ids repeat. Plain fixture
 * tests check that custom texts ignore the host's length limit and that delay time shows
 * milliseconds while synced. They also check that any parameter given bad text keeps a finite
 * value in range, and that infinities land on the ends of every float range.
 */
#include "HostedParameters.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace ids = ParameterIds;

struct TypedTextCase
{
    const char* id;
    const char* text;
    float plain;
};

// Percent parameters read bare numbers as percent, so "50" and "50 %" both give 0.5 and "0.5"
// gives 0.005. Values past a range end are clamped, as with "5000" for delay time and "150 %" for
// feedback.
const TypedTextCase typedTextCases[] = {
    { ids::galAmount, "50 %", 0.5f },
    { ids::galAmount, "50", 0.5f },
    { ids::galAmount, "0.5", 0.005f },
    { ids::galFreq, "1.5 kHz", 1500.0f },
    { ids::cabEqLPF, "9.00 kHz", 9000.0f },
    { ids::cabEqHPF, "80 Hz", 80.0f },
    { ids::cabEqHPF, "0.1 kHz", 20.0f }, // plain hertz: "0.1" lands on the range start
    { ids::delayRackTime, "5000", 2000.0f },
    { ids::delayRackFeedback, "150 %", 1.5f },
    { ids::reverbRackDecay, "3.00 s", 0.5f },
    { ids::chorusRackRate, "2.75 Hz", 2.75f },
    { ids::gleanMid, "7", 7.0f },
    { ids::gateThreshold, " off ", 0.0f },
    { ids::reverbRackDevLiteBassMult, "2.5x", 2.5f },
    { ids::channelSwitch, "777", 1.0f }, // switch text is not read back: the class reader sees a number
    { ids::cab1PhaseFlip, "on", 1.0f },
    // junk reads as 0, or as the range end nearest 0
    { ids::delayRackTime, "abc", 20.0f },
    { ids::galFreq, "abc", 30.0f },
    { ids::cabEqLPF, "abc", 1000.0f },
    { ids::outputGain, "abc", 0.0f },
    { ids::gateThreshold, "abc", 0.0f },
    { ids::delayRackFeedback, "", 0.01f },
    { ids::cab1Vol, "nan", 0.0f },
    { ids::hpfInputNew, "nan", 10.0f },
};

class TypedText : public HostedParameters, public testing::WithParamInterface<TypedTextCase>
{
};

TEST_P (TypedText, SetsThePlainValue)
{
    const auto& c = GetParam();
    EXPECT_NEAR (plainFromText (c.id, c.text), c.plain, 1.0e-4f);
}

// Row index is added to the name because several rows share an id.
INSTANTIATE_TEST_SUITE_P (Parameters,
                          TypedText,
                          testing::ValuesIn (typedTextCases),
                          [] (const testing::TestParamInfo<TypedTextCase>& info) {
                              return std::string (info.param.id) + "_" + std::to_string (info.index);
                          });

struct ShownTextCase
{
    const char* id;
    float plain;
    const char* text;
};

// Switch and mode parameters show labels, not numbers, and the same plain value can read "On" for
// one id and "Off" for another.
const ShownTextCase shownTextCases[] = {
    { ids::galAmount, 0.5f, "50 %" },
    { ids::galFreq, 1000.0f, "1.00 kHz" },
    { ids::cabEqLPF, 9000.0f, "9.00 kHz" },
    { ids::cabEqHPF, 80.0f, "80 Hz" },
    { ids::cabEqBypass, 0.0f, "On" },
    { ids::cabEqBypass, 1.0f, "Off" },
    { ids::channelSwitch, 0.0f, "777" },
    { ids::cab2PhaseFlip, 1.0f, "Flip" },
    { ids::delayRackModMode, 1.0f, "Vibrato" },
    { ids::delayRackStereoMode, 0.0f, "Mono" },
    { ids::chorusRackPrePost, 0.0f, "Pre" },
    { ids::overdrivePedalVintageMode, 1.0f, "Vintage" },
    { ids::amp7170PowerAmp6L6, 0.0f, "EL84" },
    { ids::delayRackFeedback, 1.5f, "150 %" },
    { ids::chorusRackRate, 2.75f, "2.75 Hz" },
    { ids::gateThreshold, -60.0f, "-60.0 dB" },
    { ids::inputGain, -0.04f, "0.0 dB" },
    { ids::compPedalOutput, -3.3f, "-3.3" },
    { ids::cab1Delay, 1.25f, "1.250" },
    { ids::reverbRackHpf, 999.0f, "999 Hz" },
    { ids::reverbRackDevLiteTailExtRt60, 10.0f, "10.00 s" },
};

class ShownText : public HostedParameters, public testing::WithParamInterface<ShownTextCase>
{
};

TEST_P (ShownText, MatchesTheValue)
{
    const auto& c = GetParam();
    EXPECT_EQ (textOfPlain (c.id, c.plain), c.text);
}

INSTANTIATE_TEST_SUITE_P (Parameters,
                          ShownText,
                          testing::ValuesIn (shownTextCases),
                          [] (const testing::TestParamInfo<ShownTextCase>& info) {
                              return std::string (info.param.id) + "_" + std::to_string (info.index);
                          });

using ParameterTextAssignment = HostedParameters;

TEST_F (ParameterTextAssignment, CustomTextsIgnoreTheHostsMaximumLength)
{
    auto& gate = parameter (ids::gateThreshold);
    // A maximum length of 4 would cut "-60.0 dB", so the full text shows the parameter's own
    // formatting wins.
    EXPECT_EQ (gate.getText (gate.convertTo0to1 (-60.0f), 4), "-60.0 dB");
}

TEST_F (ParameterTextAssignment, DelayTimeShowsMillisecondsWhileSynced)
{
    auto& sync = parameter (ids::delayRackSync);
    // While sync is on, delay time is shown as 250 ms.
    sync.setValueNotifyingHost (1.0f);
    EXPECT_EQ (parameter (ids::delayRackTime).getCurrentValueAsText(), "250 ms");
    sync.setValueNotifyingHost (0.0f);
}

TEST_F (ParameterTextAssignment, BadTextNeverGivesANonFiniteValue)
{
    // Every hosted parameter is taken as ranged here, so the check covers all of them.
    for (auto* p : parameters())
    {
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (p);

        // Words, empty text, NaN with and without units, infinities and a value past float range.
        for (const auto* text : { "abc", "", "nan", "-nan", "NaN dB", "inf", "-inf", "1e40", "nan kHz", "nanx" })
        {
            const auto normalised = ranged.getValueForText (text);
            EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << ranged.getParameterID() << " \"" << text << "\" gives " << normalised;
            // Checks the plain value as well as the normalised one, since a range could still map
            // an in-range value to a non-finite plain one.
            EXPECT_TRUE (std::isfinite (ranged.convertFrom0to1 (normalised))) << ranged.getParameterID() << " \"" << text << '"';
        }
    }
}

TEST_F (ParameterTextAssignment, InfinitiesLandOnTheRangeEnds)
{
    for (auto* p : parameters())
    {
        // Only float parameters are checked, and int, bool and choice parameters are skipped.
        if (dynamic_cast<juce::AudioParameterFloat*> (p) == nullptr)
            continue;

        // The parameter name is printed with a wide length limit, so a failure message shows it in
        // full.
        EXPECT_EQ (p->getValueForText ("inf"), 1.0f) << p->getName (1024);
        EXPECT_EQ (p->getValueForText ("-inf"), 0.0f) << p->getName (1024);
    }
}
} // namespace
