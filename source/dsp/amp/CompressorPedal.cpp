#include "CompressorPedal.h"
#include "dsp/shared/CpuDispatch.h"

#include "../../processor/ParameterSnapshot.h"
#include "BlockOps.h"
#include "Waveshapers.h"
#include "dsp/shared/Log10fBatch.h"

#include <cmath>

void CompressorPedal::prepare (double sampleRate) noexcept
{
    detector.prepare ({sampleRate, 1, 1});
    detector.setAttackTime (1.0f);
    detector.setReleaseTime (100.0f);
    detector.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
    makeup.prepare (sampleRate);
    output.prepare (sampleRate);
    on.reset (sampleRate, 0.023);
    on.setCurrentAndTargetValue (0.0f);
}

void CompressorPedal::reset() noexcept
{
    detector.reset();
    makeup.snapToTarget();
    output.snapToTarget();
    on.setCurrentAndTargetValue (0.0f);
}

float CompressorPedal::gainReductionDb (float l, float log10OfL, float compression) noexcept
{
    const auto threshold = -10.0f - 3.0f * compression;
    const auto levelDb = l > 0.0f ? std::max (20.0f * log10OfL, -100.0f) : -100.0f;
    return levelDb > threshold ? 0.8333333f * (levelDb - threshold) : 0.0f;
}

GALDREN_DISPATCHED void CompressorPedal::process (float* x, int n, const ParameterSnapshot& p, float* dry) noexcept
{
    on.setTargetValue (p.dynaCompMode ? 1.0f : 0.0f);
    const bool fading = on.isSmoothing();
    if (! fading && on.getTargetValue() <= 0.5f)
        return;

    n = samplesBeforeOff (on, n, 0.5f);

    if (fading)
        std::copy (x, x + n, dry);

    makeup.setGainDecibels (3.0f + 0.9f * p.compPedalCompression);

    // The gains are worked out a chunk at a time, their logarithms and powers taken together.
    constexpr int chunk = 64;
    for (int start = 0; start < n; start += chunk)
    {
        const auto m = std::min (chunk, n - start);
        float levels[chunk], gains[chunk];
        detector.process (0, x + start, levels, m);
        for (int i = 0; i < m; ++i)
            levels[i] = gains[i] = levels[i] + 1.0e-9f;
        log10Block (gains, m);
        for (int i = 0; i < m; ++i)
            gains[i] = -gainReductionDb (levels[i], gains[i], p.compPedalCompression);
        BlockOps::decibelsToGains (gains, m);
        for (int i = 0; i < m; ++i)
            x[start + i] *= gains[i];
    }
    detector.snapToZero();

    makeup.process (x, n);
    output.setGainDecibels (p.compPedalOutput);
    output.forEachGain (n, [x] (int i, float g) { x[i] = x[i] * g * 1.8f; });
    fastTanhBlock (x, n);
    for (int i = 0; i < n; ++i)
        x[i] *= 0.63095737f;

    if (fading)
        BlockOps::crossfade (x, dry, n, on);
}
