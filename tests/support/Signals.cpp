/*
 * Builds deterministic test signals and measures audio for the tests: level, the magnitude at one
 * frequency, reverb decay time, tail length and the difference between two renders. The generators
 * return new float vectors, and the measurements only read raw arrays or per-channel vectors.
 * guitarRiff is made of pluckedString notes, and rmsDb builds on rms.
 */
#include "Signals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace testsignals
{
std::vector<float> sine (double sampleRate, double hz, int numSamples, float amplitude)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);
    return out;
}

std::vector<float> impulse (int numSamples, int position, float amplitude)
{
    std::vector<float> out ((size_t) numSamples, 0.0f);
    // A position outside the buffer gives all zeros instead of failing.
    if (position >= 0 && position < numSamples)
        out[(size_t) position] = amplitude;
    return out;
}

std::vector<float> sweep (double sampleRate, double fromHz, double toHz, int numSamples, float amplitude)
{
    // The phase of f(t) = fromHz (toHz / fromHz)^(t / T), integrated.
    const auto seconds = numSamples / sampleRate;
    // From 20 Hz to 20000 Hz, rise is ln 1000 ≈ 6.91, and the frequency is fromHz·e^(rise·t/T): 20
    // Hz at t = 0 and 20000 Hz at t = T.
    const auto rise = std::log (toHz / fromHz);
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / sampleRate;
        // Integrating 2π·fromHz·e^(rise·t/T) from 0 to t gives this expression, so the phase
        // starts at 0.
        const auto phase = juce::MathConstants<double>::twoPi * fromHz * seconds / rise * (std::exp (t / seconds * rise) - 1.0);
        out[(size_t) i] = amplitude * (float) std::sin (phase);
    }
    return out;
}

std::vector<float> noise (int numSamples, unsigned seed, float amplitude)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out ((size_t) numSamples);
    for (auto& x : out)
        x = dist (rng);
    return out;
}

std::vector<float> pluckedString (double sampleRate, double hz, int numSamples, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    // The delay line holds one period of the note and sets its pitch, with at least 2 samples: at
    // 48000 Hz, 82.41 Hz gives lround(582.45) = 582 samples.
    const auto period = std::max (2, (int) std::lround (sampleRate / hz));
    std::vector<float> line ((size_t) period);
    for (auto& s : line)
        s = noise (rng);

    std::vector<float> out ((size_t) numSamples);
    size_t index = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto next = (index + 1) % line.size();
        const auto value = line[index];
        // Each pass averages a sample with its neighbour and scales it by 0.996, so high
        // frequencies fade first and the note dies away.
        line[index] = 0.996f * 0.5f * (line[index] + line[next]);
        // The sample is output before it is updated, so the first period is the raw noise burst
        // times amplitude.
        out[(size_t) i] = amplitude * value;
        index = next;
    }
    return out;
}

std::vector<float> guitarRiff (double sampleRate)
{
    struct Pluck
    {
        double start, seconds;
        std::vector<double> hz;
    };
    const Pluck plucks[] = {
        { 0.0, 0.25, { 82.41 } },         { 0.25, 0.25, { 82.41 } },      { 0.5, 0.25, { 98.0 } },          { 0.75, 0.25, { 110.0 } },
        { 1.0, 0.5, { 82.41, 123.47 } },  { 1.5, 0.5, { 110.0, 164.81 } }, { 2.0, 0.25, { 146.83 } },        { 2.25, 0.25, { 130.81 } },
        { 2.5, 0.25, { 98.0 } },          { 2.75, 0.25, { 92.5 } },       { 3.0, 0.5, { 98.0, 146.83 } },   { 3.5, 0.25, { 196.0 } },
        { 3.75, 0.25, { 329.63 } },       { 4.0, 0.125, { 82.41 } },      { 4.125, 0.125, { 82.41 } },      { 4.25, 0.125, { 82.41 } },
        { 4.375, 0.125, { 82.41 } },      { 4.5, 1.5, { 82.41, 123.47, 164.81 } },
    };
    // Seconds become samples by rounding: 0.25 s at 48000 Hz is 12000 samples.
    const auto samples = [sampleRate] (double seconds) { return (int) std::lround (seconds * sampleRate); };

    std::vector<float> out ((size_t) samples (6.0), 0.0f);
    // Each note of each pluck takes the next seed, so every note gets its own noise burst while
    // the whole riff repeats exactly.
    unsigned seed = 11;
    for (const auto& pluck : plucks)
    {
        // 0.5 is split across the notes of a chord, so each of three chord notes plays at about
        // 0.167.
        const auto amplitude = 0.5f / (float) pluck.hz.size();
        for (auto hz : pluck.hz)
        {
            const auto note = pluckedString (sampleRate, hz, samples (pluck.seconds), amplitude, seed++);
            const auto start = (size_t) samples (pluck.start);
            const auto damp = (size_t) samples (0.005);
            for (size_t i = 0; i < note.size() && start + i < out.size(); ++i)
                out[start + i] += note[i] * std::min (1.0f, (float) (note.size() - i) / (float) damp);
        }
    }
    return out;
}

float peak (const float* data, int numSamples)
{
    float p = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        p = std::max (p, std::abs (data[i]));
    return p;
}

float rms (const float* data, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * data[i];
    // An empty range gives 0 instead of dividing by zero.
    return numSamples > 0 ? (float) std::sqrt (sum / numSamples) : 0.0f;
}

float rmsDb (const float* data, int numSamples)
{
    // Silence reads as the -200 dB floor rather than minus infinity.
    return juce::Decibels::gainToDecibels (rms (data, numSamples), -200.0f);
}

double magnitudeAt (const float* data, int numSamples, double sampleRate, double hz)
{
    // Goertzel keeps two state values; the final power formula gives the squared size of the
    // single frequency bin at hz without a full transform.
    const auto w = juce::MathConstants<double>::twoPi * hz / sampleRate;
    const auto coeff = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto s0 = data[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const auto power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // Clamping drops a slightly negative power caused by rounding; doubling and dividing by
    // numSamples makes a full-scale sine read over whole periods come out near 1.
    return 2.0 * std::sqrt (std::max (0.0, power)) / numSamples;
}

double reverbTimeT20 (const std::vector<std::vector<float>>& channels, double sampleRate, size_t from)
{
    const auto n = channels[0].size();
    // remaining[i] is the energy of all channels from sample i to the end, summed backwards; the
    // extra slot at n stays 0 and starts the sum.
    std::vector<double> remaining (n + 1, 0.0);
    for (auto i = n; i-- > from;)
    {
        remaining[i] = remaining[i + 1];
        for (const auto& channel : channels)
            remaining[i] += (double) channel[i] * channel[i];
    }

    double count = 0, sumT = 0, sumDb = 0, sumTT = 0, sumTDb = 0;
    for (size_t i = from; i < n; ++i)
    {
        // The curve is in dB relative to the energy at from, so it starts at 0 dB; only the points
        // between -5 and -25 dB enter the fit.
        const auto db = 10.0 * std::log10 (remaining[i] / remaining[from]);
        if (db > -5.0 || db < -25.0)
            continue;
        const auto t = (double) i / sampleRate;
        count += 1;
        sumT += t;
        sumDb += db;
        sumTT += t * t;
        sumTDb += t * db;
    }
    // Least-squares slope in dB per second, extended to a 60 dB fall: a slope of -30 dB/s gives 2
    // s.
    const auto slope = (count * sumTDb - sumT * sumDb) / (count * sumTT - sumT * sumT);
    return -60.0 / slope;
}

double secondsAboveRelativeToPeak (const std::vector<std::vector<float>>& channels, double sampleRate, double db, size_t from)
{
    float loudest = 0.0f;
    for (const auto& channel : channels)
        for (auto x : channel)
            loudest = std::max (loudest, std::abs (x));

    // The dB value becomes a fraction of the loudest sample: -60 dB is 0.001 times the peak.
    const auto threshold = loudest * std::pow (10.0f, (float) db / 20.0f);
    size_t last = from;
    for (const auto& channel : channels)
        for (auto i = from; i < channel.size(); ++i)
            if (std::abs (channel[i]) > threshold)
                last = std::max (last, i);

    // last starts at from, so a signal that never exceeds the threshold after from gives 0.
    return (double) (last - from) / sampleRate;
}

double differenceDb (const std::vector<std::vector<float>>& reference, const std::vector<std::vector<float>>& other)
{
    double signal = 0.0, error = 0.0;

    for (size_t c = 0; c < reference.size(); ++c)
    {
        for (size_t i = 0; i < reference[c].size(); ++i)
        {
            // The channel count and lengths follow reference; the squared differences of all
            // channels add into one error sum.
            const auto e = (double) other[c][i] - (double) reference[c][i];
            signal += (double) reference[c][i] * reference[c][i];
            error += e * e;
        }
    }

    // The 1e-30 floor keeps a silent reference from dividing by zero; identical inputs give
    // -infinity.
    return error > 0.0 ? 10.0 * std::log10 (error / std::max (signal, 1.0e-30)) : -std::numeric_limits<double>::infinity();
}

double differenceDb (const std::vector<float>& reference, const std::vector<float>& other)
{
    // Each vector is wrapped as a one-channel set and passed to the multichannel version.
    return differenceDb (std::vector<std::vector<float>> { reference }, std::vector<std::vector<float>> { other });
}

bool allFinite (const float* data, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (data[i]))
            return false;
    return true;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (! allFinite (buffer.getReadPointer (c), buffer.getNumSamples()))
            return false;
    return true;
}
} // namespace testsignals
