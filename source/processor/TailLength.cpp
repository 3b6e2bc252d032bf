#include "TailLength.h"

#include "ParameterIds.h"
#include "ParameterSnapshot.h"
#include "dsp/shared/NormalisedMapping.h"

#include <algorithm>

namespace
{
namespace ids = ParameterIds;

// The fallbacks of every snapshot field.
const ParameterSnapshot snapshotDefaults;
} // namespace

double tailLengthSeconds (const juce::AudioProcessorValueTreeState& parameters)
{
    const auto raw = [&parameters] (const char* id, float fallback) {
        return ParameterSnapshot::readValue (parameters.getRawParameterValue (id), fallback);
    };

    const auto& d = snapshotDefaults;
    double tail = raw (ids::delayRackOn, 0.0f) > 0.5f ? 2.2 : 0.0;

    if (raw (ids::reverbRackOn, 0.0f) > 0.5f)
    {
        const auto decay = std::clamp (raw (ids::reverbRackDecay, d.reverbRackDecay), 0.0f, 1.0f);
        const auto predelay = std::clamp (raw (ids::reverbRackPredelay, d.reverbRackPredelay) * 0.001f, 0.0f, 0.25f);
        const auto shimmer = std::clamp (raw (ids::reverbRackShimmer, d.reverbRackShimmer), 0.0f, 1.0f);

        const auto minSeconds = std::clamp (raw (ids::reverbRackDevLiteDecayMinSeconds, d.reverbRackDevLiteDecayMinSeconds), 0.05f, 20.0f);
        const auto midParameter = raw (ids::reverbRackDevLiteDecayMidSeconds, d.reverbRackDevLiteDecayMidSeconds);
        const auto midSeconds = minSeconds + 0.01f > midParameter ? minSeconds + 0.01f : std::min (midParameter, 20.0f);
        const auto maxParameter = raw (ids::reverbRackDevLiteDecayMaxSeconds, d.reverbRackDevLiteDecayMaxSeconds);
        const auto maxSeconds = midSeconds + 0.01f > maxParameter ? midSeconds + 0.01f : std::min (maxParameter, 10.0f);
        const auto decaySeconds = mapNormalisedWithMidpoint (decay, minSeconds, midSeconds, maxSeconds);

        // The tail extension fades in smoothly above decay 0.35.
        const auto t = std::clamp ((decay - 0.35f) / 0.65f, 0.0f, 1.0f);
        const auto extension = std::clamp ((3.0f - 2.0f * t) * t * t
                                               * std::clamp (raw (ids::reverbRackDevLiteTailExtMix, d.reverbRackDevLiteTailExtMix), 0.0f, 1.0f)
                                               * std::clamp (raw (ids::reverbRackDevLiteTailExtSend, d.reverbRackDevLiteTailExtSend), 0.0f, 1.0f)
                                               * 0.45f
                                               * std::clamp (raw (ids::reverbRackDevLiteTailExtRt60, d.reverbRackDevLiteTailExtRt60), 0.4f, 10.0f),
                                           0.0f,
                                           6.0f);

        const auto reverbTail = 0.9f * shimmer + 0.2f + predelay + decaySeconds + extension;
        tail = std::max (tail, static_cast<double> (reverbTail));
    }

    if (raw (ids::shortRoomMix, 0.0f) > 0.0f)
        tail = std::max (tail, 1.0);

    return tail;
}
