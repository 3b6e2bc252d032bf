/*
 * Copies the tuner's published result into the panel's reading and names pitch classes, clamping
 * the MIDI note to 0..127 first.
 */
#include "editor/views/tuner/TunerPanelReading.h"

#include "dsp/tuner/TunerResult.h"

namespace
{
int clampedNote (int midiNote) noexcept
{
    return juce::jlimit (0, 127, midiNote);
}
} // namespace

juce::String tunerPitchClass (int midiNote)
{
    static const char* const names[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    // After clamping the index stays within 0..11; for example 69 % 12 = 9 gives "A".
    return names[clampedNote (midiNote) % 12];
}

TunerPanelReading makeTunerReading (const TunerResult& result)
{
    // Every field below comes from this one read.
    const auto published = result.read();

    TunerPanelReading reading;
    reading.valid = published.valid;
    reading.frequency = published.frequencyHz;
    reading.midiNote = published.midiNote;
    reading.cents = published.cents;
    reading.confidence = published.confidence;
    reading.level = published.level;
    reading.time = published.timeSeconds;

    const auto note = clampedNote (published.midiNote);
    // The octave is note / 12 - 1: 69 gives 5 - 1 = 4, so "A4", and 0 gives "C-1".
    reading.noteName = tunerPitchClass (note) + juce::String (note / 12 - 1);
    return reading;
}
