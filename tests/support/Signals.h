#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Test signals and measurements shared by the test programs. */
namespace testsignals
{
std::vector<float> sine (double sampleRate, double hz, int numSamples, float amplitude = 1.0f);
std::vector<float> impulse (int numSamples, int position = 0, float amplitude = 1.0f);

/** Uniform white noise in -amplitude..amplitude, deterministic for a given seed. */
std::vector<float> noise (int numSamples, unsigned seed, float amplitude = 1.0f);

/** A plucked string (Karplus-Strong), deterministic for a given seed. */
std::vector<float> pluckedString (double sampleRate, double hz, int numSamples, float amplitude = 0.5f, unsigned seed = 1);

float peak (const float* data, int numSamples);
float rms (const float* data, int numSamples);
float rmsDb (const float* data, int numSamples);

/** Magnitude of the hz component (Goertzel), scaled so a sine of amplitude A reads A. */
double magnitudeAt (const float* data, int numSamples, double sampleRate, double hz);

/** RT60 from the T20 slope: a straight line fitted to the Schroeder decay curve (the energy of
    all channels integrated backwards from the end to sample `from`) between -5 and -25 dB. */
double reverbTimeT20 (const std::vector<std::vector<float>>& channels, double sampleRate, size_t from = 0);

/** Seconds from sample `from` until every channel stays under `db` (negative, e.g. -60)
    relative to the loudest sample of all channels; 0 when nothing after `from` reaches it. */
double secondsAboveRelativeToPeak (const std::vector<std::vector<float>>& channels, double sampleRate, double db, size_t from = 0);

bool allFinite (const float* data, int numSamples);
bool allFinite (const juce::AudioBuffer<float>& buffer);
} // namespace testsignals
