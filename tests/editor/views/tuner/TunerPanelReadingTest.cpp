/*
 * Checks that makeTunerReading turns a TunerReading published into a TunerResult into the panel's
 * reading. The name joins a flat-spelled pitch class and an octave, so 69 is A4 and 61 is Db4. The
 * note is clamped to 0–127 only for naming, so -5 names C-1 and 200 names G9. The midi note,
 * validity, cents and time pass through unchanged.
 */
#include "editor/views/tuner/TunerPanelReading.h"

#include "dsp/tuner/TunerResult.h"

#include <gtest/gtest.h>

TEST (TunerPanelReading, NamesTheNoteWithPitchClassAndOctaveClampedToTheMidiRange)
{
    const struct
    {
        int midiNote;
        const char* name;
    } cases[] = {
        { 69, "A4" }, { 60, "C4" }, { 61, "Db4" }, { 70, "Bb4" }, { 11, "B-1" },
        { 0, "C-1" }, { -5, "C-1" }, { 127, "G9" }, { 200, "G9" },
    };

    for (const auto& c : cases)
    {
        TunerReading published;
        published.valid = true;
        published.frequencyHz = 440.0f;
        published.midiNote = c.midiNote;
        published.cents = -3.5f;
        published.timeSeconds = 12.25;

        TunerResult result;
        result.publish (published);
        const auto reading = makeTunerReading (result);

        EXPECT_EQ (reading.noteName, c.name) << "midi " << c.midiNote;
        EXPECT_EQ (reading.midiNote, c.midiNote);
        EXPECT_TRUE (reading.valid);
        EXPECT_EQ (reading.cents, -3.5f);
        EXPECT_EQ (reading.time, 12.25);
    }
}
