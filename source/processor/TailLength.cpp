#include "TailLength.h"

#include "ParameterIds.h"
#include "ParameterSnapshot.h"
#include "dsp/rack/RackDelay.h"
#include "dsp/shared/NormalisedMapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
namespace ids = ParameterIds;

// The fallbacks of every snapshot field.
const ParameterSnapshot snapshotDefaults;

// A tail is over once it stays this far below the output's peak.
constexpr double tailEndDb = 60.0;

// The reverb rings longer than its decay setting says once an amp's low end feeds it (its bass
// decays longer than the rest): over its decay, mix and shimmer settings an impulse takes up to
// about 1.9 times the reverb's formula to fall 60 dB below the output's peak.
constexpr double reverbTailMargin = 2.0;

// The shimmer's bloom rings for up to about 2.5 s after the predelay at any shimmer amount, even
// where the reverb itself is short.
constexpr double shimmerBloomSeconds = 3.0;

/** The time until the echoes fall tailEndDb below the loudest of them: one delay time for the
    first echo, then one per step of the loop's loss. Feedback that keeps the echoes alive has
    no end. A synced delay takes its longest time, as the host's tempo may change. */
double delayTailSeconds (float feedback, float timeMs, bool synced)
{
    const auto echoGain = (double) RackDelay::regenerationFor (feedback).echoGain();

    if (echoGain >= 1.0)
        return std::numeric_limits<double>::infinity();

    const auto seconds = (synced ? RackDelay::maxTimeMs : std::clamp ((double) timeMs, RackDelay::minTimeMs, RackDelay::maxTimeMs)) / 1000.0;
    const auto lossPerEchoDb = -20.0 * std::log10 (std::max (echoGain, 1.0e-6));
    return std::max (2.2, seconds * (1.0 + tailEndDb / lossPerEchoDb));
}
} // namespace

double tailLengthSeconds (const juce::AudioProcessorValueTreeState& parameters)
{
    const auto raw = [&parameters] (const char* id, float fallback) {
        return ParameterSnapshot::readValue (parameters.getRawParameterValue (id), fallback);
    };

    const auto& d = snapshotDefaults;
    double tail = 0.0;

    if (raw (ids::delayRackOn, 0.0f) > 0.5f)
        tail = delayTailSeconds (raw (ids::delayRackFeedback, d.delayRackFeedback), raw (ids::delayRackTime, d.delayRackTime), raw (ids::delayRackSync, 0.0f) > 0.5f);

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

        auto reverbTail = reverbTailMargin * (0.9f * shimmer + 0.2f + predelay + decaySeconds + extension);

        if (shimmer > 0.0f)
            reverbTail = std::max (reverbTail, predelay + shimmerBloomSeconds);

        tail = std::max (tail, reverbTail);
    }

    if (raw (ids::shortRoomMix, 0.0f) > 0.0f)
        tail = std::max (tail, 1.0);

    return tail;
}
