#pragma once

#include "dsp/shared/Biquad.h"
#include "dsp/shared/BiquadLanes.h"

/** The tuner's input cleaning: a DC blocker, then a high-pass, whose output feeds two low-passes.

    The three biquads run as lanes of one four-wide batch (BiquadLanes), the low-passes a sample
    behind the high-pass that feeds them, so the outputs equal three Biquads run one after
    another. Tiny states are flushed after each run, as Biquad::snapToZero does.
    No allocation. */
class InputConditioner
{
public:
    void setCoefficients (const BiquadCoefficients& highPass, const BiquadCoefficients& lowPassA, const BiquadCoefficients& lowPassB) noexcept;
    void reset() noexcept;

    /** count input samples: the high-passed signal into highPassed, each low-pass of it into
        lowPassedA and lowPassedB. */
    void process (const float* input, float* highPassed, float* lowPassedA, float* lowPassedB, int count) noexcept;

private:
    using Floats = Lanes::Floats<4>;

    BiquadLanes<Floats> filters; // lane 0 the high-pass, 1 and 2 the low-passes, 3 unused
    float dcInput = 0.0f, dcOutput = 0.0f;
    static constexpr float dcCoefficient = 0.995f;
};
