// Measures the tuner analysis cost as a share of one core: it analyses a few seconds of guitar-like
// input at 48 kHz through the engine's per-hop entry and divides the time taken by the audio length.
#include "dsp/tuner/TunerEngine.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace
{
constexpr double sampleRate = 48000.0;

// CPU time of this thread: the machine may be shared, so wall time would count other work.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** Plucked notes (Karplus-Strong) one after another, low E to high E. */
std::vector<float> pluckedNotes (double seconds)
{
    std::vector<float> out ((size_t) (seconds * sampleRate));
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
    const auto noteLength = out.size() / 6;

    for (size_t n = 0; n < 6; ++n)
    {
        std::vector<float> line ((size_t) std::lround (sampleRate / notes[n]));
        for (auto& s : line)
            s = noise (rng);

        for (size_t i = 0, j = 0; i < noteLength; ++i, j = (j + 1) % line.size())
        {
            out[n * noteLength + i] = line[j];
            line[j] = 0.998f * 0.5f * (line[j] + line[(j + 1) % line.size()]);
        }
    }
    return out;
}

double shareOfOneCore (const std::vector<float>& input, bool fast)
{
    TunerFifo fifo (1 << 16);
    TunerResult result;
    TunerEngine engine (&fifo, &result);
    engine.prepare (sampleRate);
    engine.setFastMode (fast);

    constexpr int block = 512;
    auto busy = 0.0;

    for (size_t pos = 0; pos + block <= input.size(); pos += block)
    {
        fifo.push (input.data() + pos, block);
        const auto start = threadSeconds();
        while (engine.runPass() != TunerEngine::Pass::idle)
        {
        }
        busy += threadSeconds() - start;
    }

    return busy / ((double) input.size() / sampleRate);
}
} // namespace

int main()
{
    const auto input = pluckedNotes (12.0);

    for (const auto fast : { false, true })
    {
        auto best = 1.0e9;
        for (int run = 0; run < 3; ++run)
            best = std::min (best, shareOfOneCore (input, fast));
        std::printf ("%s mode: %.3f %% of one core at 48 kHz\n", fast ? "fast" : "normal", 100.0 * best);
    }
    return 0;
}
