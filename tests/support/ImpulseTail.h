#pragma once

#include <utility>
#include <vector>

/** An impulse through a whole processor, as a host hears the tail that follows it. */
namespace impulsetail
{
/** Plain parameter values set over the defaults, e.g. { "reverbRackOn", 1.0f }. */
using Setting = std::vector<std::pair<const char*, float>>;

struct Result
{
    double reportedSeconds = 0.0;  // getTailLengthSeconds for the setting
    double belowPeakSeconds = 0.0; // from the impulse until the output stays 60 dB below its peak
    double rt60Seconds = 0.0;      // T20 slope of the output after the impulse
};

/** Mono in, stereo out at sampleRate: a 0 dBFS impulse once the switch-on ramps have settled,
    then silence for a second longer than the reported tail (at least 2 s, at most maxSeconds).
    A tail still ringing at the end reads as the whole render. */
Result measure (const Setting& setting, double maxSeconds, double sampleRate = 48000.0);
} // namespace impulsetail
