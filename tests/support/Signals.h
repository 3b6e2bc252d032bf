#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Test signals and measurements shared by the test programs. */
namespace testsignals
{
std::vector<float> sine (double sampleRate, double hz, int numSamples, float amplitude = 1.0f);
std::vector<float> impulse (int numSamples, int position = 0, float amplitude = 1.0f);

/** A sine whose frequency rises exponentially from fromHz to toHz over numSamples. */
std::vector<float> sweep (double sampleRate, double fromHz, double toHz, int numSamples, float amplitude = 1.0f);

/** Uniform white noise in -amplitude..amplitude, deterministic for a given seed. */
std::vector<float> noise (int numSamples, unsigned seed, float amplitude = 1.0f);

/** A plucked string (Karplus-Strong), deterministic for a given seed. */
std::vector<float> pluckedString (double sampleRate, double hz, int numSamples, float amplitude = 0.5f, unsigned seed = 1);

/** 6 s of a guitar DI: single notes, chords and palm-muted chugs, plucks peaking near -6 dBFS,
    each damped over its last 5 ms as a player's hand does. Deterministic. */
std::vector<float> guitarRiff (double sampleRate);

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

/** The energy of other - reference relative to the reference's, over every channel, in dB;
    -infinity when they are equal. */
double differenceDb (const std::vector<std::vector<float>>& reference, const std::vector<std::vector<float>>& other);
double differenceDb (const std::vector<float>& reference, const std::vector<float>& other);

bool allFinite (const float* data, int numSamples);
bool allFinite (const juce::AudioBuffer<float>& buffer);
} // namespace testsignals
