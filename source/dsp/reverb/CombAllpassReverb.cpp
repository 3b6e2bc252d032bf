#include "CombAllpassReverb.h"

#include "dsp/shared/CpuDispatch.h"
#include "dsp/reverb/ReverbSteps.h"
#include "dsp/shared/LaneTranspose.h"
#include "dsp/shared/LaneWidth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using Lanes::load;
using Lanes::splat;
using Lanes::store;
using ReverbSteps::flush;

namespace
{
/** source when it holds a whole tile of size samples, else staged holding its first count
    samples and zeros. */
template <int size>
const float* wholeTile (const float* source, int count, float* staged) noexcept
{
    if (count == size)
        return source;

    std::fill_n (staged, size, 0.0f);
    std::copy_n (source, count, staged);
    return staged;
}

/** The first count samples of a tile held as parts, one after another, to destination. */
template <typename Part, int parts>
void storeFirst (float* destination, const Part (&tile)[parts], int count) noexcept
{
    constexpr auto width = Lanes::widthOf<Part>;
    if (count == parts * width)
    {
        for (int p = 0; p < parts; ++p)
            store (destination + p * width, tile[p]);
        return;
    }

    alignas (32) float staged[parts * width];
    for (int p = 0; p < parts; ++p)
        store (staged + p * width, tile[p]);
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
    for (int k = 0; k < tile; ++k)
        out[k] = start[k] + position[k];
}

template <int Width>
void CombAllpassReverb::Lines::advance (float* base, int step, int movingLines) noexcept
{
    using Part = Lanes::Ints<Width>;
    const auto partOf = [] (const int* values) {
        Part v;
        std::memcpy (&v, values, sizeof (v));
        return v;
    };

    for (int first = 0; first < tile; first += Width)
    {
        // A store that reached behind the end changed the copy, one that began within the first
        // tile changed what the copy holds. Lines that stay put were not stored.
        const auto moving = Lanes::ramp<Width>() + first < movingLines;
        auto at = partOf (position + first);
        const auto length = partOf (size + first);
        const auto pastEnd = moving & (at > length - tile);
        const auto nearStart = moving & (at < tile);
        if (Lanes::anyOf (pastEnd | nearStart))
            for (int k = 0; k < Width; ++k)
            {
                auto* line = base + start[first + k];
                if (pastEnd[k] != 0)
                    std::memcpy (line, line + size[first + k], sizeof (float) * tile);
                else if (nearStart[k] != 0)
                    std::memcpy (line + size[first + k], line, sizeof (float) * tile);
            }

        at += moving & step;
        at = at >= length ? at - length : at;
        std::memcpy (position + first, &at, sizeof (at));
    }
}

void CombAllpassReverb::Lines::clearAhead (float* base, int numSamples, int numLanes) noexcept
{
    // Until a line was cleared to its end it has not gone round since the reset: it stands
    // where it was cleared from, and a call reads at most its samples and a tile past them.
    for (int k = 0; k < numLanes; ++k)
    {
        if (cleared[k] >= size[k])
            continue;

        const auto end = std::min (size[k], position[k] + numSamples + tile);
        auto* line = base + start[k];

        // The copy behind the end is first read after the first tile's store mended it.
        if (end > cleared[k])
        {
            std::fill (line + cleared[k], line + end, 0.0f);
            cleared[k] = end;
        }
    }
}

void CombAllpassReverb::Lines::restart() noexcept
{
    std::fill (std::begin (position), std::end (position), 0);
    std::fill (std::begin (cleared), std::end (cleared), 0);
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
        lines.cleared[lane] = size;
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
    // Lines of zeros sound alike wherever they stand: they start again from their start.
    for (auto* lines : { &combs[0], &combs[1], &allpasses })
        lines->restart();

    combLast = {};
    quietSamples = 0;
}

void CombAllpassReverb::restart() noexcept
{
    setParameters (Parameters());
    snapParameters();
    reset();
}

void CombAllpassReverb::snapParameters() noexcept
{
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->setCurrentAndTargetValue (value->getTargetValue());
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

template <int Width, bool steady>
void CombAllpassReverb::runCombs (float* base, int channel, const float* input, const TileValues& values, int count, float* combSum) noexcept
{
    using Part = Lanes::Floats<Width>;
    constexpr int parts = tile / Width;
    auto& lines = combs[(size_t) channel];
    int at[numCombs];
    lines.tileStarts (at);

    // The next eight samples of each comb are its outputs for this tile.
    for (int p = 0; p < parts; ++p)
    {
        auto sum = splat<Part> (0.0f);
        for (int c = 0; c < numCombs; ++c)
            sum += load<Part> (base + at[c] + p * Width);
        store (combSum + p * Width, sum);
    }
    lines.prefetch (base, numCombs);

    // Width combs at a time, as the lanes of a batch: few enough that the tile stays in
    // registers with four lanes too. Square s holds samples s Width .. s Width + Width - 1;
    // turned, its row j holds sample s Width + j of every comb of the group.
    auto* const lastOfChannel = combLast[(size_t) channel].data();
    for (int first = 0; first < numCombs; first += Width)
    {
        Part squares[parts][Width];
        for (int s = 0; s < parts; ++s)
        {
            for (int k = 0; k < Width; ++k)
                squares[s][k] = load<Part> (base + at[first + k] + s * Width);
            Lanes::transpose (squares[s]);
        }

        // Samples past count keep their line values.
        auto last = load<Part> (lastOfChannel + first);
        for (int i = 0; i < count; ++i)
        {
            const auto k = steady ? 0 : i;
            auto& row = squares[i / Width][i % Width];
            last = row * values.undamped[k] + last * values.damping[k];
            last = flush (last);
            row = flush (input[i] + last * values.feedback[k]);
        }
        store (lastOfChannel + first, last);

        for (int s = 0; s < parts; ++s)
        {
            Lanes::transpose (squares[s]);
            for (int k = 0; k < Width; ++k)
                store (base + at[first + k] + s * Width, squares[s][k]);
        }
    }
    lines.advance<Width> (base, count, numCombs);
}

template <int Width, bool stereo, bool steady>
void CombAllpassReverb::processTile (float* base, float* left, float* right, int count, const TileValues& values) noexcept
{
    using Part = Lanes::Floats<Width>;
    constexpr int parts = tile / Width;
    alignas (32) float stagedL[tile], stagedR[tile], input[tile], sumL[tile], sumR[tile];
    const auto* const l = wholeTile<tile> (left, count, stagedL);
    const auto* const r = stereo ? wholeTile<tile> (right, count, stagedR) : l;
    Part inL[parts], inR[parts];
    for (int p = 0; p < parts; ++p)
    {
        inL[p] = load<Part> (l + p * Width);
        inR[p] = load<Part> (r + p * Width);
        store (input + p * Width, (stereo ? inL[p] + inR[p] : inL[p]) * gain);
    }

    runCombs<Width, steady> (base, 0, input, values, count, sumL);
    if (stereo)
        runCombs<Width, steady> (base, 1, input, values, count, sumR);

    // Each allpass over the tile in turn: no line is shorter than the tile.
    int at[tile];
    allpasses.tileStarts (at);
    Part outL[parts], outR[parts];
    for (int p = 0; p < parts; ++p)
    {
        const auto written = Lanes::ramp<Width>() + p * Width < count;
        outL[p] = load<Part> (sumL + p * Width);
        outR[p] = stereo ? load<Part> (sumR + p * Width) : outL[p];
        for (int ch = 0; ch < (stereo ? numChannels : 1); ++ch)
        {
            auto& x = ch == 0 ? outL[p] : outR[p];
            for (int i = 0; i < numAllpasses; ++i)
            {
                auto* line = base + at[numAllpasses * ch + i] + p * Width;
                const auto buffered = load<Part> (line);
                const auto next = flush (x + buffered * 0.5f);
                store (line, written ? next : buffered);
                x = buffered - x;
            }
        }
    }
    allpasses.prefetch (base, stereo ? tile : numAllpasses);
    allpasses.advance<Width> (base, count, stereo ? tile : numAllpasses);

    const auto gainAt = [&values] (const float* perSample, int p) { return steady ? splat<Part> (perSample[0]) : load<Part> (perSample + p * Width); };
    Part toLeft[parts], toRight[parts];
    for (int p = 0; p < parts; ++p)
    {
        const auto dry = gainAt (values.dry, p), wet1 = gainAt (values.wet1, p);
        if constexpr (stereo)
        {
            const auto wet2 = gainAt (values.wet2, p);
            toLeft[p] = outL[p] * wet1 + outR[p] * wet2 + inL[p] * dry;
            toRight[p] = outR[p] * wet1 + outL[p] * wet2 + inR[p] * dry;
        }
        else
            toLeft[p] = outL[p] * wet1 + inL[p] * dry;
    }
    storeFirst (left, toLeft, count);
    if constexpr (stereo)
        storeFirst (right, toRight, count);
}

template <int Width, bool stereo, bool steady>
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
            processTile<Width, stereo, steady> (base, left + start, r, tile, values);
        else
            processTile<Width, stereo, steady> (base, left + start, r, count, values);
    }
}

template <bool stereo>
void CombAllpassReverb::process (float* left, float* right, int numSamples) noexcept
{
    // The combs take (left + right) x gain: below one flush step it cannot reach the lines.
    const auto inputPeak = peakOf (left, numSamples) + (stereo ? peakOf (right, numSamples) : 0.0f);
    settle (inputPeak * gain <= flushStep, numSamples);

    auto* const base = storage.data();
    combs[0].clearAhead (base, numSamples, numCombs);
    if (stereo)
        combs[1].clearAhead (base, numSamples, numCombs);
    allpasses.clearAhead (base, numSamples, stereo ? tile : numAllpasses);

    // Without a glide under way every value holds for the whole block.
    Lanes::atBuildWidth ([&] (auto width) {
        if (isSmoothing())
            processTiles<width, stereo, false> (left, right, numSamples);
        else
            processTiles<width, stereo, true> (left, right, numSamples);
    });
}

GALDREN_DISPATCHED void CombAllpassReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    process<true> (left, right, numSamples);
}

GALDREN_DISPATCHED void CombAllpassReverb::processMono (float* samples, int numSamples) noexcept
{
    process<false> (samples, nullptr, numSamples);
}
