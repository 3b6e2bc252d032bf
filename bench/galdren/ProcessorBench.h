#pragma once

#include "support/PluckedRiff.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** What the processor is asked to do during a benchmark run. */
enum class BenchScenario
{
    defaults,   // every parameter at its default
    allOn,      // every stage running: two chains, both cabs, room, EQ, UNMUD, limiter, pedals, rack, tuner
    automation, // all-on with presence, depth and the reverb decay moving every 50 ms of audio
    irSwitch,   // all-on with both cab responses switched every 100 ms of audio
    peerLike,   // the work of the peer rig: all-on with one chain ("ST"), one cab, no shimmer, no room, no UNMUD
    toneGlide   // the defaults on the 7170 with bass, mid and treble moving every 512 samples, the calls cut there
};

enum class BenchLayout
{
    stereo,      // two inputs, two outputs
    mono,        // one input, one output
    monoToStereo // one input, two outputs
};

std::optional<BenchScenario> scenarioFromName (const std::string& name);
std::optional<BenchLayout> layoutFromName (const std::string& name);
const char* nameOf (BenchScenario scenario);

/** How many samples each processBlock call brings: the prepared block size, a fixed number up to
    it, or seeded random numbers from 1 to it (as hosts that split their cycles call). */
struct BenchCalls
{
    enum class Kind
    {
        block,
        fixed,
        random
    };

    Kind kind = Kind::block;
    int length = 0;    // fixed
    unsigned seed = 1; // random
};

/** "block", a number of samples, "random" or "random:SEED". */
std::optional<BenchCalls> callsFromName (const std::string& name);
std::string nameOf (const BenchCalls& calls);

struct BenchSettings
{
    BenchScenario scenario = BenchScenario::defaults;
    double sampleRate = 48000.0;
    int blockSize = 128; // the size the processor is prepared for
    BenchLayout layout = BenchLayout::stereo;
    BenchCalls calls;
    /** With N above 0 the bench has a host transport: it stands for one call and starts again on
        the next, every N calls, and the calls that hold a start are measured apart. */
    int startEvery = 0;

    /** Plain parameter values set after the scenario's own, before prepare: (id, value). */
    std::vector<std::pair<std::string, float>> parameterValues;
};

/** Parses "id=value[,id=value...]" into settings.parameterValues; false (nothing added) when a
    pair is malformed or its value is not a finite number. Ids are checked when the run starts. */
bool addParameterValues (BenchSettings& settings, const std::string& list);

struct BenchResult
{
    double cpuPercent = 0.0; // CPU time of the whole process over audio time, x 100
    double p50Us = 0.0, p99Us = 0.0, p999Us = 0.0, maxUs = 0.0;
    std::size_t allocations = 0;
    std::int64_t nonFinite = 0;

    // The thread CPU time of each call, with --starts: the calls that hold a transport start and
    // the others that play (the calls where it stands left out).
    int starts = 0;
    double startMedianCpuUs = 0.0, startMaxCpuUs = 0.0, playingMedianCpuUs = 0.0, playingMaxCpuUs = 0.0;

    bool tunerRan = false;
    double tunerCpuPercent = 0.0; // the analysis thread's CPU time over the audio it analysed, x 100
    std::int64_t tunerPushedSamples = 0, tunerDroppedSamples = 0; // in the timed render
    std::int64_t tunerRunAnalysedSamples = 0; // pushed less dropped over the whole run, pre-roll included
};

/** Renders the whole input through a freshly made processor after one untimed second of it, in
    calls as settings.calls has them, cut where the scenario moves a parameter at a fixed sample
    (the last ones that would run past the input left out),
    timing each processBlock call and counting the heap allocations made inside it. The timed
    render is copied into renderedOutput when one is given (sized here, before the timing).
    Throws std::invalid_argument for a parameter id the processor does not have. */
BenchResult runProcessorBench (const BenchSettings& settings, const std::vector<float>& input, juce::AudioBuffer<float>* renderedOutput = nullptr);

/** "galdren scenario=... block=... calls=... cpu_pct=... p50_us=... p99_us=... p999_us=... max_us=... allocations=... nonfinite=..." */
std::string formatResultLine (const BenchSettings& settings, const BenchResult& result);

/** "galdren-starts starts=... start_median_cpu_us=... start_max_cpu_us=... playing_median_cpu_us=... playing_max_cpu_us=..." */
std::string formatStartsLine (const BenchSettings& settings, const BenchResult& result);

/** The tuner thread's own cost, for runs in which the tuner ran. */
std::string formatTunerLine (const BenchSettings& settings, const BenchResult& result);

/** Writes audio as a 32-bit float WAV file, replacing any file there; false when it cannot. */
bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
