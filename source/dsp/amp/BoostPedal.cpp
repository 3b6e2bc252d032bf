/*
 * Adds a driven, soft-clipped copy of the signal back onto it in parallel. process() band-passes
 * the input into the wet scratch, shapes it through the ramped drive gain, and adds it to x scaled
 * by the product of the switch and amount ramps. updateFilters() redesigns the band-pass from the
 * frequency and drive knobs only when its cache reports a move. prepare() and reset() invalidate
 * that cache, so the next update always redesigns.
 */
#include "BoostPedal.h"
#include "dsp/shared/CpuDispatch.h"

#include "../../processor/ParameterSnapshot.h"
#include "BlockOps.h"
#include "Waveshapers.h"

void BoostPedal::prepare (double sampleRate) noexcept
{
    driveGain.prepare (sampleRate);
    on.reset (sampleRate, 0.023);
    amount.reset (sampleRate, 0.023);
    on.setCurrentAndTargetValue (0.0f);
    amount.setCurrentAndTargetValue (0.0f);
    designFixedFilters (sampleRate);
    invalidateCaches();
    bandPass.reset();
}

void BoostPedal::reset() noexcept
{
    bandPass.reset();
    driveGain.snapToTarget();
    on.setCurrentAndTargetValue (0.0f);
    invalidateCaches();
}

void BoostPedal::setSettling (bool shouldSettle) noexcept
{
    driveGain.setSettling (shouldSettle);
    for (auto* r : {&on, &amount})
        r->setSettling (shouldSettle);
}

void BoostPedal::designFixedFilters (double fs) noexcept
{
    bandPass.setCoefficients (BiquadDesign::bandPass (fs, 1000.0f, 0.5f));
}

void BoostPedal::updateFilters (const ParameterSnapshot& p, double fs) noexcept
{
    const auto hz = std::clamp (p.galFreq, 30.0f, 5000.0f);
    const auto drive = p.galDriveDb;
    // Q stays at 0.4 up to 12 dB of drive, then rises linearly to 1.0 at 24 dB and above; for
    // example, 18 dB gives 0.4 + 0.6 * 6 / 12 = 0.7.
    const auto q = drive <= 12.0f ? 0.4f : 0.4f + 0.6f * (std::min (drive, 24.0f) - 12.0f) / 12.0f;
    if (bandPassCache.changed ({hz, q}))
        bandPass.setCoefficients (BiquadDesign::bandPass (fs, hz, q));
}

GALDREN_DISPATCHED void BoostPedal::process (float* x, int n, const ParameterSnapshot& p, float* wet) noexcept
{
    on.setTargetValue (p.galOn ? 1.0f : 0.0f);
    amount.setTargetValue (p.galAmount);

    const bool gliding = on.isSmoothing() || amount.isSmoothing();
    // Nothing is added when neither ramp moves and the held mix is at or below 1e-4; the negated
    // comparison also treats a NaN product as silent.
    if (! gliding && ! (on.getCurrentValue() * amount.getCurrentValue() > 1.0e-4f))
        return;

    // Heading for silence: the boost stops where both glides end.
    if (! (on.getTargetValue() * amount.getTargetValue() > 1.0e-4f))
        n = std::min (n, std::max (on.getRemainingSteps(), amount.getRemainingSteps()));

    // The band-pass writes into wet, so x stays dry for the sum.
    BlockOps::filter (bandPass, x, wet, n);
    driveGain.setGainDecibels (p.galDriveDb);

    // While either ramp glides, the mix changes every sample, so the shaped copy is kept in wet
    // and mixed in a second loop that steps both ramps once per sample.
    if (gliding)
    {
        driveGain.forEachGainInBatches (n, [wet]<typename T> (int i, float g) { Lanes::store (wet + i, Waveshapers::softClipCurve (Lanes::load<T> (wet + i) * g)); });

        for (int i = 0; i < n; ++i)
            x[i] += on.getNextValue() * amount.getNextValue() * wet[i];
        return;
    }

    // The mix holds: shaped and mixed in one pass.
    const auto mix = on.getCurrentValue() * amount.getCurrentValue();
    driveGain.forEachGainInBatches (n, [x, wet, mix]<typename T> (int i, float g) {
        Lanes::store (x + i, Lanes::load<T> (x + i) + mix * Waveshapers::softClipCurve (Lanes::load<T> (wet + i) * g));
    });
}
