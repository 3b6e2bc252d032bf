#pragma once

/** One published tuner result. */
struct TunerReading
{
    bool valid = false;       // a note is being shown
    float frequencyHz = 0.0f; // 0 when not valid
    int midiNote = 0;         // held note 0..127, 0 when not valid
    float cents = 0.0f;       // deviation from the held note, -80..+80, 0 when not valid
    float confidence = 0.0f;  // 0..1
    float level = 0.0f;       // window level, -69..0 dBFS mapped to 0..1
    double timeSeconds = 0.0; // millisecond counter at publication, in seconds
};
