#include "Signals.h"

#include <algorithm>
#include <cmath>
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
    if (position >= 0 && position < numSamples)
        out[(size_t) position] = amplitude;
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
        line[index] = 0.996f * 0.5f * (line[index] + line[next]);
        out[(size_t) i] = amplitude * value;
        index = next;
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
    return numSamples > 0 ? (float) std::sqrt (sum / numSamples) : 0.0f;
}

float rmsDb (const float* data, int numSamples)
{
    return juce::Decibels::gainToDecibels (rms (data, numSamples), -200.0f);
}

double magnitudeAt (const float* data, int numSamples, double sampleRate, double hz)
{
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
    return 2.0 * std::sqrt (std::max (0.0, power)) / numSamples;
}

double reverbTimeT20 (const std::vector<std::vector<float>>& channels, double sampleRate, size_t from)
{
    const auto n = channels[0].size();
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
    const auto slope = (count * sumTDb - sumT * sumDb) / (count * sumTT - sumT * sumT);
    return -60.0 / slope;
}

double secondsAboveRelativeToPeak (const std::vector<std::vector<float>>& channels, double sampleRate, double db, size_t from)
{
    float loudest = 0.0f;
    for (const auto& channel : channels)
        for (auto x : channel)
            loudest = std::max (loudest, std::abs (x));

    const auto threshold = loudest * std::pow (10.0f, (float) db / 20.0f);
    size_t last = from;
    for (const auto& channel : channels)
        for (auto i = from; i < channel.size(); ++i)
            if (std::abs (channel[i]) > threshold)
                last = std::max (last, i);

    return (double) (last - from) / sampleRate;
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
