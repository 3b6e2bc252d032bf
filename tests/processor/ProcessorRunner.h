#pragma once

#include "files/FactoryPresetInstaller.h"
#include "processor/GaldrenAudioProcessor.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

/** Drives a processor the way a host does: bus layout, rate and block size, then blocks. */
namespace processorrunner
{
using Channels = std::vector<std::vector<float>>;

/** A bus layout with the processing mode it runs in ("MO" is 0, "ST" is 1). */
struct Layout
{
    const char* name;
    int ins;
    int outs;
    int monoStereoMode;
};

inline void PrintTo (const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

// Every accepted bus layout; stereo in and out in both modes.
inline const Layout layouts[] = {
    { "MonoToMono", 1, 1, 0 },
    { "MonoToStereo", 1, 2, 0 },
    { "StereoMO", 2, 2, 0 },
    { "StereoST", 2, 2, 1 },
};

/** The embedded factory preset of that file name ("Default.hux"); empty when there is none. */
inline FactoryPresetInstaller::EmbeddedPreset findFactoryPreset (const juce::String& fileName)
{
    for (const auto& preset : FactoryPresetInstaller::listEmbeddedPresets())
        if (preset.sourceFileName == fileName)
            return preset;

    return {};
}

/** A factory preset's file name as a test name: its letters and digits. */
inline std::string identifierOf (const juce::String& presetFileName)
{
    return presetFileName.upToLastOccurrenceOf (".", false, false).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString();
}

inline void setPlain (GaldrenAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);

    if (parameter == nullptr)
        throw std::invalid_argument (std::string ("no parameter ") + id);

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Sets the buses, the host's rate and block size and the mode, then prepares. */
inline void prepare (GaldrenAudioProcessor& processor, const Layout& layout, double sampleRate, int maximumBlockSize)
{
    const auto set = [] (int channels) { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };

    if (! processor.setBusesLayout ({ { set (layout.ins) }, { set (layout.outs) } }))
        throw std::invalid_argument (std::string ("layout refused: ") + layout.name);

    setPlain (processor, "monoStereoMode", (float) layout.monoStereoMode);
    processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor.prepareToPlay (sampleRate, maximumBlockSize);
}

/** The host's next block length, asked with the position of the block's first sample. */
using HostBlockSizes = std::function<int (int start)>;

/** One channel per input bus channel; a single channel is repeated onto every input. The blocks
    whose first sample hostBypassedAt names go through the host's bypass. Blocks are cut by
    nextBlockSize, each at most maximumBlockSize long (the size the host prepared). */
inline Channels renderInHostBlocks (GaldrenAudioProcessor& processor, const Channels& input, int maximumBlockSize, const HostBlockSizes& nextBlockSize, const std::function<bool (int)>& hostBypassedAt = {})
{
    const auto ins = processor.getTotalNumInputChannels();
    const auto outs = processor.getTotalNumOutputChannels();
    const auto length = (int) input.front().size();
    juce::AudioBuffer<float> buffer (std::max (ins, outs), maximumBlockSize);
    juce::MidiBuffer midi;
    Channels output ((size_t) outs, std::vector<float> ((size_t) length));

    for (int start = 0, n = 0; start < length; start += n)
    {
        n = std::clamp (nextBlockSize (start), 1, std::min (maximumBlockSize, length - start));
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();

        for (int c = 0; c < ins; ++c)
            buffer.copyFrom (c, 0, input[std::min ((size_t) c, input.size() - 1)].data() + start, n);

        if (hostBypassedAt && hostBypassedAt (start))
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        for (int c = 0; c < outs; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, output[(size_t) c].begin() + start);
    }

    return output;
}

/** As above in blocks of hostBlockSize (the last one shorter when the input ends). */
inline Channels render (GaldrenAudioProcessor& processor, const Channels& input, int hostBlockSize, const std::function<bool (int)>& hostBypassedAt = {})
{
    return renderInHostBlocks (processor, input, hostBlockSize, [hostBlockSize] (int) { return hostBlockSize; }, hostBypassedAt);
}

inline Channels render (GaldrenAudioProcessor& processor, const std::vector<float>& input, int hostBlockSize)
{
    return render (processor, Channels { input }, hostBlockSize);
}

inline float maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    auto worst = 0.0f;

    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));

    return worst;
}
} // namespace processorrunner
