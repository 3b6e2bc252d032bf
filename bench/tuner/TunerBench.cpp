// The tuner's analysis on plucked notes at 48 kHz, driven through the engine's per-hop entry
// (usage below).
#include "dsp/tuner/TunerEngine.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double noteSeconds = 1.0;
constexpr double gapSeconds = 0.5; // silence after each note: long enough for the tuner to forget it

// Printed on --help, and after a wrong argument.
constexpr const char* usage = R"(usage: galdren_tuner_bench            share of one core (thread CPU time per audio second)
       galdren_tuner_bench --readings every reading, normal then fast mode, and per note
                                      the time to the first reading and its error in cents
       galdren_tuner_bench --analyse MODE [--no-gaps]
                                      one pass over the notes in MODE (normal or fast), for
                                      an instruction count (bench/tuner/count); --no-gaps
                                      plays the notes one after another without silence
       galdren_tuner_bench --help
)";

// low B of a seven-string and drop D to the top of the neck
constexpr double noteHz[] = { 61.74, 73.42, 110.0, 146.83, 246.94, 329.63, 659.26, 1318.51 };
constexpr int noteCount = (int) std::size (noteHz);

int noteStart (int note, double gap = gapSeconds)
{
    return (int) std::lround (note * (noteSeconds + gap) * sampleRate);
}

/** The pitch the string below sounds: each sample comes back averaged with the one after it,
    half a sample sooner than the line's length. */
double stringHz (double hz)
{
    return sampleRate / ((double) std::lround (sampleRate / hz) - 0.5);
}

/** Plucked notes (Karplus-Strong), each followed by `gap` seconds of silence. */
std::vector<float> pluckedNotes (double gap)
{
    std::vector<float> out ((size_t) noteStart (noteCount, gap));
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (int n = 0; n < noteCount; ++n)
    {
        std::vector<float> line ((size_t) std::lround (sampleRate / noteHz[n]));
        for (auto& s : line)
            s = noise (rng);

        const auto start = (size_t) noteStart (n, gap);
        for (size_t i = 0, j = 0; i < (size_t) (noteSeconds * sampleRate); ++i, j = (j + 1) % line.size())
        {
            out[start + i] = line[j];
            line[j] = 0.998f * 0.5f * (line[j] + line[(j + 1) % line.size()]);
        }
    }
    return out;
}

struct Timed
{
    double seconds; // end of the window the reading was made from
    TunerReading reading;
};

/** Feeds the input in blocks and calls onReading for each analysis; returns the thread CPU time spent. */
template <typename OnReading>
double analyse (const std::vector<float>& input, bool fast, size_t block, OnReading&& onReading)
{
    TunerFifo fifo (1 << 16);
    TunerResult result;
    TunerEngine engine (&fifo, &result);
    engine.prepare (sampleRate);
    engine.setFastMode (fast);

    auto busy = 0.0;
    const auto threadSeconds = []
    {
        // CPU time of this thread: the machine may be shared, so wall time would count other work.
        timespec t{};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    };

    for (size_t pos = 0; pos + block <= input.size(); pos += block)
    {
        fifo.push (input.data() + pos, (int) block);

        for (;;)
        {
            const auto start = threadSeconds();
            const auto pass = engine.runPass();
            busy += threadSeconds() - start;

            if (pass == TunerEngine::Pass::idle)
                break;
            if (pass == TunerEngine::Pass::analysed)
                onReading (Timed{ (double) (pos + block) / sampleRate, result.read() });
        }
    }
    return busy;
}

void printReadings (const std::vector<float>& input)
{
    for (const auto fast : { false, true })
    {
        const auto* mode = fast ? "fast" : "normal";
        std::vector<Timed> readings;
        // small blocks: a reading's time is that of the block that completed its window
        analyse (input, fast, 16, [&] (const Timed& t)
                 { readings.push_back (t); });

        for (const auto& [seconds, r] : readings)
            std::printf ("%s %.4f valid=%d note=%d hz=%.4f cents=%.3f conf=%.4f level=%.4f\n", mode, seconds, r.valid ? 1 : 0, r.midiNote, r.frequencyHz, r.cents, r.confidence, r.level);

        for (int n = 0; n < noteCount; ++n)
        {
            const auto onset = noteStart (n) / sampleRate;
            const auto end = onset + noteSeconds;
            auto first = -1.0, worstCents = 0.0;
            // windows wholly within the note: those reaching into the silence may read anything
            for (const auto& [seconds, r] : readings)
                if (r.valid && seconds >= onset && seconds <= end)
                {
                    if (first < 0.0)
                        first = seconds - onset;
                    worstCents = std::max (worstCents, std::abs (1200.0 * std::log2 (r.frequencyHz / stringHz (noteHz[n]))));
                }
            std::printf ("%s note %.2f Hz: first reading after %.4f s, largest frequency error %.3f cents\n", mode, noteHz[n], first, worstCents);
        }
    }
}

void printShareOfOneCore (const std::vector<float>& input)
{
    for (const auto fast : { false, true })
    {
        auto best = 1.0e9;
        for (int run = 0; run < 3; ++run)
            best = std::min (best, analyse (input, fast, 512, [] (const Timed&) {}) / ((double) input.size() / sampleRate));
        std::printf ("%s mode: %.3f %% of one core at 48 kHz\n", fast ? "fast" : "normal", 100.0 * best);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const std::string option = argc > 1 ? argv[1] : "";

    if (option == "--help" || option == "-h")
    {
        std::fputs (usage, stdout);
        return 0;
    }

    const auto input = pluckedNotes (argc > 3 && std::strcmp (argv[3], "--no-gaps") == 0 ? 0.0 : gapSeconds);

    if (option == "--readings")
    {
        printReadings (input);
    }
    else if (option == "--analyse" && argc > 2)
    {
        analyse (input, std::strcmp (argv[2], "fast") == 0, 512, [] (const Timed&) {});
        std::printf ("%.1f s of audio\n", (double) input.size() / sampleRate);
    }
    else if (option.empty())
    {
        printShareOfOneCore (input);
    }
    else
    {
        std::fputs (usage, stderr);
        return 2;
    }
    return 0;
}
