/*
 * Tests ParameterSnapshot, which copies values from a parameter tree into plain fields. A
 * ParameterTreeHost built from a small layout owns the tree, and the fixture's update() refreshes
 * the snapshot from it. ampPairs gives each amp control under its two channel ids with the one
 * snapshot field they share. channelSwitch chooses which channel fills that field. Other tests
 * cover fallbacks for non-finite values, fallbacks for absent ids, the on threshold for switches,
 * index rounding, the reset of computed fields, and the developer reverb table.
 */
#include "processor/ParameterSnapshot.h"
#include "support/ParameterTreeHost.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

namespace
{

// Exactly one of knob and toggle is set per row, and it decides whether both ids become a float or
// a bool parameter.
struct AmpPair
{
    const char* gleanId;
    const char* amp7170Id;
    float ParameterSnapshot::*knob;
    bool ParameterSnapshot::*toggle;
};

const AmpPair ampPairs[] = {
    { "gleanVol1", "amp7170Gain", &ParameterSnapshot::ampVol1OrGain, nullptr },
    { "gleanVol2", "amp7170Bloom", &ParameterSnapshot::ampVol2OrBloom, nullptr },
    { "gleanBass", "amp7170Bass", &ParameterSnapshot::ampBass, nullptr },
    { "gleanMid", "amp7170Mid", &ParameterSnapshot::ampMid, nullptr },
    { "gleanTreble", "amp7170Treble", &ParameterSnapshot::ampTreble, nullptr },
    { "gleanMaster", "amp7170Master", &ParameterSnapshot::ampMaster, nullptr },
    { "gleanPresence", "amp7170Presence", &ParameterSnapshot::ampPresence, nullptr },
    { "gleanDepth", "amp7170Depth", &ParameterSnapshot::ampDepth, nullptr },
    { "gleanBright", "amp7170Bright", nullptr, &ParameterSnapshot::ampBright },
    { "gleanHPF", "amp7170HPF", nullptr, &ParameterSnapshot::ampHPF },
    { "gleanPowerAmp6L6", "amp7170PowerAmp6L6", nullptr, &ParameterSnapshot::ampPowerAmp6L6 },
    { "gleanDjent", "amp7170Djent", nullptr, &ParameterSnapshot::ampDjent },
};

// The layout holds channelSwitch, two parameters per amp pair and six others, 31 in all with
// twelve pairs.
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto addFloat = [&layout] (const char* id, float lo, float hi, float def) {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, lo, hi, def));
    };
    const auto addBool = [&layout] (const char* id, bool def) {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, id, def));
    };

    addBool ("channelSwitch", true);

    for (const auto& pair : ampPairs)
    {
        // Both channel ids of a pair get the same type and range, so they differ only in the
        // values the tests set.
        for (auto* id : { pair.gleanId, pair.amp7170Id })
        {
            if (pair.knob != nullptr)
                addFloat (id, 0.0f, 10.0f, 5.0f);
            else
                addBool (id, false);
        }
    }

    addFloat ("inputGain", -30.0f, 30.0f, 0.0f);
    addBool ("tabBypassSfx", false);
    addBool ("delayRackOn", false);
    addFloat ("reverbRackDevLiteWet", 0.0f, 1.0f, 1.0f);
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "cab1Index", 1 }, "cab1Index", 1, 24, 1));
    // Seven choices with default index 5. The same rounding test also drives cab1Index, an int
    // from 1 to 24.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "delayRackDivision", 1 }, "delayRackDivision",
                                                              juce::StringArray { "a", "b", "c", "d", "e", "f", "g" }, 5));
    return layout;
}

constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

class ParameterSnapshotTest : public ::testing::Test
{
protected:
    ParameterTreeHost owner { makeLayout() };
    ParameterSnapshot snapshot;

    // Returns the member itself, so a reference taken here shows later updates too.
    const ParameterSnapshot& update()
    {
        snapshot.update (owner.tree);
        return snapshot;
    }
};
} // namespace

TEST_F (ParameterSnapshotTest, AmpKnobsReadZeroBeforeTheFirstUpdate)
{
    // After reset no parameter is bound and every field checked here reads zero or false.
    snapshot.reset();
    EXPECT_EQ (snapshot.ampBass, 0.0f);
    EXPECT_EQ (snapshot.ampVol1OrGain, 0.0f);
    EXPECT_FALSE (snapshot.channelSwitch);
    EXPECT_EQ (snapshot.countBoundParameters(), 0);
}

TEST_F (ParameterSnapshotTest, ChannelSwitchFoldsEveryAmpFieldFromOneChannel)
{
    for (size_t i = 0; i < std::size (ampPairs); ++i)
    {
        const auto& pair = ampPairs[i];
        // Knob values differ per pair and per channel (the glean channel rises from 1, the 7170
        // channel falls from 9), so reading from the wrong field or channel changes the result.
        // Glean toggles are on and 7170 toggles are off.
        owner.set (pair.gleanId, pair.knob != nullptr ? 1.0f + (float) i * 0.25f : 1.0f);
        owner.set (pair.amp7170Id, pair.knob != nullptr ? 9.0f - (float) i * 0.25f : 0.0f);
    }

    // A channelSwitch of false selects the glean ids and true selects the 7170 ids.
    for (const auto amp7170 : { false, true })
    {
        owner.set ("channelSwitch", amp7170 ? 1.0f : 0.0f);
        const auto& s = update();
        EXPECT_EQ (s.channelSwitch, amp7170);

        for (size_t i = 0; i < std::size (ampPairs); ++i)
        {
            const auto& pair = ampPairs[i];
            SCOPED_TRACE (amp7170 ? pair.amp7170Id : pair.gleanId);

            if (pair.knob != nullptr)
                EXPECT_EQ (s.*pair.knob, amp7170 ? 9.0f - (float) i * 0.25f : 1.0f + (float) i * 0.25f);
            else
                EXPECT_EQ (s.*pair.toggle, ! amp7170);
        }
    }
}

TEST_F (ParameterSnapshotTest, NonFiniteValuesGiveTheFieldFallback)
{
    owner.set ("channelSwitch", 0.0f);
    // The first update reads channel 0, so the later true result comes from the fallback and not
    // from a kept earlier value.
    update();
    owner.set ("gleanBass", notANumber);
    owner.set ("channelSwitch", notANumber);
    owner.set ("amp7170Mid", infinity);
    owner.set ("tabBypassSfx", infinity);
    owner.set ("inputGain", -infinity);
    owner.set ("cab1Index", notANumber);
    owner.set ("reverbRackDevLiteWet", notANumber);

    // The non-finite channelSwitch falls back to the 7170 channel, so ampMid comes from the
    // infinite amp7170Mid and takes the knob middle, 5. The other fields take the default values
    // shown, not earlier readings.
    const auto& s = update();
    EXPECT_TRUE (s.channelSwitch); // channelSwitch falls back to the 7170 channel
    EXPECT_EQ (s.ampMid, 5.0f);
    EXPECT_FALSE (s.tabBypassSfx);
    EXPECT_EQ (s.inputGain, 0.0f);
    EXPECT_EQ (s.cab1Index, 1);
    EXPECT_EQ (s.reverbRackDevLiteWet, 1.0f);
}

TEST_F (ParameterSnapshotTest, AbsentIdsGiveDefaultsAndAmpKnobsTheirMiddle)
{
    // With an empty layout no id binds. Amp knobs read 5, channelSwitch reads true, and other
    // fields match a default-constructed snapshot.
    ParameterTreeHost empty { juce::AudioProcessorValueTreeState::ParameterLayout {} };
    snapshot.update (empty.tree);

    const ParameterSnapshot defaults;
    EXPECT_EQ (snapshot.countBoundParameters(), 0);
    EXPECT_EQ (snapshot.ampTreble, 5.0f);
    EXPECT_TRUE (snapshot.channelSwitch);
    EXPECT_EQ (snapshot.ampHPF, defaults.ampHPF);
    EXPECT_EQ (snapshot.galDriveDb, defaults.galDriveDb);
    EXPECT_EQ (snapshot.delayRackDivision, defaults.delayRackDivision);
    EXPECT_EQ (snapshot.reverbRackDevLiteTailExtRt60, defaults.reverbRackDevLiteTailExtRt60);
}

TEST_F (ParameterSnapshotTest, SwitchesAreOnStrictlyAboveOneHalf)
{
    // Exactly 0.5 stays off, and any larger value turns the switch on.
    owner.set ("delayRackOn", 0.5f);
    EXPECT_FALSE (update().delayRackOn);
    owner.set ("delayRackOn", 0.5001f);
    EXPECT_TRUE (update().delayRackOn);
}

TEST_F (ParameterSnapshotTest, IndicesRoundHalvesToEven)
{
    // Halves round to even (2.5 to 2, 3.5 to 4), and other fractions round to nearest. Int and
    // choice parameters follow the same rule.
    const std::pair<float, int> cases[] = { { 2.5f, 2 }, { 3.5f, 4 }, { 2.49f, 2 }, { 2.51f, 3 } };

    for (const auto& [raw, expected] : cases)
    {
        owner.set ("cab1Index", raw);
        owner.set ("delayRackDivision", raw);
        EXPECT_EQ (update().cab1Index, expected) << raw;
        EXPECT_EQ (snapshot.delayRackDivision, expected) << raw;
    }
}

TEST_F (ParameterSnapshotTest, UpdateReturnsComputedFieldsToTheirDefaults)
{
    update();
    // Computed fields are not parameters, so these writes stand for earlier results that update
    // must discard.
    snapshot.sagAmount = 7.0f;
    snapshot.s1Gain = 9.0f;
    snapshot.hostBpm = 90.0f;

    const auto& s = update();
    EXPECT_EQ (s.sagAmount, 0.0f);
    EXPECT_EQ (s.s1Gain, 2.3f);
    EXPECT_EQ (s.hostBpm, 120.0f);
    // 31 bound: channelSwitch, 24 amp ids and six others.
    EXPECT_EQ (s.countBoundParameters(), 1 + 2 * (int) std::size (ampPairs) + 6);
}

// Each entry pairs a reverbRackDevLite id with a float member pointer.
TEST (ParameterSnapshotTables, DeveloperReverbEntriesAreDistinct)
{
    const auto& fields = ParameterSnapshot::developerReverbFields;
    ParameterSnapshot snapshot;
    juce::StringArray ids;

    for (size_t i = 0; i < fields.size(); ++i)
    {
        EXPECT_TRUE (juce::String (fields[i].id).startsWith ("reverbRackDevLite")) << fields[i].id;
        ids.addIfNotAlreadyThere (fields[i].id);
        // Writing the index through each pointer and reading every one back shows no two entries
        // share a member, since a shared member would keep only the later write.
        snapshot.*fields[i].field = (float) i;
    }

    // A duplicate id would be dropped here and make the count fall short.
    EXPECT_EQ (ids.size(), ParameterSnapshot::numDeveloperReverbFields);

    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ (snapshot.*fields[i].field, (float) i) << fields[i].id << " shares its field";
}
