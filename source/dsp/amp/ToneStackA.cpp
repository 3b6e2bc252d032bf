/*
 * Designs and runs the glean channel's tone stack. update() maps each knob linearly to a dB gain
 * and redesigns only the filters whose gain moved, and both process paths run bass, mid and treble
 * in that order.
 */
#include "ToneStackA.h"
#include "dsp/shared/CpuDispatch.h"

#include "BlockOps.h"
#include "dsp/shared/BiquadCascade.h"

void ToneStackA::makeNeutral() noexcept
{
    for (auto* f : {&bass, &mid, &treble})
        f->setCoefficients ({});
}

void ToneStackA::invalidateCaches() noexcept
{
    for (auto* c : {&bassCache, &midCache, &trebleCache})
        c->invalidate();
    knobs.invalidate();
}

void ToneStackA::reset() noexcept
{
    for (auto* f : {&bass, &mid, &treble})
        f->reset();
}

void ToneStackA::update (double fs, float bassKnob, float midKnob, float trebleKnob) noexcept
{
    if (! knobs.changed ({bassKnob, midKnob, trebleKnob}))
        return;

    // Knob 0 gives -16 dB, 5 gives -2 dB and 10 gives +12 dB.
    const auto bassDb = 2.8f * bassKnob - 16.0f;
    if (bassCache.changed ({bassDb}))
        bass.setCoefficients (BiquadDesign::lowShelf (fs, 150.0f, 0.7f, BlockOps::decibelsToGain (bassDb)));

    // Mid runs from -20 dB at 0 to +10 dB at 10, and treble below runs from -12 to +12 dB.
    const auto midDb = 3.0f * midKnob - 20.0f;
    if (midCache.changed ({midDb}))
        mid.setCoefficients (BiquadDesign::peak (fs, 600.0f, 0.6f, BlockOps::decibelsToGain (midDb)));

    const auto trebleDb = 2.4f * trebleKnob - 12.0f;
    if (trebleCache.changed ({trebleDb}))
        treble.setCoefficients (BiquadDesign::highShelf (fs, 2500.0f, 0.7f, BlockOps::decibelsToGain (trebleDb)));
}

GALDREN_DISPATCHED void ToneStackA::processBlock (float* x, int n) noexcept
{
    BiquadCascade::process ({&bass, &mid, &treble}, x, n);
}

float ToneStackA::processSample (float x) noexcept
{
    return treble.processSample (mid.processSample (bass.processSample (x)));
}
