#pragma once

#include "dsp/cab/CabSlot.h"

#include "support/Signals.h"

#include <cmath>
#include <vector>

/** Impulse responses for the cab tests. Small ones: {1, tap}, two samples each; once scaled to
    their level (0.125 / sqrt (energy), see CabResponse) each passes DC at its own level, so the
    level of a steady DC input tells which response plays. Long ones: decaying noise bursts, with
    the exact convolution to hold a convolver's output to. */
namespace testirs
{
inline float dcLevel (float first, float tap)
{
    return 0.125f * (first + tap) / std::sqrt (first * first + tap * tap);
}

inline std::int16_t toPcm16 (float x)
{
    return static_cast<std::int16_t> (std::lround (std::min (x * 32768.0f, 32767.0f)));
}

/** A mono 16-bit PCM WAV file holding {1, tap}. */
inline juce::MemoryBlock makeWav (double sampleRate, float tap)
{
    const std::int16_t samples[] = { toPcm16 (1.0f), toPcm16 (tap) };
    const auto rate = static_cast<std::uint32_t> (sampleRate);

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (36 + static_cast<int> (sizeof (samples)));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1); // PCM
    out.writeShort (1); // mono
    out.writeInt (static_cast<int> (rate));
    out.writeInt (static_cast<int> (rate * 2));
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (sizeof (samples)));
    for (auto s : samples)
        out.writeShort (s);
    return out.getMemoryBlock();
}

/** The DC level a factory WAV made by makeWav plays at, after its 16-bit rounding. */
inline float factoryLevel (float tap)
{
    return dcLevel (toPcm16 (1.0f) / 32768.0f, toPcm16 (tap) / 32768.0f);
}

inline AmpCore::UserIRBank::IR makeUserIr (double sampleRate, float tap, const juce::String& name)
{
    AmpCore::UserIRBank::IR ir;
    ir.samples.setSize (1, 2);
    ir.samples.setSample (0, 0, 1.0f);
    ir.samples.setSample (0, 1, tap);
    ir.sampleRate = sampleRate;
    ir.name = name;
    ir.path = "/irs/" + name + ".wav";
    return ir;
}

/** WAV files kept alive for a slot's factory list. */
struct FactoryWavs
{
    FactoryWavs (double sampleRate, std::initializer_list<float> taps)
    {
        for (auto tap : taps)
            files.push_back (makeWav (sampleRate, tap));
    }

    std::vector<CabSlot::FactoryIr> list() const
    {
        std::vector<CabSlot::FactoryIr> irs;
        for (const auto& file : files)
            irs.push_back ({ file.getData(), static_cast<int> (file.getSize()) });
        return irs;
    }

    std::vector<juce::MemoryBlock> files;
};
/** length samples of noise decaying by 6 nepers over them. */
inline juce::AudioBuffer<float> decayingNoise (int length, unsigned seed)
{
    const auto burst = testsignals::noise (length, seed);
    juce::AudioBuffer<float> samples (1, length);

    for (int i = 0; i < length; ++i)
        samples.setSample (0, i, burst[(size_t) i] * std::exp (-6.0f * (float) i / (float) length));

    return samples;
}

/** The taps convolved with x, in double precision. */
inline std::vector<double> directConvolution (const juce::AudioBuffer<float>& taps, const std::vector<float>& x)
{
    std::vector<double> y (x.size(), 0.0);
    const auto* h = taps.getReadPointer (0);

    for (size_t i = 0; i < std::min (x.size(), (size_t) taps.getNumSamples()); ++i)
        for (size_t n = i; n < x.size(); ++n)
            y[n] += (double) h[i] * (double) x[n - i];

    return y;
}

/** How far a float convolution may lie from the exact one: a few roundings at the output's
    scale (the input's peak times the taps' root-sum-square). Transforms in single precision
    come to about a third of this. */
inline double roundingTolerance (const juce::AudioBuffer<float>& taps, float inputPeak)
{
    double energy = 0.0;
    for (int i = 0; i < taps.getNumSamples(); ++i)
        energy += (double) taps.getSample (0, i) * taps.getSample (0, i);
    return 2.0e-6 * std::sqrt (energy) * inputPeak;
}
} // namespace testirs
