#include "dsp/rack/RackReverb.h"
#include "dsp/shared/NormalisedMapping.h"
#include "processor/GaldrenAudioProcessor.h"
#include "support/Signals.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double renderSeconds = 40.0;

/** The tail length the processor reports to the host for these reverb settings. */
double reportedTail (GaldrenAudioProcessor& processor, const ParameterSnapshot& p)
{
    const std::pair<const char*, float> values[] { { "reverbRackOn", 1.0f }, { "reverbRackDecay", p.reverbRackDecay },
                                                   { "reverbRackMix", p.reverbRackMix }, { "reverbRackShimmer", p.reverbRackShimmer } };
    for (const auto& [id, value] : values)
        processor.valueTreeState.getRawParameterValue (id)->store (value);
    return processor.getTailLengthSeconds();
}

/** An impulse response of the rack reverb, starting at the impulse (stereo). */
struct Response
{
    std::vector<float> left, right;

    /** Seconds until the output stays below the level (dBFS) for good. */
    double secondsAbove (double db) const
    {
        const auto threshold = std::pow (10.0, db / 20.0);
        size_t last = 0;
        for (size_t i = 0; i < left.size(); ++i)
            if (std::max (std::abs (left[i]), std::abs (right[i])) > threshold)
                last = i;
        return (double) last / sampleRate;
    }

    /** RT60 of the wet part (the dry impulse is the first sample alone, and is left out). */
    double rt60() const { return testsignals::reverbTimeT20 ({ left, right }, sampleRate, 1); }
};

Response render (const ParameterSnapshot& snapshot)
{
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };
    auto reverb = std::make_unique<RackReverb>();
    reverb->prepare (spec);

    auto push = [&] {
        reverb->setShimmer (snapshot.reverbRackShimmer);
        reverb->updateSettings (snapshot);
        reverb->setMix (snapshot.reverbRackMix);
        reverb->setEnabled (true);
    };
    push();
    reverb->start();

    // Let the switch-on ramps settle before the impulse.
    const int settle = 16 * blockSize;
    const auto total = (size_t) (renderSeconds * sampleRate) + settle;
    std::vector<float> left (total, 0.0f), right (total, 0.0f);
    left[settle] = right[settle] = 1.0f;

    for (size_t i = 0; i + blockSize <= total; i += blockSize)
    {
        push();
        float* channels[] { left.data() + i, right.data() + i };
        juce::dsp::AudioBlock<float> block (channels, 2, blockSize);
        reverb->process (juce::dsp::ProcessContextReplacing<float> (block), spec);
    }

    return { { left.begin() + settle, left.end() }, { right.begin() + settle, right.end() } };
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    GaldrenAudioProcessor processor;

    std::printf ("Impulse of 0 dBFS through the rack reverb (parameter defaults otherwise), 48 kHz.\n");
    std::printf ("%-6s %-6s %-8s %12s %12s %12s %12s %12s\n", "decay", "mix", "shimmer", "asked", "RT60 (T20)", "below -60dB", "below -80dB", "reported");
    for (auto shimmer : { 0.0f, 0.8f })
        for (auto mix : { 0.25f, 1.0f })
            for (auto decay : { 0.05f, 0.25f, 0.5f, 0.75f, 1.0f })
            {
                ParameterSnapshot snapshot;
                snapshot.reverbRackOn = true;
                snapshot.reverbRackDecay = decay;
                snapshot.reverbRackMix = mix;
                snapshot.reverbRackShimmer = shimmer;
                const auto response = render (snapshot);
                const auto asked = mapNormalisedWithMidpoint (decay, snapshot.reverbRackDevLiteDecayMinSeconds, snapshot.reverbRackDevLiteDecayMidSeconds,
                                                              snapshot.reverbRackDevLiteDecayMaxSeconds);
                std::printf ("%-6.2f %-6.2f %-8.2f %11.2fs %11.2fs %11.2fs %11.2fs %11.2fs\n", decay, mix, shimmer, asked, response.rt60(),
                             response.secondsAbove (-60.0), response.secondsAbove (-80.0), reportedTail (processor, snapshot));
            }
    return 0;
}
