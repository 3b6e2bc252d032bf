#include "HalfbandDecimator.h"

#include "dsp/shared/CpuDispatch.h"

#include <algorithm>
#include <cmath>

HalfbandDecimator::HalfbandDecimator()
{
    // Windowed sinc at a quarter of the rate (Blackman over the 4 * sideTaps - 1 taps), scaled to
    // a gain of 1 at DC; the even taps of a half-band are zero and its centre is one half.
    constexpr double pi = 3.14159265358979323846;
    constexpr int halfLength = 2 * sideTaps;
    double sum = 0.0;

    for (int k = 0; k < sideTaps; ++k)
    {
        const auto n = 2 * k + 1;
        const auto window = 0.42 + 0.5 * std::cos (pi * n / halfLength) + 0.08 * std::cos (2.0 * pi * n / halfLength);
        const auto tap = std::sin (pi * n / 2.0) / (pi * n) * window;
        taps[(size_t) k] = (float) tap;
        sum += 2.0 * tap;
    }

    for (auto& tap : taps)
        tap = (float) (tap * 0.5 / sum);
}

void HalfbandDecimator::prepare (int maxCount)
{
    odd.assign ((size_t) std::max (0, maxCount) / 2 + 2 * sideTaps + 1, 0.0f);
    stage.assign ((size_t) std::max (0, maxCount) / 2 + 1, 0.0f);
}

GALDREN_DISPATCHED int HalfbandDecimator::process (const float* input, int count, int factor, float* output)
{
    if ((int) stage.size() < count / 2 + 1)
        prepare (count);

    if (factor <= 1)
    {
        std::copy (input, input + count, output);
        return count;
    }

    // Every halving but the last alternates between the output and the stage buffer, so that
    // the last one writes the output.
    auto halvings = 0;
    while ((1 << halvings) < factor)
        ++halvings;

    const auto* from = input;
    for (int h = 0; h < halvings; ++h)
    {
        auto* to = ((halvings - 1 - h) % 2 == 0) ? output : stage.data();
        count = halve (from, count, to);
        from = to;
    }
    return count;
}

int HalfbandDecimator::halve (const float* input, int count, float* output) noexcept
{
    // out[i] = in[2i] / 2 + sum over k of taps[k] (in[2i - 2k - 1] + in[2i + 2k + 1])
    const auto outCount = (count + 1) / 2;
    const auto oddCount = count / 2;
    auto* const odds = odd.data() + sideTaps; // odds[i] = in[2i + 1], zero outside the window

    std::fill (odd.begin(), odd.begin() + sideTaps, 0.0f);
    for (int i = 0; i < oddCount; ++i)
        odds[i] = input[2 * i + 1];
    std::fill (odds + oddCount, odds + outCount + sideTaps, 0.0f);

    // tap by tap over the whole output: loops over consecutive samples
    for (int i = 0; i < outCount; ++i)
        output[i] = 0.5f * input[2 * i];
    for (int k = 0; k < sideTaps; ++k)
    {
        const auto tap = taps[(size_t) k];
        for (int i = 0; i < outCount; ++i)
            output[i] += tap * (odds[i - 1 - k] + odds[i + k]);
    }
    return outCount;
}
