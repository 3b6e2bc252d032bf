#pragma once

#include "dsp/shared/Biquad.h"

/** The tuner's input cleaning: a DC blocker, then a high-pass, whose output feeds two low-passes.

    The three biquads run as lanes of one four-wide vector, the low-passes a sample behind the
    high-pass that feeds them, with the same arithmetic as Biquad::processSample lane by lane, so
    the outputs equal three Biquads run one after another. States within 1e-8 of zero are
    flushed after each run, as Biquad::snapToZero does. No allocation. */
class InputConditioner
{
public:
    void setCoefficients (const BiquadCoefficients& highPass, const BiquadCoefficients& lowPassA, const BiquadCoefficients& lowPassB) noexcept;
    void reset() noexcept;

    /** count input samples: the high-passed signal into highPassed, each low-pass of it into
        lowPassedA and lowPassedB. */
    void process (const float* input, float* highPassed, float* lowPassedA, float* lowPassedB, int count) noexcept;

private:
    using Lanes = float __attribute__ ((vector_size (4 * sizeof (float))));

    Lanes b0 {}, b1 {}, b2 {}, a1 {}, a2 {}; // lane 0 the high-pass, 1 and 2 the low-passes, 3 unused
    Lanes s1 {}, s2 {};
    float dcInput = 0.0f, dcOutput = 0.0f;
    static constexpr float dcCoefficient = 0.995f;
};
