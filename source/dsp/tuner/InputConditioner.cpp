#include "InputConditioner.h"

#include "dsp/shared/CpuDispatch.h"

void InputConditioner::setCoefficients (const BiquadCoefficients& highPass, const BiquadCoefficients& lowPassA, const BiquadCoefficients& lowPassB) noexcept
{
    b0 = Lanes { highPass.b0, lowPassA.b0, lowPassB.b0, 0.0f };
    b1 = Lanes { highPass.b1, lowPassA.b1, lowPassB.b1, 0.0f };
    b2 = Lanes { highPass.b2, lowPassA.b2, lowPassB.b2, 0.0f };
    a1 = Lanes { highPass.a1, lowPassA.a1, lowPassB.a1, 0.0f };
    a2 = Lanes { highPass.a2, lowPassA.a2, lowPassB.a2, 0.0f };
}

void InputConditioner::reset() noexcept
{
    s1 = s2 = Lanes {};
    dcInput = dcOutput = 0.0f;
}

GALDREN_DISPATCHED void InputConditioner::process (const float* input, float* highPassed, float* lowPassedA, float* lowPassedB, int count) noexcept
{
    if (count <= 0)
        return;

    // One step of the three biquads; lanes outside `active` keep their states.
    auto z1 = s1, z2 = s2;
    const auto step = [&] (Lanes x, Lanes active) {
        const auto y = b0 * x + z1;
        const auto n1 = b1 * x - a1 * y + z2;
        const auto n2 = b2 * x - a2 * y;
        z1 = active != 0.0f ? n1 : z1;
        z2 = active != 0.0f ? n2 : z2;
        return y;
    };
    const auto highPassOnly = Lanes { 1.0f, 0.0f, 0.0f, 0.0f };
    const auto all = Lanes { 1.0f, 1.0f, 1.0f, 1.0f };
    const auto lowPassesOnly = Lanes { 0.0f, 1.0f, 1.0f, 0.0f };

    auto in = dcInput, out = dcOutput;
    const auto blockDc = [&] (float x) {
        out = out * dcCoefficient + (x - in);
        in = x;
        return out;
    };

    // the low-passes take the high-pass's output of the step before
    auto fed = step (Lanes { blockDc (input[0]), 0.0f, 0.0f, 0.0f }, highPassOnly)[0];
    highPassed[0] = fed;

    for (int i = 1; i < count; ++i)
    {
        const auto y = step (Lanes { blockDc (input[i]), fed, fed, 0.0f }, all);
        highPassed[i] = y[0];
        lowPassedA[i - 1] = y[1];
        lowPassedB[i - 1] = y[2];
        fed = y[0];
    }

    const auto last = step (Lanes { 0.0f, fed, fed, 0.0f }, lowPassesOnly);
    lowPassedA[count - 1] = last[1];
    lowPassedB[count - 1] = last[2];

    dcInput = in;
    dcOutput = out;
    // as juce::dsp::util::snapToZero: anything not beyond 1e-8 either way becomes 0
    const auto keep = [] (Lanes s) { return (s < -1.0e-8f) | (s > 1.0e-8f); };
    s1 = keep (z1) != 0 ? z1 : Lanes {};
    s2 = keep (z2) != 0 ? z2 : Lanes {};
}
