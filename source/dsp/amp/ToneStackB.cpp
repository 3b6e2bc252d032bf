/*
 * Designs and runs the 7170 channel's split tone stack. Each update part first checks its own knob
 * inputs, maps the knobs piecewise around the centre value 5 to dB gains, and redesigns a filter
 * only when its cache sees that filter's gain, frequency or mode move. The bass knob feeds both
 * the preamp shelves and the post-power low peak. designNeutral gives every filter unity gain.
 */
#include "ToneStackB.h"
#include "dsp/shared/CpuDispatch.h"

#include "BlockOps.h"
#include "dsp/shared/BiquadCascade.h"

void ToneStackB::designNeutral (double fs) noexcept
{
    lowCut.setCoefficients (BiquadDesign::lowShelf (fs, 200.0f, 0.7f, 1.0f));
    lowBoost.setCoefficients (BiquadDesign::lowShelf (fs, 120.0f, 0.7f, 1.0f));
    mid.setCoefficients (BiquadDesign::peak (fs, 350.0f, 0.5f, 1.0f));
    highPeak.setCoefficients (BiquadDesign::peak (fs, 6200.0f, 0.2f, 1.0f));
    lowPeak.setCoefficients (BiquadDesign::peak (fs, 70.0f, 0.9f, 1.0f));
    treble.setCoefficients (BiquadDesign::peak (fs, 3200.0f, 0.4f, 1.0f));
}

void ToneStackB::invalidateCaches() noexcept
{
    for (auto* c : {&lowCutCache, &lowBoostCache, &highPeakCache, &lowPeakCache})
        c->invalidate();
    midCache.invalidate();
    trebleCache.invalidate();
    lowInputs.invalidate();
    midInputs.invalidate();
    postPowerInputs.invalidate();
}

void ToneStackB::reset() noexcept
{
    for (auto* f : {&lowCut, &lowBoost, &mid, &highPeak, &lowPeak, &treble})
        f->reset();
}

void ToneStackB::updateLow (double fs, float bass) noexcept
{
    if (! lowInputs.changed ({bass}))
        return;

    using BlockOps::decibelsToGain;

    // Below knob 5 only the 200 Hz cut acts, from -18 dB at 0 to 0 dB at 5. From 5 up only the 120
    // Hz boost acts, reaching +8 dB at 10, so knob 7.5 gives +4 dB.
    const auto lowCutDb = bass < 5.0f ? 18.0f * bass / 5.0f - 18.0f : 0.0f;
    if (lowCutCache.changed ({lowCutDb}))
        lowCut.setCoefficients (BiquadDesign::lowShelf (fs, 200.0f, 0.7f, decibelsToGain (lowCutDb)));

    const auto lowBoostDb = bass < 5.0f ? 0.0f : 8.0f * (bass - 5.0f) / 5.0f;
    if (lowBoostCache.changed ({lowBoostDb}))
        lowBoost.setCoefficients (BiquadDesign::lowShelf (fs, 120.0f, 0.5f, decibelsToGain (lowBoostDb)));
}

void ToneStackB::updateMid (double fs, float midKnob) noexcept
{
    if (! midInputs.changed ({midKnob}))
        return;

    using BlockOps::decibelsToGain;

    // The peak jumps from 400 Hz to 700 Hz at knob 5, where the gain is 0 dB from either side; it
    // is -4.8 dB at 0 and +4 dB at 10. The cache keys on both values, so a jump in frequency alone
    // still redesigns.
    const auto midHz = midKnob < 5.0f ? 400.0f : 700.0f;
    const auto midDb = midKnob < 5.0f ? 4.8f * midKnob / 5.0f - 4.8f : 4.0f * (midKnob - 5.0f) / 5.0f;
    if (midCache.changed ({midDb, midHz}))
        mid.setCoefficients (BiquadDesign::peak (fs, midHz, 0.6f, decibelsToGain (midDb)));
}

void ToneStackB::updatePostPower (double fs, float bass, float trebleKnob, int trebleMode) noexcept
{
    if (! postPowerInputs.changed ({bass, trebleKnob, static_cast<float> (trebleMode)}))
        return;

    using BlockOps::decibelsToGain;

    // The 70 Hz peak runs from -6 dB at knob 0 to +4 dB at 10.
    const auto lowPeakDb = bass < 5.0f ? 6.0f * bass / 5.0f - 6.0f : 4.0f * (bass - 5.0f) / 5.0f;
    if (lowPeakCache.changed ({lowPeakDb}))
        lowPeak.setCoefficients (BiquadDesign::peak (fs, 70.0f, 0.9f, decibelsToGain (lowPeakDb)));

    // The high peak runs from -4.5 dB at 0 to +4.05 dB at 10.
    const auto highPeakDb = 8.55f * trebleKnob / 10.0f - 4.5f;
    if (highPeakCache.changed ({highPeakDb}))
        highPeak.setCoefficients (BiquadDesign::peak (fs, 6200.0f, 0.2f, decibelsToGain (highPeakDb)));

    const auto trebleDb = trebleKnob <= 5.0f ? 2.0f * trebleKnob / 5.0f - 2.0f : 2.88f * (trebleKnob - 5.0f) / 5.0f;
    // The mode is part of the treble key, so switching between bell and shelf redesigns even at
    // the same gain; treble runs from -2 dB at 0 to +2.88 dB at 10.
    if (trebleCache.changed ({trebleDb, static_cast<float> (trebleMode)}))
        treble.setCoefficients (trebleMode == 1 ? BiquadDesign::highShelf (fs, 2300.0f, 0.707f, decibelsToGain (trebleDb))
                                                : BiquadDesign::peak (fs, 3200.0f, 0.4f, decibelsToGain (trebleDb)));
}

GALDREN_DISPATCHED void ToneStackB::processLowBlock (float* x, int n) noexcept
{
    BiquadCascade::process ({&lowCut, &lowBoost}, x, n);
}

float ToneStackB::processLowSample (float x) noexcept
{
    return lowBoost.processSample (lowCut.processSample (x));
}

GALDREN_DISPATCHED void ToneStackB::processMidBlock (float* x, int n) noexcept
{
    BlockOps::filter (mid, x, n);
}
