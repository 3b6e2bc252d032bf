/*
 * Sets a fresh processor to the given parameters, prepares it mono in and stereo out, and renders
 * an impulse through it to measure its tail.
 */
#include "ImpulseTail.h"

#include "Signals.h"
#include "processor/ProcessorRunner.h"

#include <algorithm>

namespace impulsetail
{
Result measure (const Setting& setting, double maxSeconds, double sampleRate)
{
    GaldrenAudioProcessor processor;

    for (const auto& [id, value] : setting)
        processorrunner::setPlain (processor, id, value);

    processorrunner::prepare (processor, { "MonoToStereo", 1, 2, 0 }, sampleRate, 512);

    const auto reported = processor.getTailLengthSeconds();
    // For the render length, a reported 0.5 s gives 1.5, which is raised to 2.0; a reported 10 s
    // with maxSeconds 6 gives 6.
    const auto renderSeconds = std::clamp (reported + 1.0, 2.0, maxSeconds);
    const auto settle = (size_t) (0.25 * sampleRate);
    const auto input = testsignals::impulse ((int) settle + (int) (renderSeconds * sampleRate), (int) settle);

    auto output = processorrunner::render (processor, input, 512);
    for (auto& channel : output)
        channel.erase (channel.begin(), channel.begin() + (long) settle);

    return { reported,
             testsignals::secondsAboveRelativeToPeak (output, sampleRate, -60.0),
             testsignals::reverbTimeT20 (output, sampleRate) };
}
} // namespace impulsetail
