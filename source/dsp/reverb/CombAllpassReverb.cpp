#include "CombAllpassReverb.h"

#include "dsp/shared/CpuDispatch.h"
#include "dsp/reverb/ReverbSteps.h"
#include "dsp/shared/LaneTranspose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using Floats = Lanes::Floats<8>;
using Ints = Lanes::Ints<8>;
using Lanes::load;
using Lanes::splat;
using Lanes::store;
using ReverbSteps::flush;

namespace
{
/** source when it holds a whole tile, else staged holding its first count samples and zeros. */
const float* wholeTile (const float* source, int count, float* staged) noexcept
{
    if (count == Lanes::widthOf<Floats>)
        return source;

    std::fill_n (staged, Lanes::widthOf<Floats>, 0.0f);
    std::copy_n (source, count, staged);
    return staged;
}

/** The first count samples of v to destination. */
void storeFirst (float* destination, Floats v, int count) noexcept
{
    if (count == Lanes::widthOf<Floats>)
    {
        store (destination, v);
        return;
    }

    alignas (32) float staged[Lanes::widthOf<Floats>];
    store (staged, v);
    std::copy_n (staged, count, destination);
}

/** The step the flush rounds small values to: the precision of 0.1f. */
constexpr float flushStep = 1.0f / (float) (1 << 27);

/** How far ahead of its tile each line asks for its samples: two 64-byte cache lines. At small
    blocks the rest of the signal path runs between two tiles of a line and pushes the line out
    of the cache, where the loads of the next tile would wait for it. */
constexpr int prefetchDistance = 32;

/** The settle length of a frozen reverb, whose lines hold what they have. */
constexpr int neverSettles = std::numeric_limits<int>::max();

/** The largest magnitude in a block. */
float peakOf (const float* samples, int numSamples) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return std::max (-range.getStart(), range.getEnd());
}
} // namespace

//==============================================================================
void CombAllpassReverb::Lines::tileStarts (int* out) const noexcept
{
    std::memcpy (out, &position, sizeof (position));
    for (int k = 0; k < tile; ++k)
        out[k] += start[k];
}

void CombAllpassReverb::Lines::advance (float* base, Ints step) noexcept
{
    // A store that reached behind the end changed the copy, one that began within the first
    // tile changed what the copy holds. Lines that stay put were not stored.
    const auto moving = step != 0;
    const auto pastEnd = moving & (position > size - tile);
    const auto nearStart = moving & (position < tile);
    if (Lanes::anyOf (pastEnd | nearStart))
        for (int k = 0; k < tile; ++k)
        {
            auto* line = base + start[k];
            if (pastEnd[k] != 0)
                std::memcpy (line, line + size[k], sizeof (float) * tile);
            else if (nearStart[k] != 0)
                std::memcpy (line + size[k], line, sizeof (float) * tile);
        }

    position += step;
    position = position >= size ? position - size : position;
}

void CombAllpassReverb::Lines::prefetch (const float* base, int numLanes) const noexcept
{
    // Near its end a line asks for what follows it in storage (padded behind the last one):
    // a few tiles in each round of the line miss, for the cost of no wrap here.
    for (int k = 0; k < numLanes; ++k)
        __builtin_prefetch (base + start[k] + position[k] + prefetchDistance);
}

//==============================================================================
CombAllpassReverb::CombAllpassReverb()
{
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void CombAllpassReverb::setParameters (const Parameters& newParameters) noexcept
{
    const auto wet = newParameters.wetLevel * 3.0f;
    dryGain.setTargetValue (newParameters.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    gain = newParameters.freezeMode >= 0.5f ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
    updateSettleLength();
}

void CombAllpassReverb::updateSettleLength() noexcept
{
    // Each pass round a comb scales what it holds by the feedback; frozen, nothing falls.
    const auto loopGain = feedback.getTargetValue();
    const auto previous = settleLength;
    if (gain <= 0.0f || loopGain >= 1.0f)
        settleLength = neverSettles;
    else
    {
        const auto passes = std::ceil (std::log (flushStep) / std::log (loopGain));
        settleLength = (int) std::min (passes * (float) longestComb + (float) allpassPath, (float) (neverSettles / 2));
    }

    // What the lines hold fell at the larger room's pace so far: count the quiet time afresh.
    if (settleLength < previous)
        quietSamples = 0;
}

void CombAllpassReverb::updateDamping() noexcept
{
    if (parameters.freezeMode >= 0.5f)
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * 0.4f);
        feedback.setTargetValue (parameters.roomSize * 0.28f + 0.7f);
    }
}

void CombAllpassReverb::setSampleRate (double sampleRate)
{
    static constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44.1 kHz
    static constexpr int allpassTunings[] = { 556, 441, 341, 225 };
    constexpr int stereoSpread = 23;
    const auto rate = static_cast<int> (sampleRate);
    const auto length = [rate] (int tuning, int channel) { return std::max (2 * tile, (rate * (tuning + channel * stereoSpread)) / 44100); };

    auto total = 0;
    longestComb = length (combTunings[numCombs - 1], numChannels - 1);
    allpassPath = 0;
    for (const auto tuning : allpassTunings)
        allpassPath += length (tuning, numChannels - 1);

    const auto place = [&total] (Lines& lines, int lane, int size) {
        lines.start[lane] = total;
        lines.size[lane] = size;
        lines.position[lane] = 0;
        total += size + tile;
    };
    for (int ch = 0; ch < numChannels; ++ch)
    {
        for (int i = 0; i < numCombs; ++i)
            place (combs[(size_t) ch], i, length (combTunings[i], ch));
        for (int i = 0; i < numAllpasses; ++i)
            place (allpasses, numAllpasses * ch + i, length (allpassTunings[i], ch));
    }
    storage.assign (static_cast<size_t> (total + prefetchDistance), 0.0f);
    combLast = {};
    quietSamples = 0;
    updateSettleLength();

    constexpr double smoothTime = 0.01;
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, smoothTime);
}

void CombAllpassReverb::reset() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    combLast = {};
    quietSamples = 0;
}

void CombAllpassReverb::settle (bool inputQuiet, int numSamples) noexcept
{
    if (! inputQuiet || settleLength == neverSettles)
    {
        quietSamples = 0;
        return;
    }

    quietSamples += numSamples;

    if (quietSamples >= settleLength)
        reset();
}

//==============================================================================
bool CombAllpassReverb::isSmoothing() const noexcept
{
    return damping.isSmoothing() || feedback.isSmoothing() || dryGain.isSmoothing() || wetGain1.isSmoothing() || wetGain2.isSmoothing();
}

void CombAllpassReverb::nextValues (TileValues& values, int count) noexcept
{
    const auto fill = [count] (juce::SmoothedValue<float>& value, float* out) {
        for (int i = 0; i < count; ++i)
            out[i] = value.getNextValue();
    };

    fill (damping, values.damping);
    fill (feedback, values.feedback);
    for (int i = 0; i < count; ++i)
        values.undamped[i] = 1.0f - values.damping[i];
    fill (dryGain, values.dry);
    fill (wetGain1, values.wet1);
    fill (wetGain2, values.wet2);
}

template <bool steady>
void CombAllpassReverb::runCombs (float* base, int channel, const float* input, const TileValues& values, int count, float* combSum) noexcept
{
    auto& lines = combs[(size_t) channel];
    int at[numCombs];
    lines.tileStarts (at);

    // Row c: the next eight samples of comb c, which are its outputs for this tile.
    Floats rows[numCombs];
    for (int c = 0; c < numCombs; ++c)
        rows[c] = load<Floats> (base + at[c]);
    lines.prefetch (base, numCombs);

    auto sum = splat<Floats> (0.0f);
    for (const auto& row : rows)
        sum += row;
    store (combSum, sum);

    // Column i: every comb's output at sample i. Samples past count keep their line values.
    Lanes::transpose (rows);
    auto last = combLast[(size_t) channel];
    for (int i = 0; i < count; ++i)
    {
        const auto k = steady ? 0 : i;
        last = rows[i] * values.undamped[k] + last * values.damping[k];
        last = flush (last);
        rows[i] = flush (input[i] + last * values.feedback[k]);
    }
    combLast[(size_t) channel] = last;
    Lanes::transpose (rows);

    for (int c = 0; c < numCombs; ++c)
        store (base + at[c], rows[c]);
    lines.advance (base, splat<Ints> (count));
}

template <bool stereo, bool steady>
void CombAllpassReverb::processTile (float* base, float* left, float* right, int count, const TileValues& values) noexcept
{
    alignas (32) float stagedL[tile], stagedR[tile], input[tile], sumL[tile], sumR[tile];
    const auto inL = load<Floats> (wholeTile (left, count, stagedL));
    const auto inR = stereo ? load<Floats> (wholeTile (right, count, stagedR)) : inL;
    store (input, (stereo ? inL + inR : inL) * gain);

    runCombs<steady> (base, 0, input, values, count, sumL);
    if (stereo)
        runCombs<steady> (base, 1, input, values, count, sumR);

    // Each allpass over the tile in turn: no line is shorter than the tile.
    int at[tile];
    allpasses.tileStarts (at);
    const auto written = Lanes::ramp<tile>() < count;
    auto outL = load<Floats> (sumL);
    auto outR = stereo ? load<Floats> (sumR) : outL;
    for (int ch = 0; ch < (stereo ? numChannels : 1); ++ch)
    {
        auto& x = ch == 0 ? outL : outR;
        for (int i = 0; i < numAllpasses; ++i)
        {
            auto* line = base + at[numAllpasses * ch + i];
            const auto buffered = load<Floats> (line);
            const auto next = flush (x + buffered * 0.5f);
            store (line, written ? next : buffered);
            x = buffered - x;
        }
    }
    allpasses.prefetch (base, stereo ? tile : numAllpasses);
    allpasses.advance (base, (stereo ? Lanes::ramp<tile>() < tile : Lanes::ramp<tile>() < numAllpasses) & count);

    const auto gainAt = [&values] (const float* perSample) { return steady ? splat<Floats> (perSample[0]) : load<Floats> (perSample); };
    const auto dry = gainAt (values.dry), wet1 = gainAt (values.wet1);
    if (stereo)
    {
        const auto wet2 = gainAt (values.wet2);
        storeFirst (left, outL * wet1 + outR * wet2 + inL * dry, count);
        storeFirst (right, outR * wet1 + outL * wet2 + inR * dry, count);
    }
    else
        storeFirst (left, outL * wet1 + inL * dry, count);
}

template <bool stereo, bool steady>
void CombAllpassReverb::processTiles (float* left, float* right, int numSamples) noexcept
{
    auto* const base = storage.data();
    TileValues values;
    if (steady)
        nextValues (values, 1);

    for (int start = 0; start < numSamples; start += tile)
    {
        auto* const r = stereo ? right + start : nullptr;
        const auto count = std::min (tile, numSamples - start);
        if (! steady)
            nextValues (values, count);
        // Whole tiles get their own copy, with the tile length known.
        if (count == tile)
            processTile<stereo, steady> (base, left + start, r, tile, values);
        else
            processTile<stereo, steady> (base, left + start, r, count, values);
    }
}

template <bool stereo>
void CombAllpassReverb::process (float* left, float* right, int numSamples) noexcept
{
    // The combs take (left + right) x gain: below one flush step it cannot reach the lines.
    const auto inputPeak = peakOf (left, numSamples) + (stereo ? peakOf (right, numSamples) : 0.0f);
    settle (inputPeak * gain <= flushStep, numSamples);

    // Without a glide under way every value holds for the whole block.
    if (isSmoothing())
        processTiles<stereo, false> (left, right, numSamples);
    else
        processTiles<stereo, true> (left, right, numSamples);
}

GALDREN_DISPATCHED void CombAllpassReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    process<true> (left, right, numSamples);
}

GALDREN_DISPATCHED void CombAllpassReverb::processMono (float* samples, int numSamples) noexcept
{
    process<false> (samples, nullptr, numSamples);
}
