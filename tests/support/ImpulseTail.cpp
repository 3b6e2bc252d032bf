#include "ImpulseTail.h"

#include "Signals.h"
#include "processor/GaldrenAudioProcessor.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace impulsetail
{
Result measure (const Setting& setting, double maxSeconds, double sampleRate)
{
    constexpr int blockSize = 512;
    GaldrenAudioProcessor processor;

    for (const auto& [id, value] : setting)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        if (parameter == nullptr)
            throw std::invalid_argument (std::string ("no parameter ") + id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::stereo() } });
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto reported = processor.getTailLengthSeconds();
    const auto renderSeconds = std::clamp (reported + 1.0, 2.0, maxSeconds);
    const auto settle = (int) (0.25 * sampleRate);
    const auto total = settle + (int) (renderSeconds * sampleRate);
    std::vector<std::vector<float>> output (2, std::vector<float> ((size_t) (total - settle)));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const auto n = std::min (blockSize, total - start);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        if (start <= settle && settle < start + n)
            buffer.setSample (0, settle - start, 1.0f);

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = std::max (0, settle - start); i < n; ++i)
                output[(size_t) c][(size_t) (start + i - settle)] = buffer.getSample (c, i);
    }

    return { reported,
             testsignals::secondsAboveRelativeToPeak (output, sampleRate, -60.0),
             testsignals::reverbTimeT20 (output, sampleRate) };
}
} // namespace impulsetail
