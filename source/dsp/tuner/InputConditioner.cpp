/*
 * Cleans a block in one pass: a one-pole DC blocker feeds the high-pass lane, whose output feeds
 * both low-pass lanes one step later. Filter and DC-blocker states carry across calls until
 * reset() clears them.
 */
#include "InputConditioner.h"

#include "dsp/shared/CpuDispatch.h"

void InputConditioner::setCoefficients (const BiquadCoefficients& highPass, const BiquadCoefficients& lowPassA, const BiquadCoefficients& lowPassB) noexcept
{
    filters.b0 = Floats { highPass.b0, lowPassA.b0, lowPassB.b0, 0.0f };
    filters.b1 = Floats { highPass.b1, lowPassA.b1, lowPassB.b1, 0.0f };
    filters.b2 = Floats { highPass.b2, lowPassA.b2, lowPassB.b2, 0.0f };
    filters.a1 = Floats { highPass.a1, lowPassA.a1, lowPassB.a1, 0.0f };
    filters.a2 = Floats { highPass.a2, lowPassA.a2, lowPassB.a2, 0.0f };
}

void InputConditioner::reset() noexcept
{
    filters.s1 = filters.s2 = Floats {};
    dcInput = dcOutput = 0.0f;
}

GALDREN_DISPATCHED void InputConditioner::process (const float* input, float* highPassed, float* lowPassedA, float* lowPassedB, int count) noexcept
{
    if (count <= 0)
        return;

    // A copy, so that the states stay in registers; lanes outside a step's mask keep theirs.
    auto lanes = filters;
    const auto highPassOnly = Lanes::Ints<4> { -1, 0, 0, 0 };
    const auto lowPassesOnly = Lanes::Ints<4> { 0, -1, -1, 0 };

    auto in = dcInput, out = dcOutput;
    // y = 0.995 y_prev + x - x_prev: a zero at DC with a pole just inside it.
    const auto blockDc = [&] (float x) {
        out = out * dcCoefficient + (x - in);
        in = x;
        return out;
    };

    // the low-passes take the high-pass's output of the step before
    auto fed = lanes.step (Floats { blockDc (input[0]), 0.0f, 0.0f, 0.0f }, highPassOnly)[0];
    highPassed[0] = fed;

    for (int i = 1; i < count; ++i)
    {
        const auto y = lanes.step (Floats { blockDc (input[i]), fed, fed, 0.0f }, true);
        highPassed[i] = y[0];
        // Written at i - 1, because these lanes took the high-pass output of sample i - 1.
        lowPassedA[i - 1] = y[1];
        lowPassedB[i - 1] = y[2];
        fed = y[0];
    }

    // This extra step gives the low-passes the block's last high-passed sample, and it leaves the
    // high-pass state where the next block expects it.
    const auto last = lanes.step (Floats { 0.0f, fed, fed, 0.0f }, lowPassesOnly);
    lowPassedA[count - 1] = last[1];
    lowPassedB[count - 1] = last[2];

    dcInput = in;
    dcOutput = out;
    lanes.snapToZero();
    filters = lanes;
}
