#include "HalfbandDecimator.h"

#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/Lanes.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The decimation's batches, eight samples wide in every build. */
constexpr int batch = 8;
} // namespace

HalfbandDecimator::HalfbandDecimator()
    : lastTaps (design<sideTaps>()),
      earlyTaps (design<earlySideTaps>())
{
}

template <std::size_t halfTaps>
std::array<float, halfTaps> HalfbandDecimator::design()
{
    // Windowed sinc at a quarter of the rate (Blackman over the 4 * halfTaps - 1 taps), scaled to
    // a gain of 1 at DC; the even taps of a half-band are zero and its centre is one half.
    constexpr double pi = 3.14159265358979323846;
    constexpr int halfLength = 2 * (int) halfTaps;
    std::array<double, halfTaps> taps {};
    double sum = 0.0;

    for (int k = 0; k < (int) halfTaps; ++k)
    {
        const auto n = 2 * k + 1;
        const auto window = 0.42 + 0.5 * std::cos (pi * n / halfLength) + 0.08 * std::cos (2.0 * pi * n / halfLength);
        taps[(size_t) k] = std::sin (pi * n / 2.0) / (pi * n) * window;
        sum += 2.0 * taps[(size_t) k];
    }

    std::array<float, halfTaps> scaled {};
    for (size_t k = 0; k < taps.size(); ++k)
        scaled[k] = (float) (taps[k] * 0.5 / sum);
    return scaled;
}

void HalfbandDecimator::prepare (int maxCount)
{
    // rounded up to whole batches, which the loops may run into
    const auto half = (size_t) std::max (0, maxCount) / 2 + batch + 1;
    evens.assign (half, 0.0f);
    odds.assign (half + 2 * sideTaps, 0.0f);
    stage.assign (half, 0.0f);
}

GALDREN_DISPATCHED int HalfbandDecimator::process (const float* input, int count, int factor, float* output)
{
    if ((int) stage.size() < count / 2 + batch + 1)
        prepare (count); // only for windows longer than prepared for

    if (factor <= 1)
    {
        std::copy (input, input + count, output);
        return count;
    }

    // The halvings alternate between the output and the stage buffer so that the last one
    // writes the output.
    auto halvings = 0;
    while ((1 << halvings) < factor)
        ++halvings;

    const auto* from = input;
    for (int h = 0; h < halvings; ++h)
    {
        auto* to = ((halvings - 1 - h) % 2 == 0) ? output : stage.data();
        count = h == halvings - 1 ? halve (from, count, to, lastTaps) : halve (from, count, to, earlyTaps);
        from = to;
    }
    return count;
}

template <std::size_t halfTaps>
int HalfbandDecimator::halve (const float* input, int count, float* output, const std::array<float, halfTaps>& taps) noexcept
{
    // out[i] = in[2i] / 2 + sum over k of taps[k] (in[2i - 2k - 1] + in[2i + 2k + 1])
    using Lanes::load;
    using Lanes::store;
    using Floats = Lanes::Floats<batch>;
    const auto outCount = (count + 1) / 2;
    const auto oddCount = count / 2;
    auto* const odd = odds.data() + (int) sideTaps; // odd[i] = in[2i + 1], zero outside the window
    auto* const even = evens.data();

    const auto evenLanes = Lanes::Ints<batch> { 0, 2, 4, 6, 8, 10, 12, 14 };
    const auto oddLanes = evenLanes + 1;
    auto i = 0;
    for (; 2 * (i + batch) <= count; i += batch)
    {
        const auto a = load<Floats> (input + 2 * i), b = load<Floats> (input + 2 * i + batch);
        store (even + i, __builtin_shuffle (a, b, evenLanes));
        store (odd + i, __builtin_shuffle (a, b, oddLanes));
    }
    for (; i < outCount; ++i)
    {
        even[i] = input[2 * i];
        odd[i] = 2 * i + 1 < count ? input[2 * i + 1] : 0.0f;
    }
    std::fill (odds.begin(), odds.begin() + (int) sideTaps, 0.0f);
    std::fill (odd + oddCount, odd + outCount + (int) sideTaps + batch, 0.0f);

    // Whole batches, the last one running past the end into the scratch buffers' spare room.
    for (i = 0; i < outCount; i += batch)
    {
        auto sum = Lanes::splat<Floats> (0.5f) * load<Floats> (even + i);
        for (int k = 0; k < (int) halfTaps; ++k)
            sum += Lanes::splat<Floats> (taps[(size_t) k]) * (load<Floats> (odd + i - 1 - k) + load<Floats> (odd + i + k));
        if (i + batch <= outCount)
            store (output + i, sum);
        else
            for (int lane = 0; lane < outCount - i; ++lane)
                output[i + lane] = sum[lane];
    }
    return outCount;
}
