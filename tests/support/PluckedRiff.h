#pragma once

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

/** The benchmark's test signal: sixteen plucked notes (Karplus-Strong) on the low strings, a
    quarter second each, looped for the given length, peaking near -8 dBFS. Deterministic. */
inline std::vector<float> makePluckedRiff (double sampleRate, double seconds)
{
    // E2 E2 G2 A2 E2 E2 D3 C3 B2 A2 G2 A2 E2 B2 E3 G3, a quarter second each.
    const double notes[] = { 82.41, 82.41, 98.0, 110.0, 82.41, 82.41, 146.83, 130.81, 123.47, 110.0, 98.0, 110.0, 82.41, 123.47, 164.81, 196.0 };
    const auto noteLength = (size_t) std::lround (0.25 * sampleRate);
    std::vector<float> out ((size_t) std::lround (seconds * sampleRate));
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-0.4f, 0.4f); // about -8 dBFS peaks after the first periods

    for (size_t start = 0, note = 0; start < out.size(); start += noteLength, note = (note + 1) % std::size (notes))
    {
        std::vector<float> line ((size_t) std::max (2L, std::lround (sampleRate / notes[note])));

        for (auto& s : line)
            s = noise (rng);

        for (size_t i = start, j = 0; i < std::min (out.size(), start + noteLength); ++i, j = (j + 1) % line.size())
        {
            out[i] = line[j];
            line[j] = 0.996f * 0.5f * (line[j] + line[(j + 1) % line.size()]);
        }
    }

    return out;
}
