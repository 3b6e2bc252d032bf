/*
 * Compresses above a threshold set by the compression knob, then drives the result into a tanh
 * stage. process() works in chunks of up to 256 samples. The peak detector's levels go to dB and
 * are reduced by 0.8333 of their excess over the threshold, which makes the ratio 6:1. They are
 * turned back into gains, multiplied with the makeup and output ramps and a fixed 1.8, then tanh'd
 * and scaled by 0.63095737. While the switch ramp glides, the input is first copied to dry and
 * crossfaded with the result at the end.
 */
#include "CompressorPedal.h"
#include "dsp/shared/CpuDispatch.h"

#include "../../processor/ParameterSnapshot.h"
#include "BlockOps.h"
#include "Waveshapers.h"
#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/Log10fBatch.h"

#include <cmath>

namespace
{
/** Gain reduction in dB for detector levels l = level + 1e-9 and their log10, a sample or a
    batch at a time. */
template <typename T>
T gainReductionDb (T l, T log10OfL, float compression) noexcept
{
    // The threshold falls 3 dB per knob step. With compression 5 it is -25 dB: a level of -13 dB
    // is 12 dB over and loses 0.8333 * 12 = 10 dB, ending 2 dB above the threshold.
    const auto threshold = -10.0f - 3.0f * compression;
    const auto floor = Lanes::splat<T> (-100.0f);
    // Levels at or below zero, and those under -100 dB, read as -100 dB.
    const auto levelDb = Lanes::select (l > 0.0f, Lanes::max (20.0f * log10OfL, floor), floor);
    return Lanes::select (levelDb > threshold, 0.8333333f * (levelDb - threshold), T {});
}
} // namespace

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

void CompressorPedal::setSettling (bool shouldSettle) noexcept
{
    for (auto* g : {&makeup, &output})
        g->setSettling (shouldSettle);
    on.setSettling (shouldSettle);
}

GALDREN_DISPATCHED void CompressorPedal::process (float* x, int n, const ParameterSnapshot& p, float* dry) noexcept
{
    on.setTargetValue (p.dynaCompMode ? 1.0f : 0.0f);
    const bool fading = on.isSmoothing();
    // Switched off and not fading, the signal passes unchanged.
    if (! fading && on.getTargetValue() <= 0.5f)
        return;

    n = samplesBeforeOff (on, n, 0.5f);

    if (fading)
        std::copy (x, x + n, dry);

    // The makeup rises with compression: 3 dB at 0, plus 0.9 dB per step.
    makeup.setGainDecibels (3.0f + 0.9f * p.compPedalCompression);
    output.setGainDecibels (p.compPedalOutput);
    const auto compression = p.compPedalCompression;

    // The gains are worked out a chunk at a time, their logarithms and powers taken together.
    constexpr int chunk = 256;
    for (int start = 0; start < n; start += chunk)
    {
        const auto m = std::min (chunk, n - start);
        const auto y = x + start;
        float levels[chunk], gains[chunk];
        detector.process (0, y, levels, m);
        for (int i = 0; i < m; ++i)
            levels[i] = gains[i] = levels[i] + 1.0e-9f;
        log10Block (gains, m);
        Lanes::forEachBatchAtBuildWidth (m, [&]<typename T> (int i) {
            Lanes::store (gains + i, -gainReductionDb (Lanes::load<T> (levels + i), Lanes::load<T> (gains + i), compression));
        });
        BlockOps::decibelsToGains (gains, m);

        // While the output ramp glides, each of the two gains is stepped in its own pass;
        // otherwise its held target is folded into a single pass.
        if (output.getRamp().isSmoothing())
        {
            makeup.forEachGain (m, [y, &gains] (int i, float g) { gains[i] = y[i] * gains[i] * g; });
            output.forEachGain (m, [y, &gains] (int i, float g) { y[i] = gains[i] * g * 1.8f; });
        }
        else
        {
            // The output level holds: the same products in one pass.
            makeup.forEachGain (m, [y, &gains, level = output.getRamp().getTargetValue()] (int i, float g) { y[i] = y[i] * gains[i] * g * level * 1.8f; });
        }
        fastTanhBlock (y, m);
        BlockOps::scale (y, m, 0.63095737f);
    }
    detector.snapToZero();

    // Mixes the compressed samples with dry along the switch ramp.
    if (fading)
        BlockOps::crossfade (x, dry, n, on);
}
