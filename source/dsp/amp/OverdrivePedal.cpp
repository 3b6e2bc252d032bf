/*
 * Overdrive that high-passes the signal and multiplies it by the ramped drive gain and
 * shaperDrive()'s factor. It then saturates it with tanh, runs it through mid peak, tone low-pass
 * and bite peak, and finishes with the volume gain and a fixed -10 dB. updateFilters() redesigns
 * the high-pass, tone and bite filters only when their cached inputs move; invalidated caches
 * force a redesign. While the switch ramp glides, the input is copied to dry and crossfaded with
 * the result.
 */
#include "OverdrivePedal.h"
#include "dsp/shared/CpuDispatch.h"

#include "../../processor/ParameterSnapshot.h"
#include "BlockOps.h"
#include "Waveshapers.h"
#include "dsp/shared/BiquadCascade.h"

#include <cmath>

void OverdrivePedal::prepare (double sampleRate) noexcept
{
    for (auto* g : {&driveGain, &fixedGain, &volumeGain})
        g->prepare (sampleRate);
    fixedGain.setGainDecibels (-10.0f);
    on.reset (sampleRate, 0.023);
    on.setCurrentAndTargetValue (0.0f);
    designFixedFilters (sampleRate);
    invalidateCaches();
    clearFilterStates();
}

void OverdrivePedal::clearFilterStates() noexcept
{
    for (auto* f : {&preHighPass, &midPeak, &toneLowPass, &bitePeak})
        f->reset();
}

void OverdrivePedal::reset() noexcept
{
    clearFilterStates();
    for (auto* g : {&driveGain, &fixedGain, &volumeGain})
        g->snapToTarget();
    on.setCurrentAndTargetValue (0.0f);
    invalidateCaches();
}

void OverdrivePedal::setSettling (bool shouldSettle) noexcept
{
    for (auto* g : {&driveGain, &fixedGain, &volumeGain})
        g->setSettling (shouldSettle);
    on.setSettling (shouldSettle);
}

// midPeak is designed only here; the other three get first designs that updateFilters() replaces
// once their invalidated caches ask for it.
void OverdrivePedal::designFixedFilters (double fs) noexcept
{
    preHighPass.setCoefficients (BiquadDesign::highPass (fs, 300.0f, 0.707f));
    // 10^0.075 is a 1.5 dB boost as linear gain.
    midPeak.setCoefficients (BiquadDesign::peak (fs, 1200.0f, 0.8f, std::pow (10.0f, 0.075f)));
    toneLowPass.setCoefficients (BiquadDesign::lowPass (fs, 2000.0f, 0.707f));
    bitePeak.setCoefficients (BiquadDesign::peak (fs, 2300.0f, 0.707f, 1.0f));
}

void OverdrivePedal::invalidateCaches() noexcept
{
    preHighPassCache.invalidate();
    bitePeakCache.invalidate();
    toneLowPassCache.invalidate();
}

void OverdrivePedal::updateFilters (const ParameterSnapshot& p, double fs) noexcept
{
    const auto highPassHz = p.overdrivePedalVintageMode ? 180.0f : 300.0f;
    if (preHighPassCache.changed ({highPassHz}))
        preHighPass.setCoefficients (BiquadDesign::highPass (fs, highPassHz, 0.7f));

    const auto t = p.overdrivePedalTone;
    // Tone 0..10 maps the low-pass from 300 Hz to 9 kHz and its Q from 0.7 to 1.2; for example, 5
    // gives 4650 Hz and 0.95.
    const auto toneHz = 300.0f + 8700.0f * t / 10.0f;
    const auto toneQ = 0.7f + 0.5f * t / 10.0f;
    if (toneLowPassCache.changed ({toneHz, toneQ}))
        toneLowPass.setCoefficients (BiquadDesign::lowPass (fs, toneHz, toneQ));

    // Each bite step adds 0.6 dB at 2.3 kHz; for example, 5 gives 3 dB.
    const auto biteDb = 0.6f * p.overdrivePedalBite;
    if (bitePeakCache.changed ({biteDb}))
        bitePeak.setCoefficients (BiquadDesign::peak (fs, 2300.0f, 0.7f, BlockOps::decibelsToGain (biteDb)));
}

float OverdrivePedal::shaperDrive (float d) noexcept
{
    // Two linear pieces meeting at 3.5 for drive 5: 2 at 0, 6 at 10.
    return d <= 5.0f ? 2.0f + 1.5f * d / 5.0f : 3.5f + 2.5f * (d - 5.0f) / 5.0f;
}

GALDREN_DISPATCHED void OverdrivePedal::process (float* x, int n, const ParameterSnapshot& p, float* dry) noexcept
{
    on.setTargetValue (p.tsDriveMode ? 1.0f : 0.0f);
    const bool fading = on.isSmoothing();
    if (! fading && on.getTargetValue() <= 0.5f)
        return;

    n = samplesBeforeOff (on, n, 0.5f);

    if (fading)
        std::copy (x, x + n, dry);

    const auto d = p.overdrivePedalDrive;
    // The drive gain is 2 dB at 0 plus 2.8 dB per step, 30 dB at 10.
    driveGain.setGainDecibels (2.0f + 2.8f * d);
    volumeGain.setGainDecibels (p.overdrivePedalVolume);

    BlockOps::filter (preHighPass, x, n);
    const auto drive = shaperDrive (d);
    driveGain.forEachGain (n, [x, drive] (int i, float g) { x[i] = x[i] * g * drive; });
    fastTanhBlock (x, n);

    BiquadCascade::process ({&midPeak, &toneLowPass, &bitePeak}, x, n);
    RampedGain::processInTurn (volumeGain, fixedGain, x, n);

    // Mixes the overdriven samples with dry along the switch ramp.
    if (fading)
        BlockOps::crossfade (x, dry, n, on);
}
