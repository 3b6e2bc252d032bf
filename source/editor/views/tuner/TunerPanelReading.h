#pragma once

#include <juce_core/juce_core.h>

class TunerResult;

/** One pitch reading as the tuner panel shows it. */
struct TunerPanelReading
{
    float frequency = 0.0f;  // Hz; 0 when there is none
    float cents = 0.0f;      // deviation from the nearest equal-tempered note
    juce::String noteName;   // pitch class and octave: "A4", "C-1"
    float confidence = 0.0f; // carried, not shown
    float level = 0.0f;      // normalised input level; carried, not shown
    bool valid = false;      // a pitch was found
    int midiNote = 0;        // nearest MIDI note
    double time = 0.0;       // seconds of the high-resolution millisecond counter; 0 = unknown
};

/** The pitch class of a MIDI note ("C" ... "B", flats for the black keys); the note is clamped
    to 0..127 first. */
juce::String tunerPitchClass (int midiNote);

/** The tuner's newest published result as the panel reads it: the note is clamped to 0..127 and
    named with its pitch class and octave (69 "A4", 0 "C-1"). Message thread; never torn. */
TunerPanelReading makeTunerReading (const TunerResult& result);
