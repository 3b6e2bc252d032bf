/*
 * Renders a mono input through a GaldrenAudioProcessor offline and measures what the calls cost:
 * CPU as a share of the audio time, percentiles of each call's wall time, heap allocations inside
 * calls and non-finite output samples, and optionally the thread CPU time of calls that restart
 * the transport and of the tuner thread. runProcessorBench sets the scenario's parameters before
 * prepare, runs an untimed pre-roll, plans every call length up front with CallLengths and
 * cutAtMoves, and then times each processBlock. ScenarioEvents runs after each call, moving
 * parameters at times counted in samples and, for ir-switch, ticking a ServiceThread that plays
 * the message thread. The parsers and formatters map the command line onto BenchSettings and the
 * result onto key=value lines.
 */
#include "ProcessorBench.h"

#include "processor/FactoryIRs.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "support/AllocationCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <ctime>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <fstream>
#include <limits>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace
{
namespace ids = ParameterIds;

// The pre-roll is this long in audio time at the run's rate; it is rendered before timing starts
// and is not timed.
constexpr double prerollSeconds = 1.0;
constexpr double automationPeriodSeconds = 0.05;
constexpr double irSwitchPeriodSeconds = 0.1;
constexpr double editorTimerSeconds = 0.016;
constexpr int toneGlideInterval = 512; // samples, counted from the pre-roll's first

// CPU time of the whole process, so the tuner and service threads are included in cpuPercent along
// with the render.
double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// CPU time of the calling thread alone, in microseconds; taken around a single call, it leaves out
// time that thread spent waiting or preempted.
double threadCpuMicroseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return 1.0e6 * (double) t.tv_sec + 1.0e-3 * (double) t.tv_nsec;
}

/** A host's transport that the bench stops and starts between calls. */
class BenchTransport : public juce::AudioPlayHead
{
public:
    // Reports 120 bpm and the current playing flag; no other position field is set.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (playing);
        return info;
    }

    // The render loop writes this before each call on its own thread, and the processor reads it
    // through getPosition during that call.
    bool playing = true;
};

/** Run time (ns) of this process's thread with the given name, from /proc; -1 when none has it. */
std::int64_t threadRunNanoseconds (const std::string& name)
{
    // Walks every thread directory of the process and returns the figure for the first thread
    // whose comm matches the name.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != juce::String (name))
            continue;

        // schedstat: time on the CPU (ns), time waiting to run (ns), time slices.
        std::ifstream schedstat (task.getChildFile ("schedstat").getFullPathName().toStdString());
        std::int64_t onCpu = -1;
        // The first field of schedstat is the thread's time on the CPU in nanoseconds; only that
        // field is read.
        schedstat >> onCpu;
        return onCpu;
    }

    return -1;
}

// Throws invalid_argument naming the id, which main reports as the failure message.
juce::RangedAudioParameter& parameter (GaldrenAudioProcessor& processor, const char* id)
{
    if (auto* found = processor.valueTreeState.getParameter (id))
        return *found;

    throw std::invalid_argument (std::string ("no parameter ") + id);
}

void setPlain (GaldrenAudioProcessor& processor, const char* id, float plain)
{
    auto& p = parameter (processor, id);
    // The plain value, as the editor shows it, is mapped to 0..1 through the parameter's own range
    // before it is set.
    p.setValueNotifyingHost (p.convertTo0to1 (plain));
}

void setNormalised (GaldrenAudioProcessor& processor, const char* id, float normalised)
{
    parameter (processor, id).setValueNotifyingHost (normalised);
}

/** Cab indices (1-based) of the factory responses, longest first. */
std::vector<int> factoryIndicesByLength()
{
    const auto& irs = getFactoryIRs();
    std::vector<int> indices ((size_t) irs.size());

    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = (int) i + 1;

    // stable_sort keeps responses of equal size in factory order, so the same cabs are chosen on
    // every run.
    std::stable_sort (indices.begin(), indices.end(), [&irs] (int a, int b) { return irs[(size_t) a - 1].size > irs[(size_t) b - 1].size; });
    return indices;
}

void switchEverythingOn (GaldrenAudioProcessor& processor)
{
    const auto longest = factoryIndicesByLength();

    // With fewer than two factory responses, the cab selections are left as they were.
    if (longest.size() >= 2)
    {
        setPlain (processor, ids::cab1Index, (float) longest[0]);
        setPlain (processor, ids::cab2Index, (float) longest[1]);
    }

    // Each of these is set to the plain value 1, which turns the stage on or picks its mode 1.
    for (const auto* id : { ids::dynaCompMode, ids::tsDriveMode, ids::galOn, ids::cab1On, ids::cab2On, ids::unmudOn, ids::safeMode, ids::delayRackOn, ids::chorusRackOn, ids::reverbRackOn })
        setPlain (processor, id, 1.0f);

    setPlain (processor, ids::cabEqBypass, 0.0f);
    setPlain (processor, ids::monoStereoMode, 0.0f); // "MO": one chain per channel
    setPlain (processor, ids::gateThreshold, -60.0f);
    setPlain (processor, ids::cabBlend, 0.5f);
    setPlain (processor, ids::shortRoomMix, 0.3f);
    setPlain (processor, ids::eq250, -3.0f);
    setPlain (processor, ids::eq2k, 2.0f);
    setPlain (processor, ids::reverbRackShimmer, 0.5f);
}

/** What the peer rig runs: one amp and cab chain, so "ST" mode, and none of the stages it lacks. */
void reduceToPeerWork (GaldrenAudioProcessor& processor)
{
    setPlain (processor, ids::monoStereoMode, 1.0f);
    setPlain (processor, ids::cab2On, 0.0f);
    setPlain (processor, ids::reverbRackShimmer, 0.0f);
    setPlain (processor, ids::shortRoomMix, 0.0f);
    setPlain (processor, ids::unmudOn, 0.0f);
}

/** Stands in for the message thread: runs the editor tick's service once per tick, beside the
    audio thread. A tick waits for the previous one, so no service call is lost however fast the
    offline render runs. */
class ServiceThread
{
public:
    // The thread starts in the initialiser list; it is the last member declared, so the mutex,
    // condition variables and flags are already built when run begins.
    explicit ServiceThread (GaldrenAudioProcessor& processorToServe)
        : processor (processorToServe), thread ([this] { run(); })
    {
    }

    // The quit flag is set under the lock and the thread woken; join then waits for any service
    // call still in progress to return.
    ~ServiceThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    // Blocks until the previous tick has been served, then marks a new one pending; at most one
    // tick is ever outstanding.
    void tick()
    {
        std::unique_lock<std::mutex> lock (mutex);
        done.wait (lock, [this] { return ! pending; });
        pending = true;
        wake.notify_all();
    }

    // Returns once no tick is pending; used before shutdown, because run returns on quit without
    // serving a tick still marked pending.
    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> lock (mutex);
        done.wait (lock, [this] { return ! pending; });
    }

private:
    void run()
    {
        // A host's audio thread outranks its message thread. Offline both run at normal
        // priority, so this one yields: a batch thread never preempts the render on wake-up.
        sched_param normal {};
        // SCHED_BATCH requires a static priority of 0, and nice 10 lowers this thread further
        // against the render thread.
        pthread_setschedparam (pthread_self(), SCHED_BATCH, &normal);
        setpriority (PRIO_PROCESS, (id_t) gettid(), 10);

        std::unique_lock<std::mutex> lock (mutex);

        while (true)
        {
            wake.wait (lock, [this] { return pending || quit; });

            if (quit)
                return;

            // The lock is released during the service call; pending stays true throughout, so a
            // tick or waitUntilIdle issued meanwhile still waits for this call to end.
            lock.unlock();
            processor.decayMetersWhenIdle();
            lock.lock();
            pending = false;
            done.notify_all();
        }
    }

    GaldrenAudioProcessor& processor;
    std::mutex mutex;
    std::condition_variable wake, done;
    bool pending = false, quit = false;
    std::thread thread;
};

/** Counts samples and says when a period of audio time has passed. */
class AudioClock
{
public:
    // The period is rounded to whole samples: 48000 × 0.05 gives 2400, and 44100 × 0.016 gives
    // 705.6, rounded to 706.
    AudioClock (double sampleRate, double periodSeconds)
        : period ((std::int64_t) std::llround (sampleRate * periodSeconds))
    {
    }

    /** Advances by a block; true when a period boundary was crossed. */
    bool advance (int numSamples)
    {
        // The overshoot is carried over: with a period of 2400 and 512-sample blocks, the fifth
        // block brings elapsed to 2560, returns true and leaves 160. A call longer than two
        // periods reports only one boundary, and the rest is reported on the calls that follow.
        elapsed += numSamples;

        if (elapsed < period)
            return false;

        elapsed -= period;
        return true;
    }

private:
    std::int64_t period, elapsed = 0;
};

/** The tone glide's moves come at fixed samples: a call that would run past the next one is
    cut there, so that every way of calling hears them at the same samples, as a host that
    splits its cycles at automation events calls. */
int cutAtMoves (BenchScenario scenario, std::int64_t position, int length)
{
    if (scenario != BenchScenario::toneGlide)
        return length;

    // Example: at position 1000 a call of 512 is cut to 512 − 488 = 24 samples, so it ends on
    // 1024; a call starting on a multiple of 512 keeps up to 512.
    return std::min (length, toneGlideInterval - (int) (position % toneGlideInterval));
}

/** What happens between blocks in a scenario: parameter moves and the message-thread service. */
class ScenarioEvents
{
public:
    // All three clocks and the cab order are built in every scenario, but each is advanced only in
    // its own.
    ScenarioEvents (GaldrenAudioProcessor& processorToDrive, BenchScenario scenarioToRun, double sampleRate)
        : processor (processorToDrive),
          scenario (scenarioToRun),
          rate (sampleRate),
          automationClock (sampleRate, automationPeriodSeconds),
          switchClock (sampleRate, irSwitchPeriodSeconds),
          timerClock (sampleRate, editorTimerSeconds),
          cabIndices (factoryIndicesByLength())
    {
        // Only ir-switch gets a service thread, and afterBlock ticks it only in that scenario, so
        // the pointer is never used while null.
        if (scenario == BenchScenario::irSwitch)
            service = std::make_unique<ServiceThread> (processor);
    }

    ~ScenarioEvents()
    {
        // Lets the last tick finish before the member's destructor stops and joins the thread.
        if (service != nullptr)
            service->waitUntilIdle();
    }

    /** Called after every block with its length. */
    void afterBlock (int numSamples)
    {
        // One ScenarioEvents serves the pre-roll and the render, so samples counts from the
        // pre-roll's first sample.
        samples += numSamples;

        if (scenario == BenchScenario::automation && automationClock.advance (numSamples))
            moveKnobs();

        // The test relies on cutAtMoves: no call crosses a multiple of 512, so samples lands
        // exactly on each one and no move is skipped.
        if (scenario == BenchScenario::toneGlide && samples % toneGlideInterval == 0)
            moveTone();

        if (scenario == BenchScenario::irSwitch)
        {
            if (switchClock.advance (numSamples))
                switchCabs();

            if (timerClock.advance (numSamples))
                service->tick();
        }
    }

private:
    void moveKnobs()
    {
        // A slow sweep over most of each range, a different phase per knob.
        const auto t = (double) samples / rate;
        // Normalised values swing between 0.05 and 0.95 with a 3 s period; the three knobs are a
        // third of a cycle apart.
        const auto sweep = [t] (double phase) { return (float) (0.5 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * (t / 3.0 + phase))); };

        setNormalised (processor, ids::amp7170Presence, sweep (0.0));
        setNormalised (processor, ids::amp7170Depth, sweep (0.33));
        setNormalised (processor, ids::reverbRackDecay, sweep (0.67));
    }

    void moveTone()
    {
        // Quick sweeps over most of each range: the tone ramps glide anew at every move.
        const auto t = (double) samples / rate;
        // The same swing with a 0.25 s period, so the bass, mid and treble ramps are always
        // moving.
        const auto sweep = [t] (double phase) { return (float) (0.5 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * (t / 0.25 + phase))); };

        setNormalised (processor, ids::amp7170Bass, sweep (0.0));
        setNormalised (processor, ids::amp7170Mid, sweep (0.33));
        setNormalised (processor, ids::amp7170Treble, sweep (0.67));
    }

    void switchCabs()
    {
        if (cabIndices.size() < 2)
            return;

        // Steps cyclically through the cabs, longest first, with cab 2 on the next one, so the two
        // differ. With exactly two responses, the first switch sets cab 1 to the second longest
        // and cab 2 to the longest.
        switches = (switches + 1) % cabIndices.size();
        setPlain (processor, ids::cab1Index, (float) cabIndices[switches]);
        setPlain (processor, ids::cab2Index, (float) cabIndices[(switches + 1) % cabIndices.size()]);
    }

    GaldrenAudioProcessor& processor;
    BenchScenario scenario;
    double rate;
    AudioClock automationClock, switchClock, timerClock;
    std::vector<int> cabIndices;
    size_t switches = 0;
    std::int64_t samples = 0;
    std::unique_ptr<ServiceThread> service;
};

/** The length of each call, one after another: at most the block size. */
class CallLengths
{
public:
    // Random lengths are drawn uniformly from 1 to the block. The pre-roll and the render each
    // build their own CallLengths from the same seed, so both draw the same sequence.
    CallLengths (const BenchCalls& callsToMake, int blockSize)
        : calls (callsToMake), block (blockSize), random (callsToMake.seed), lengths (1, blockSize)
    {
    }

    int next()
    {
        switch (calls.kind)
        {
            case BenchCalls::Kind::fixed:
                // A fixed length is clamped to 1 to the block; main has already refused any that
                // is longer.
                return juce::jlimit (1, block, calls.length);
            case BenchCalls::Kind::random:
                return lengths (random);
            case BenchCalls::Kind::block:
                break;
        }

        return block;
    }

private:
    BenchCalls calls;
    int block;
    std::mt19937 random;
    std::uniform_int_distribution<int> lengths;
};

juce::AudioProcessor::BusesLayout busesFor (BenchLayout layout)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    switch (layout)
    {
        case BenchLayout::mono:
            // Mono in, mono out; mono-stereo keeps a mono input with a stereo output, and every
            // other layout is stereo on both sides.
            return { { mono }, { mono } };
        case BenchLayout::monoToStereo:
            return { { mono }, { stereo } };
        case BenchLayout::stereo:
            break;
    }

    return { { stereo }, { stereo } };
}

double percentile (const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;

    // Nearest rank without interpolation: the index is n × fraction rounded down and capped at n −
    // 1. 1000 calls at 0.99 give index 990; 10 calls at 0.999 give 9.99, hence index 9.
    return sorted[std::min (sorted.size() - 1, (size_t) ((double) sorted.size() * fraction))];
}

/** The median and the largest of some times. */
std::pair<double, double> medianAndMax (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    // An empty list gives 0 for both, through percentile and the guard on back.
    return { percentile (times, 0.5), times.empty() ? 0.0 : times.back() };
}

std::string fixed (double value, int places)
{
    return juce::String (value, places).toStdString();
}
} // namespace

std::optional<BenchScenario> scenarioFromName (const std::string& name)
{
    // Matches against nameOf, so every name accepted here is the one printed in the result line.
    for (const auto scenario : { BenchScenario::defaults, BenchScenario::allOn, BenchScenario::automation, BenchScenario::irSwitch, BenchScenario::peerLike, BenchScenario::toneGlide })
        if (name == nameOf (scenario))
            return scenario;

    return std::nullopt;
}

std::optional<BenchLayout> layoutFromName (const std::string& name)
{
    if (name == "stereo")
        return BenchLayout::stereo;
    if (name == "mono")
        return BenchLayout::mono;
    if (name == "mono-stereo")
        return BenchLayout::monoToStereo;
    return std::nullopt;
}

std::optional<BenchCalls> callsFromName (const std::string& name)
{
    const auto wholeNumber = [] (const std::string& text) -> std::optional<long> {
        char* end = nullptr;
        const auto value = std::strtol (text.c_str(), &end, 10);
        // Accepts only text that is wholly a base-10 number from 0 to the largest int; empty text,
        // trailing characters and negatives give nullopt.
        return ! text.empty() && *end == '\0' && value >= 0 && value <= std::numeric_limits<int>::max() ? std::optional<long> (value) : std::nullopt;
    };

    if (name == "block")
        return BenchCalls {};

    // random with no seed uses seed 1 and prints as random:1, so that run can be repeated by name.
    if (name == "random")
        return BenchCalls { BenchCalls::Kind::random, 0, 1 };

    if (name.rfind ("random:", 0) == 0)
    {
        // Everything after the seven characters of "random:" must be a whole number, or the option
        // is refused.
        if (const auto seed = wholeNumber (name.substr (7)))
            return BenchCalls { BenchCalls::Kind::random, 0, (unsigned) *seed };

        return std::nullopt;
    }

    // A fixed length of 0 is refused, since a call must carry at least one sample.
    if (const auto length = wholeNumber (name); length && *length >= 1)
        return BenchCalls { BenchCalls::Kind::fixed, (int) *length, 1 };

    return std::nullopt;
}

std::string nameOf (const BenchCalls& calls)
{
    switch (calls.kind)
    {
        case BenchCalls::Kind::fixed:
            return std::to_string (calls.length);
        case BenchCalls::Kind::random:
            return "random:" + std::to_string (calls.seed);
        case BenchCalls::Kind::block:
            break;
    }

    return "block";
}

const char* nameOf (BenchScenario scenario)
{
    switch (scenario)
    {
        case BenchScenario::allOn:
            return "all-on";
        case BenchScenario::automation:
            return "automation";
        case BenchScenario::irSwitch:
            return "ir-switch";
        case BenchScenario::peerLike:
            return "peer-like";
        case BenchScenario::toneGlide:
            return "tone-glide";
        case BenchScenario::defaults:
            break;
    }

    return "defaults";
}

bool addParameterValues (BenchSettings& settings, const std::string& list)
{
    std::vector<std::pair<std::string, float>> parsed;
    std::istringstream pairs (list);

    for (std::string pair; std::getline (pairs, pair, ',');)
    {
        // A pair with no "=" or an empty id refuses the whole list; ids are not checked here, and
        // an unknown one throws later when it is set.
        const auto equals = pair.find ('=');

        if (equals == 0 || equals == std::string::npos)
            return false;

        const auto text = pair.substr (equals + 1);
        char* end = nullptr;
        const auto value = std::strtof (text.c_str(), &end);

        // The value must fill the whole text after "=" and be finite, so "1.5x", "inf" and an
        // empty value are refused.
        if (text.empty() || *end != '\0' || ! std::isfinite (value))
            return false;

        parsed.emplace_back (pair.substr (0, equals), value);
    }

    if (parsed.empty())
        return false;

    // Nothing is added unless every pair parsed; pairs are applied in order, so a later --set for
    // the same id wins.
    settings.parameterValues.insert (settings.parameterValues.end(), parsed.begin(), parsed.end());
    return true;
}

BenchResult runProcessorBench (const BenchSettings& settings, const std::vector<float>& input, juce::AudioBuffer<float>* renderedOutput)
{
    const auto blockSize = std::max (1, settings.blockSize);
    const auto rate = settings.sampleRate;

    GaldrenAudioProcessor processor;
    BenchTransport transport;

    // The processor sees this play head only with --starts; otherwise it is given none.
    if (settings.startEvery > 0)
        processor.setPlayHead (&transport);

    if (! processor.setBusesLayout (busesFor (settings.layout)))
        throw std::runtime_error ("the processor refuses this bus layout");

    // Settings go in before prepare, which loads the selected cab responses.
    const auto everythingOn = settings.scenario != BenchScenario::defaults && settings.scenario != BenchScenario::toneGlide;

    if (everythingOn)
        switchEverythingOn (processor);

    if (settings.scenario == BenchScenario::toneGlide)
        setPlain (processor, ids::channelSwitch, 1.0f);

    if (settings.scenario == BenchScenario::peerLike)
        reduceToPeerWork (processor);

    // The --set values come last, so they override whatever the scenario set.
    for (const auto& [id, value] : settings.parameterValues)
        setPlain (processor, id.c_str(), value);

    // The rate and block are recorded before prepareToPlay, so the processor reports the same
    // values that prepare receives.
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    // The tuner is started only in the scenarios that switch everything on; tunerRan stays false
    // in the others.
    if (everythingOn)
        processor.startTuner();

    const auto ins = processor.getTotalNumInputChannels();
    const auto outs = processor.getTotalNumOutputChannels();
    // Enough channels for the wider side: mono-stereo gives 2 channels, and only the input
    // channels are refilled before each call.
    juce::AudioBuffer<float> buffer (std::max (ins, outs), blockSize);
    juce::MidiBuffer midi;
    ScenarioEvents events (processor, settings.scenario, rate);

    const auto totalSamples = (int) input.size();
    // Never larger than the block it was made with, so the buffer is never reallocated.
    const auto fill = [&] (int position, int length) {
        buffer.setSize (buffer.getNumChannels(), length, false, false, true);

        for (int channel = 0; channel < ins; ++channel)
            buffer.copyFrom (channel, 0, input.data() + position, length);
    };

    // Untimed pre-roll: first blocks, ramps and the reverb's tail settle. Its last call ends on
    // the second, so renders in any calls start from the same state and compare sample by sample.
    const auto runDroppedStart = processor.getTunerDroppedSamples();
    auto prerollPushed = 0;

    if (totalSamples >= blockSize)
    {
        CallLengths prerollCalls (settings.calls, blockSize);
        const auto prerollSamples = (int) (prerollSeconds * rate);

        for (int done = 0; done < prerollSamples;)
        {
            const auto length = cutAtMoves (settings.scenario, done, std::min (prerollCalls.next(), prerollSamples - done));
            // Reading at done mod (total − block + 1) keeps every offset within 0 to total −
            // block, so a call no longer than the block never reads past the end; 48000 samples
            // with a 512 block give a modulus of 47489.
            fill (done % (totalSamples - blockSize + 1), length);
            processor.processBlock (buffer, midi);
            events.afterBlock (length);
            done += length;
        }

        // Recorded so that the tuner's whole-run figure can count the pre-roll samples pushed to
        // it as well.
        prerollPushed = prerollSamples;
    }

    std::vector<int> callLengths;
    CallLengths calls (settings.calls, blockSize);
    auto renderedSamples = 0;

    const auto renderStart = prerollPushed;

    // Every call length is planned before timing. The loop stops at the first call that would pass
    // the end of the input, so the last partial stretch is left out; tone-glide cuts are placed
    // from the pre-roll's first sample, while the render reads the input again from its start.
    for (auto length = cutAtMoves (settings.scenario, renderStart, calls.next()); renderedSamples + length <= totalSamples; length = cutAtMoves (settings.scenario, renderStart + renderedSamples, calls.next()))
    {
        callLengths.push_back (length);
        renderedSamples += length;
    }

    std::vector<double> callMicroseconds, startCpu, playingCpu;
    // Reserved ahead because the pushes happen inside the allocation-counting scope, and a
    // reallocation there would be counted as one of the processor's.
    callMicroseconds.reserve (callLengths.size());
    startCpu.reserve (callLengths.size());
    playingCpu.reserve (callLengths.size());

    if (renderedOutput != nullptr)
        renderedOutput->setSize (outs, renderedSamples);

    BenchResult result;
    // The tuner thread's run time is read on both sides of the render; its difference feeds the
    // tuner's CPU share.
    const auto tunerStart = threadRunNanoseconds ("TunerEngine");
    const auto droppedStart = processor.getTunerDroppedSamples();
    const auto cpuStart = processCpuSeconds();

    for (int call = 0, position = 0; call < (int) callLengths.size(); position += callLengths[(size_t) call], ++call)
    {
        const auto length = callLengths[(size_t) call];
        fill (position, length);

        // Every startEvery calls the transport stands for one call and starts on the next.
        const auto phase = settings.startEvery > 0 ? call % settings.startEvery : -1;
        // Example with startEvery 4: calls 3, 7, 11 … stand still, and calls 4, 8, 12 … are the
        // starts; call 0 is not a start, since nothing stood before it.
        const auto starts = phase == 0 && call > 0;
        transport.playing = phase != settings.startEvery - 1;

        {
            ScopedAllocationCount allocations;
            const auto cpuBefore = threadCpuMicroseconds();
            const auto start = std::chrono::steady_clock::now();
            processor.processBlock (buffer, midi);
            const auto end = std::chrono::steady_clock::now();
            const auto cpu = threadCpuMicroseconds() - cpuBefore;
            // Whatever allocations.count() reports for this scope, which spans the timed call and
            // the pushes into the reserved vectors.
            result.allocations += allocations.count();
            callMicroseconds.push_back (std::chrono::duration<double, std::micro> (end - start).count());

            // A call on which the transport stands goes into neither list, so only playing calls
            // are compared with the starts.
            if (starts)
                startCpu.push_back (cpu);
            else if (transport.playing)
                playingCpu.push_back (cpu);
        }

        // What the process tick does on the message thread, between the calls.
        if (settings.startEvery > 0)
            processor.clearRestartLeftovers();

        for (int channel = 0; channel < outs; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            // NaN and infinite samples are counted over every output channel, for this call's
            // length only.
            result.nonFinite += std::count_if (samples, samples + length, [] (float x) { return ! std::isfinite (x); });

            if (renderedOutput != nullptr)
                renderedOutput->copyFrom (channel, position, samples, length);
        }

        events.afterBlock (length);
    }

    const auto cpuSeconds = processCpuSeconds() - cpuStart;
    const auto tunerEnd = threadRunNanoseconds ("TunerEngine");
    const auto audioSeconds = (double) renderedSamples / rate;

    std::sort (callMicroseconds.begin(), callMicroseconds.end());
    // Example: 3 s of process CPU over 60 s of rendered audio gives 5 %; the pre-roll takes part
    // in neither figure.
    result.cpuPercent = audioSeconds > 0.0 ? 100.0 * cpuSeconds / audioSeconds : 0.0;
    result.p50Us = percentile (callMicroseconds, 0.5);
    result.p99Us = percentile (callMicroseconds, 0.99);
    result.p999Us = percentile (callMicroseconds, 0.999);
    result.maxUs = callMicroseconds.empty() ? 0.0 : callMicroseconds.back();
    result.starts = (int) startCpu.size();
    std::tie (result.startMedianCpuUs, result.startMaxCpuUs) = medianAndMax (startCpu);
    std::tie (result.playingMedianCpuUs, result.playingMaxCpuUs) = medianAndMax (playingCpu);

    // True only when the tuner is still running and its thread was found both before and after the
    // render.
    result.tunerRan = processor.isTunerRunning() && tunerStart >= 0 && tunerEnd >= tunerStart;

    if (result.tunerRan)
    {
        result.tunerPushedSamples = renderedSamples;
        result.tunerDroppedSamples = processor.getTunerDroppedSamples() - droppedStart;
        // Over the whole run: every sample pushed, the pre-roll's included, less everything
        // dropped since the pre-roll began.
        result.tunerRunAnalysedSamples = prerollPushed + renderedSamples - (processor.getTunerDroppedSamples() - runDroppedStart);

        // Per second of audio the thread took: offline the render may outrun it, and its queue
        // then drops what it cannot take, which it would have analysed in real time.
        const auto analysedSeconds = (double) (result.tunerPushedSamples - result.tunerDroppedSamples) / rate;
        // Example: 0.6 × 10⁹ ns of tuner run time over 50 s of analysed audio gives 1.2 %.
        result.tunerCpuPercent = analysedSeconds > 0.0 ? 100.0 * 1.0e-9 * (double) (tunerEnd - tunerStart) / analysedSeconds : 0.0;
    }

    // The tuner is stopped and the play head cleared before the transport, declared after the
    // processor, is destroyed first.
    processor.stopTuner();
    processor.setPlayHead (nullptr);
    return result;
}

std::string formatResultLine (const BenchSettings& settings, const BenchResult& r)
{
    return std::string ("galdren scenario=") + nameOf (settings.scenario)
           + " block=" + std::to_string (settings.blockSize)
           + " calls=" + nameOf (settings.calls)
           + " cpu_pct=" + fixed (r.cpuPercent, 3)
           + " p50_us=" + fixed (r.p50Us, 2)
           + " p99_us=" + fixed (r.p99Us, 2)
           + " p999_us=" + fixed (r.p999Us, 2)
           + " max_us=" + fixed (r.maxUs, 2)
           + " allocations=" + std::to_string (r.allocations)
           + " nonfinite=" + std::to_string (r.nonFinite);
}

std::string formatStartsLine (const BenchSettings& settings, const BenchResult& r)
{
    return std::string ("galdren-starts scenario=") + nameOf (settings.scenario)
           + " rate=" + std::to_string ((int) settings.sampleRate)
           + " block=" + std::to_string (settings.blockSize)
           + " every=" + std::to_string (settings.startEvery)
           + " starts=" + std::to_string (r.starts)
           + " start_median_cpu_us=" + fixed (r.startMedianCpuUs, 1)
           + " start_max_cpu_us=" + fixed (r.startMaxCpuUs, 1)
           + " playing_median_cpu_us=" + fixed (r.playingMedianCpuUs, 1)
           + " playing_max_cpu_us=" + fixed (r.playingMaxCpuUs, 1);
}

std::string formatTunerLine (const BenchSettings& settings, const BenchResult& r)
{
    return std::string ("galdren-tuner scenario=") + nameOf (settings.scenario)
           + " block=" + std::to_string (settings.blockSize)
           + " cpu_pct=" + fixed (r.tunerCpuPercent, 3)
           + " dropped_samples=" + std::to_string (r.tunerDroppedSamples)
           + " of=" + std::to_string (r.tunerPushedSamples)
           + " run_analysed=" + std::to_string (r.tunerRunAnalysedSamples);
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // The old file is deleted first, because a JUCE file output stream on an existing file appends
    // to it.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    // 32 bits per sample with the WAV format's float encoding; the channel count follows the
    // rendered buffer.
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

    // On failure the stream is still owned by its unique_ptr and is closed and freed with it.
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
