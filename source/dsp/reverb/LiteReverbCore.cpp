/*
 * Turns a stereo or mono block into reverb in runs of at most runLength samples, stage by stage:
 * modulation LFOs and a slow random value, input DC block, drive, predelay, bandwidth low-pass and
 * three series allpasses, early-reflection taps with a modulated allpass, a recirculating loop
 * (loop line, two-band damping, three allpasses, soft clip, DC block) that feeds a tail-extender
 * line, and finally a mid/side output network with tone, aperture, tanh saturation and the wet/dry
 * mix. updateTargets turns the settings into lengths, coefficients and targets of linear ramps.
 * beginBlock decides which ramps glide; when none do, it keeps constant series and coefficients
 * that later blocks reuse while heldFor still matches. Delay taps whose reads cannot reach the
 * run's own writes are read ahead a batch at a time, and the loop then runs in batches between its
 * recursive filters; otherwise the loop runs sample by sample. prepare sizes the lines and
 * allocates; restart, startAt and clear only refill them.
 */
#include "LiteReverbCore.h"
#include "dsp/shared/BlockSine.h"
#include "dsp/shared/BlockTanh.h"
#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/NormalisedMapping.h"
#include "dsp/shared/ScopedFlushDenormals.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using Lanes::clamp;
using ReverbSteps::flush;
using ReverbSteps::sanitize;
using ReverbSteps::softClip;

namespace
{
// Used for the LFO angles in modulate and for the one-pole coefficient in onePoleCoefficient.
constexpr float twoPi = 6.2831855f;
// Scales sums and differences of tap pairs, in loopInput, mixStereo and the mono mix.
constexpr float r = 0.70710677f; // single-precision 1/sqrt(2)

/** a + (b - a) t with the difference rounded to single precision first; t a float or a batch. */
template <typename T>
T lerp (float a, float b, T t) noexcept
{
    // For example, lerp (0.7f, 0.98f, 0.5f) works out 0.28f first and gives 0.84; with a batch t,
    // every lane shares that rounded difference.
    return a + (b - a) * t;
}

// The loops bring back a phase that is any whole number of periods outside [0, 1), so 2.3 becomes
// about 0.3 and -0.25 becomes 0.75.
float wrapPhase (float phase) noexcept
{
    while (phase >= 1.0f)
        phase -= 1.0f;
    while (phase < 0.0f)
        phase += 1.0f;
    return phase;
}

/** The lowbias32 integer hash. */
uint32_t lowbias32 (uint32_t h) noexcept
{
    // Xor-shifts alternate with multiplies by odd constants; unitFromHash later keeps only the low
    // 24 bits of the result.
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float unitFromHash (uint32_t h) noexcept
{
    // The low 24 bits times 2^-24 give a value in [0, 1) in steps of 2^-24; every 24-bit integer
    // fits a float exactly, so the conversion does not round.
    return static_cast<float> (h & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

int lineSize (float seconds, float fs) noexcept
{
    // Rounds the length up and adds a 16-sample margin: 0.1 s at 48 kHz gives 4800 + 16 = 4816
    // samples.
    return static_cast<int> (std::ceil (seconds * fs)) + 16;
}

int allpassSize (float seconds, float fs) noexcept
{
    // Rounds up, adds 24 samples and never goes below 16: 0.03 s at 44.1 kHz gives 1323 + 24 =
    // 1347.
    return std::max (16, static_cast<int> (std::ceil (seconds * fs)) + 24);
}

/** Gains that make the later of a set of taps on one line fall off at the asked decay,
    60 dB per samplesFor60Db after the earliest. A tap within 3 dB of that slope keeps its
    level, so only decays about as short as the taps' spread change. */
template <size_t N>
std::array<float, N> tapDecayGains (const std::array<float, N>& delays, float samplesFor60Db) noexcept
{
    // Each gain is 10^((3 - 60 (d - earliest) / samplesFor60Db) / 20), capped at 1. For example,
    // with samplesFor60Db = 48000, a tap 4800 samples after the earliest falls 6 dB, less the 3 dB
    // allowance, so its gain is 10^(-3/20), about 0.708.
    constexpr float allowanceDb = 3.0f;
    const auto earliest = *std::min_element (delays.begin(), delays.end());
    std::array<float, N> gains;
    for (size_t i = 0; i < N; ++i)
        gains[i] = std::min (1.0f, std::pow (10.0f, (allowanceDb - 60.0f * (delays[i] - earliest) / samplesFor60Db) / 20.0f));
    return gains;
}

/** Loop passes for 60 dB of decay at loop gain g. */
float passesFor60Db (float g) noexcept
{
    // n passes with g^n = 10^-3 give n = -3 / log10 g. The clamp keeps the logarithm negative and
    // finite: g = 0.7 gives about 19.4 passes, 0.84 about 39.6 and 0.98 about 342.
    return -3.0f / std::log10 (clamp (g, 0.0001f, 0.9999f));
}
} // namespace

float onePoleCoefficient (float cutoffHz, float sampleRate) noexcept
{
    const auto c = clamp (cutoffHz, 20.0f, 20000.0f);
    // The one-pole coefficient 1 - exp(-2 pi fc / fs), with the rate held to at least 1 Hz. For
    // example, 2500 Hz at 48 kHz gives exp(-0.327) = 0.721, so g is about 0.279.
    const auto g = 1.0f - std::exp (-(c * twoPi) / std::max (sampleRate, 1.0f));
    // The clamp keeps onePole's step a blend that lands strictly between its state and its input.
    return clamp (g, 0.001f, 0.999f);
}

//==============================================================================
void LiteReverbCore::DelayLine::resize (int newSize)
{
    // A negative size becomes an empty line.
    size = std::max (0, newSize);
    // Swapping in a freshly zeroed vector releases the old storage and allocates, so resize
    // belongs to prepare and not to the audio thread.
    std::vector<float> (static_cast<size_t> (size), 0.0f).swap (samples);
    writeIndex = 0;
}

void LiteReverbCore::DelayLine::clear() noexcept
{
    // Keeps the allocation, fills it with zeros and rewinds the write index.
    std::fill (samples.begin(), samples.end(), 0.0f);
    writeIndex = 0;
}

void LiteReverbCore::DelayLine::readRun (int writeAt, const float* delays, float* out, int n) const noexcept
{
    // The one-tap case of readRuns, with the same batching and the same scalar tail.
    readRuns<1> (writeAt, { delays }, { out }, n);
}

template <size_t Taps>
void LiteReverbCore::DelayLine::readRuns (int writeAt, const std::array<const float*, Taps>& delays, const std::array<float*, Taps>& out,
                                          int n) const noexcept
{
    // Whole batches at the build width come first; readBatches returns where they stopped. The
    // samples left over are read one at a time through readAt, from the write position wrapped for
    // that sample.
    const auto batched = Lanes::atBuildWidth ([&] (auto width) { return readBatches<width> (writeAt, delays, out, n); });
    for (size_t k = 0; k < Taps; ++k)
        for (int i = batched; i < n; ++i)
            out[k][i] = sanitize (readAt (wrapped (writeAt + i), delays[k][i]));
}

template <int Width, size_t Taps>
int LiteReverbCore::DelayLine::readBatches (int writeAt, const std::array<const float*, Taps>& delays, const std::array<float*, Taps>& out,
                                            int n) const noexcept
{
    using namespace Lanes;
    using F = Floats<Width>;
    // Sample i reads relative to writeAt + i, the write position the line holds once i further
    // samples are written, so a whole run can be read ahead without stepping the line.
    int i = 0;

    // readAt's steps lane by lane: the same limits (a max of a min), the same single-precision
    // arithmetic.
    for (; i + Width <= n; i += Width)
    {
        // The lanes' write positions, wrapped into the line and turned into floats so that the
        // delay can be taken from them.
        const auto written = toFloats (writePositions<Width> (writeAt + i));
        for (size_t k = 0; k < Taps; ++k)
        {
            const auto d = load<F> (delays[k] + i);
            // For example, in a line of 4816 samples each lane's delay is held to 1 .. 4813 before
            // the subtraction.
            const auto limited = max (splat<F> (1.0f), min (splat<F> (static_cast<float> (size - 3)), d));
            // placed wraps the fractional position into the line, and interpolate reads between
            // its two neighbours.
            store (out[k] + i, interpolate (placed (written - limited)));
        }
    }
    // The first sample not covered: 37 samples at width 8 leave i at 32, so the caller reads the
    // last five one at a time.
    return i;
}

template <int Width>
Lanes::Ints<Width> LiteReverbCore::DelayLine::writePositions (int writeAt) const noexcept
{
    // Lanes hold writeAt, writeAt + 1, and so on; without a wrap they are returned as they are.
    const auto at = Lanes::splat<Lanes::Ints<Width>> (writeAt) + Lanes::ramp<Width>();
    if (writeAt + Width <= size)
        return at;

    // One subtraction is enough for lanes that pass the end once: with size 100, writeAt 98 and
    // width 4, the positions are 98, 99, 0 and 1.
    return at >= size ? at - size : at;
}

template <typename Batch>
Batch LiteReverbCore::DelayLine::placed (Batch p) const noexcept
{
    // Adding or taking 0 leaves p as it is: it is never -0, being an index less a delay of at
    // least 1, or a sum or difference that lands on +0.
    const auto sizeF = Lanes::splat<Batch> (static_cast<float> (size));
    const auto zero = Lanes::splat<Batch> (0.0f);
    // One correction each way, so p must lie within one line length of 0 .. size: with size 100,
    // -2.5 becomes 97.5 and 100.25 becomes 0.25.
    p = p + (p < 0.0f ? sizeF : zero);
    return p - (p >= sizeF ? sizeF : zero);
}

template <typename Batch>
Batch LiteReverbCore::DelayLine::interpolate (Batch p) const noexcept
{
    using namespace Lanes;
    constexpr auto width = widthOf<Batch>;
    // The whole index chooses the neighbours and the fraction weights them; truncation equals
    // flooring here because placed leaves p at or above 0.
    const auto whole = truncate (p);
    const auto f = p - toFloats (whole);
    Batch a, b;
    // Positions that run on without reaching the end are two loads.
    if (isRamp (whole) && whole[width - 1] + 1 < size)
    {
        // Consecutive indices whose last successor still lies inside the line: both neighbours are
        // plain contiguous loads.
        a = load<Batch> (samples.data() + whole[0]);
        b = load<Batch> (samples.data() + whole[0] + 1);
    }
    else
    {
        const auto next = whole + 1;
        a = gather (samples.data(), whole);
        // Any lane whose successor would pass the end reads from index 0 instead, which is where
        // the line wraps.
        b = gather (samples.data(), next < size ? next : splat<Ints<width>> (0));
    }
    // Linear interpolation a + (b - a) f, so f = 0 returns the sample at the whole index exactly.
    return sanitize (a + (b - a) * f);
}

void LiteReverbCore::DelayLine::writeRun (const float* values, int n) noexcept
{
    while (n > 0)
    {
        // Copies up to the end of the line, wraps, then copies the rest: with size 100, writeIndex
        // 95 and n 8, five samples land at 95..99 and three at 0..2, leaving writeIndex at 3.
        const auto chunk = std::min (n, size - writeIndex);
        std::copy (values, values + chunk, samples.begin() + writeIndex);
        writeIndex += chunk;
        if (writeIndex >= size)
            writeIndex = 0;
        values += chunk;
        n -= chunk;
    }
}

//==============================================================================
LiteReverbCore::LiteReverbCore()
{
    // A new core has sized lines and working targets before prepare ever runs.
    prepare (constructionRate);
}

void LiteReverbCore::prepare (double newSampleRate)
{
    // A rate of zero or below is treated as 1 Hz, which keeps the msToSamples and one-pole
    // arithmetic finite.
    sampleRate = std::max (newSampleRate, 1.0);

    // The loop and tail lines hold the longest lengths their settings reach (500 ms and
    // 480 ms) plus a margin: clear() runs on the audio thread, so they stay no larger.
    const auto fs = static_cast<float> (sampleRate);
    // Covers the 250 ms predelay limit set in updateTargets.
    predelayLine.resize (lineSize (0.26f, fs));
    earlyLine.resize (lineSize (0.1f, fs));
    // Each allpass line sits above the delay its updateTargets clamp allows: 30 ms for the input
    // allpasses, 180, 220 and 260 ms for the loop allpasses, 24, 12 and 20 ms for the side
    // allpasses, and at most 66 and 92 ms for the tail allpasses.
    for (auto& allpass : inputAllpasses)
        allpass.line.resize (allpassSize (0.03f, fs));
    earlyModAllpass.line.resize (allpassSize (0.018f, fs));
    loopLine.resize (lineSize (0.51f, fs));
    tailLine.resize (lineSize (0.49f, fs));
    loopAllpasses[0].line.resize (allpassSize (0.188f, fs));
    loopAllpasses[1].line.resize (allpassSize (0.228f, fs));
    loopAllpasses[2].line.resize (allpassSize (0.268f, fs));
    sideAllpass.line.resize (allpassSize (0.024f, fs));
    sideAllpass2.line.resize (allpassSize (0.012f, fs));
    sideModAllpass.line.resize (allpassSize (0.024f, fs));
    tailAllpasses[0].line.resize (allpassSize (0.14f, fs));
    tailAllpasses[1].line.resize (allpassSize (0.18f, fs));

    // Everything else starts as a fresh core would, at this rate.
    startAfresh();
}

void LiteReverbCore::startAt (double newSampleRate) noexcept
{
    // The rate is set before the ramps and msToSamples use it, so every length that follows is in
    // samples at this rate.
    sampleRate = std::max (newSampleRate, 1.0);

    // Each ramp snaps to the target it had.
    for (auto& ramp : ramps)
        ramp.reset (sampleRate, 0.02);

    // The jitter comes first because updateTargets multiplies the tap lengths by it.
    drawLayoutJitter();
    // clear snaps the length ramps to the lengths last worked out; updateTargets then retargets
    // them for this rate, and they glide because clear marked the targets as initialised.
    clear();
    updateTargets();
}

void LiteReverbCore::restart() noexcept
{
    // Back to default settings; the lines keep their sizes, so nothing is allocated.
    settings = {};
    startAfresh();
}

void LiteReverbCore::startAfresh() noexcept
{
    // A new core starts at the rate it is constructed with, then at the one it is prepared for:
    // the ramps start where the first start aimed them.
    const auto rate = sampleRate;
    // All ramps are zero before the first start; its reset then snaps each one to that zero target
    // before updateTargets aims them.
    for (auto& ramp : ramps)
        ramp.setCurrentAndTargetValue (0.0f);
    startAt (constructionRate);
    // The second start snaps each ramp to the target the first one set, and its clear starts the
    // lengths from the construction rate's values.
    startAt (rate);
}

void LiteReverbCore::setSettling (bool shouldSettle) noexcept
{
    for (auto& ramp : ramps)
    {
        // Passes the settling choice on to each ramp.
        ramp.setSettling (shouldSettle);

        // A glide a restart left (the lengths retargeted for this rate) has long ended too.
        if (shouldSettle)
            ramp.setCurrentAndTargetValue (ramp.getTargetValue());
    }

    // The ramp values may have jumped, so the next beginBlock must work out its held values again.
    heldFor = nullptr;
}

void LiteReverbCore::setSettings (const LiteReverbSettings& newSettings) noexcept
{
    // The block the targets were worked out from, bit for bit: they would come out the same.
    if (std::memcmp (&newSettings, &settings, sizeof (settings)) == 0)
        return;

    // applyLayoutSeed needs the old seed to tell whether the quantised seed changed, and it must
    // redraw the jitter before updateTargets reads it.
    const auto previousSeed = settings.layoutSeed;
    settings = newSettings;
    applyLayoutSeed (previousSeed);
    updateTargets();
}

void LiteReverbCore::clear() noexcept
{
    // Every filter and DC-blocker state starts from zero, like the lines cleared just below.
    inputDc = {};
    loopDc = {};
    tailDc = {};
    bandwidthState = dampingState = bassState = tailDampingState = sideToneState = 0.0f;
    outputToneState = {};
    apertureState = {};

    for (auto* line : { &predelayLine, &earlyLine, &loopLine, &tailLine })
        line->clear();
    for (auto* allpass : { &inputAllpasses[0], &inputAllpasses[1], &inputAllpasses[2], &earlyModAllpass,
                           &loopAllpasses[0], &loopAllpasses[1], &loopAllpasses[2], &tailAllpasses[0],
                           &tailAllpasses[1], &sideAllpass, &sideAllpass2, &sideModAllpass })
        allpass->line.clear();

    // The two LFOs restart a fixed distance apart, with no random drift yet.
    phase1 = 0.0f;
    phase2 = 0.23f;
    randomValue = randomTarget = 0.0f;
    randomCounter = 0;
    // A new random target every 0.11 s, and never more often than every 64 samples: 5280 samples
    // at 48 kHz.
    randomPeriod = std::max (64, static_cast<int> (std::round (0.11 * sampleRate)));

    // The length ramps stand on the lengths last worked out, so the cleared lines begin with no
    // glide.
    ramps[loopLengthRamp].setCurrentAndTargetValue (loopSamples);
    for (int i = 0; i < 4; ++i)
        ramps[tapRamp0 + i].setCurrentAndTargetValue (tapSamples[i]);
    for (int i = 0; i < 5; ++i)
        ramps[earlyTapRamp0 + i].setCurrentAndTargetValue (earlyTapSamples[i]);
    for (int i = 0; i < 4; ++i)
        ramps[seasonTapRamp0 + i].setCurrentAndTargetValue (seasonTapSamples[i]);
    for (int i = 0; i < 3; ++i)
        ramps[tailLengthRamp0 + i].setCurrentAndTargetValue (tailDelaySamples[i]);

    // From here on, updateTargets lets lengths glide instead of snapping them.
    targetsInitialised = true;
    heldFor = nullptr;
}

//==============================================================================
int LiteReverbCore::quantiseSeed (float seed) noexcept
{
    // The seed is held to 0..1 and scaled to 0..1023: 0.5 gives 511.5, which nearbyint in the
    // default rounding mode takes to 512.
    const auto scaled = static_cast<double> (clamp (seed, 0.0f, 1.0f) * 1023.0f);
    // The final clamp holds the index to the 1024 seed steps.
    return std::clamp (static_cast<int> (std::nearbyint (scaled)), 0, 1023);
}

float LiteReverbCore::layoutJitter (int id, float amount) const noexcept
{
    // The quantised seed plus the id picks the hash, so each id draws its own value, and seeds in
    // the same step draw the same values.
    const auto h = lowbias32 (static_cast<uint32_t> (quantiseSeed (settings.layoutSeed) + id));
    // A factor in [1 - amount, 1 + amount): amount 0.05 scales a tap by 0.95 up to just under
    // 1.05.
    return (2.0f * unitFromHash (h) - 1.0f) * amount + 1.0f;
}

void LiteReverbCore::drawLayoutJitter() noexcept
{
    // The first two output taps vary by 5 % and the others by 6 %; the early taps vary by 9 %.
    for (int i = 0; i < 4; ++i)
        tapJitter[i] = layoutJitter (4609 + i, i < 2 ? 0.05f : 0.06f);
    for (int i = 0; i < 5; ++i)
        earlyTapJitter[i] = layoutJitter (4613 + i, 0.09f);
    for (int i = 0; i < 4; ++i)
        seasonTapJitter[i] = layoutJitter (4618 + i, i < 2 ? 0.08f : 0.045f);

    // Draws +1 when the hashed unit value is at least one half and -1 otherwise; the four signs
    // flip tap polarities in the mixes.
    auto sign = [this] (int id) { return layoutJitter (id, 1.0f) >= 1.0f ? 1.0f : -1.0f; };
    sign1 = sign (4625);
    sign2 = sign (4626);
    sign3 = sign (4627);
    sign4 = sign (4628);
}

void LiteReverbCore::applyLayoutSeed (float previousSeed) noexcept
{
    // Seed moves smaller than one step of 1/1023 leave the taps where they are, so the lengths do
    // not glide for nothing.
    if (quantiseSeed (previousSeed) != quantiseSeed (settings.layoutSeed))
        drawLayoutJitter();
}

float LiteReverbCore::msToSamples (float ms) const noexcept
{
    // For example, 250 ms at 48 kHz is 12000 samples.
    return ms * 0.001f * static_cast<float> (sampleRate);
}

void LiteReverbCore::setLengthTarget (LinearRamp& ramp, float length) noexcept
{
    // Before the first clear, lengths are put in place at once; afterwards they glide, so a
    // changed length does not jump the read position.
    if (targetsInitialised)
        ramp.setTargetValue (length);
    else
        ramp.setCurrentAndTargetValue (length);
}

void LiteReverbCore::updateTargets() noexcept
{
    const auto& s = settings;
    const auto fs = static_cast<float> (sampleRate);
    auto target = [this] (int index, float value) { ramps[static_cast<size_t> (index)].setTargetValue (value); };

    // The modulation depth, scaled to 0..0.65, is both a ramp target and the factor in the fixed
    // modulation depths below.
    const auto H = 0.65f * clamp (s.modDepth, 0.0f, 1.0f);
    target (dryGainRamp, clamp (s.dry, 0.0f, 1.0f));
    target (wetGainRamp, clamp (s.wet, 0.0f, 1.0f));
    target (widthRamp, clamp (s.width, 0.0f, 2.0f));
    target (attackRamp, clamp (s.attack, 0.0f, 1.0f));
    target (earlyDiffusionRamp, clamp (s.earlyDiffusion, 0.0f, 1.0f));
    target (lateDiffusionRamp, clamp (s.lateDiffusion, 0.0f, 1.0f));
    target (modRateRamp, clamp (s.modRate, 0.0f, 1.0f));
    target (modDepthRamp, H);
    target (bassXoverRamp, clamp (s.bassXover, 0.0f, 1.0f));
    target (inputToneRamp, clamp (s.inputTone, 0.0f, 1.0f));
    target (tailToneRamp, clamp (s.tailTone, 0.0f, 1.0f));
    target (voicingRamp, clamp (s.voicing, 0.0f, 1.0f));
    target (apertureRamp, clamp (s.aperture, 0.0f, 1.0f));
    // Input drive runs from 0.5 to 2 times, and multiplies the DC-blocked input in diffuseInput.
    target (inputDriveRamp, clamp (s.inputDrive, 0.5f, 2.0f));

    // Decay shape: where the loop gain for this decay sits between 0.7 and 0.98, measured in
    // loop passes for 60 dB, bent so that gain 0.84 lands at one half.
    const auto d = clamp (s.decay, 0.0f, 1.0f);
    const auto n70 = passesFor60Db (0.7f), n84 = passesFor60Db (0.84f), n98 = passesFor60Db (0.98f);
    // d 0..1 maps linearly to a loop gain of 0.7..0.98.
    const auto g = clamp (lerp (0.7f, 0.98f, d), 0.0001f, 0.9999f);
    // For d = 0.5 the gain is 0.84, about 39.6 passes, so v = (39.6 - 19.4) / (342 - 19.4), about
    // 0.063; u is that same ratio.
    const auto v = clamp ((passesFor60Db (g) - n70) / (n98 - n70), 0.0f, 1.0f);
    const auto u = clamp ((n84 - n70) / (n98 - n70), 0.0001f, 0.9999f);
    // Below u the curve is a power of 0.82 that reaches one half at u; above it, a power of 1.2
    // that reaches 1 at v = 1. So d = 0 gives S = 0, d = 0.5 about 0.5 and d = 1 gives 1.
    const auto S = u >= v ? 0.5f * std::pow (std::max (v / u, 0.0f), 0.82f)
                          : 0.5f + 0.5f * std::pow (std::max ((v - u) / (1.0f - u), 0.0f), 1.2f);

    // At most 500 ms, which at 48 kHz is 24000 samples, inside the 0.51 s loop line.
    loopSamples = msToSamples (clamp (s.loopMs, 20.0f, 500.0f));
    setLengthTarget (ramps[loopLengthRamp], loopSamples);
    target (decayShapeRamp, std::pow (S, 1.1f));

    const float loopMs[] { clamp (s.loopAp1Ms, 0.5f, 180.0f), clamp (s.loopAp2Ms, 0.5f, 220.0f), clamp (s.loopAp3Ms, 0.5f, 260.0f) };
    const float loopGains[] { s.loopAp1Gain, s.loopAp2Gain, s.loopAp3Gain };
    for (int i = 0; i < 3; ++i)
    {
        loopAllpasses[i].delaySamples = std::max (1.0f, msToSamples (loopMs[i]));
        // Loop allpass coefficients stay within +-0.95, before the ring limit below narrows them
        // further.
        loopAllpasses[i].coefficient = clamp (loopGains[i], -0.95f, 0.95f);
    }

    // One pass around the loop takes the loop line plus the three loop allpasses, each of which
    // delays by its length on average: the gains are worked out per whole pass.
    const auto T = mapNormalisedWithMidpoint (d, s.decayMinSeconds, s.decayMidSeconds, s.decayMaxSeconds);
    auto passSamples = loopSamples;
    for (const auto& allpass : loopAllpasses)
        passSamples += allpass.delaySamples;
    // L is one pass in seconds: a 100 ms loop line and allpasses of 30, 40 and 50 ms give 0.22 s.
    const auto L = std::max (passSamples / fs, 0.001f);
    // The gain per pass that falls 60 dB in the given seconds: L = 0.22 s and 2.2 s give 10^-0.3,
    // about 0.501.
    auto gainFor = [L] (float seconds) { return std::pow (10.0f, -3.0f * L / seconds); };

    // The upper band lasts longer as the shape grows and the damping falls: with S = 0 and no
    // damping, Tu = 1.08 T. No band goes below 50 ms.
    const auto Tu = std::max (T * lerp (1.0f, 1.1f, S) * lerp (0.96f, 1.08f, clamp (1.0f - s.damping, 0.0f, 1.0f)), 0.05f);
    const auto gu = gainFor (Tu);
    // The bass multiplier is blended in by d^0.65: at d = 0 the low band decays like T, at d = 1
    // it takes the full bassMult, held to 0.25..4.
    const auto b = clamp (1.0f + std::pow (d, 0.65f) * (clamp (s.bassMult, 0.25f, 4.0f) - 1.0f), 0.25f, 4.0f);
    const auto Tl = std::max (b * T * (1.02f + 0.12f * S), 0.05f);
    const auto gl = gainFor (Tl);

    // The ceiling limits how far the two bands may outlast the asked decay time; it never
    // cuts that time itself.
    const auto f = clamp (s.feedbackFloor, 0.0f, 0.95f);
    const auto ceiling = std::max (s.feedbackCeiling, gainFor (T));
    const auto lo = f + 0.01f;
    // The ceiling is held to 0.968, unless the floor plus 0.01 lies above it, in which case the
    // floor wins.
    const auto c1 = lo > ceiling ? lo : std::min (0.968f, ceiling);
    const auto c2 = c1 - 0.01f * s.damping;
    // Damping lowers the upper band's ceiling by up to 0.01 more.
    const auto ceilU = lo > c2 ? lo : std::min (0.968f, c2);
    const auto c3 = ceilU + 0.006f * S;
    // The lower band may reach 0.006 S above that, up to 0.974.
    const auto ceilL = ceilU > c3 ? ceilU : std::min (0.974f, c3);
    // Each band takes its decay gain, raised to the floor and cut at its ceiling: floor 0.2, gain
    // 0.99 and ceiling 0.95 give 0.95.
    target (upperGainRamp, f > gu ? f : std::min (ceilU, gu));
    target (lowerGainRamp, f > gl ? f : std::min (ceilL, gl));

    // An allpass alone rings for 60 dB over -3 D / log10 |c|: short decays hold its
    // coefficient to what dies away within the asked time. The input and the loop diffusers
    // run in series, so each set gets half of it.
    auto ringLimit = [fs, T] (float delaySamples) { return std::min (0.999f, std::pow (10.0f, -6.0f * delaySamples / (fs * T))); };
    for (size_t i = 0; i < loopAllpasses.size(); ++i)
        loopAllpassLimit[i] = ringLimit (loopAllpasses[i].delaySamples);

    // The damping base runs from 0.97 with no damping down to 0.25 with full damping.
    target (dampingBaseRamp, 0.97f - 0.72f * clamp (s.damping, 0.0f, 1.0f));
    target (predelayRamp, msToSamples (clamp (s.predelayMs, 0.0f, 250.0f)));

    // Tail extender.
    const auto a1 = 0.4f + 0.6f * d;
    target (tailSendRamp, clamp (clamp (s.tailExtSend, 0.0f, 1.0f) * a1 * lerp (0.58f, 0.72f, S), 0.0f, 0.72f));
    target (tailMixRamp, clamp (clamp (s.tailExtMix, 0.0f, 1.0f) * a1 * (0.7f + 0.18f * S), 0.0f, 0.75f));
    const auto J = msToSamples (clamp (s.tailExtDelayMs, 60.0f, 480.0f));
    // Three readings of the tail line: the full length J for feedback, and 0.62 J and 0.84 J for
    // the output.
    tailDelaySamples = { J, 0.62f * J, 0.84f * J };
    for (int i = 0; i < 3; ++i)
        setLengthTarget (ramps[tailLengthRamp0 + i], tailDelaySamples[i]);
    // The feedback per pass of J that reaches tailExtRt60, held to 0.03..0.28: J = 0.3 s with a 3
    // s decay gives about 0.501, so 0.28 is used.
    target (tailFeedbackRamp, clamp (std::pow (10.0f, -3.0f * std::max (J / fs, 0.001f) / clamp (s.tailExtRt60, 0.4f, 20.0f)), 0.03f, 0.28f));
    const auto I = clamp (s.tailExtDiffusion, 0.0f, 1.0f);
    // Tail allpass lengths grow with diffusion, 38..66 ms and 57..92 ms, inside their 0.14 s and
    // 0.18 s lines.
    tailAllpasses[0].delaySamples = std::max (1.0f, msToSamples (38.0f + 28.0f * I));
    tailAllpasses[0].coefficient = clamp (lerp (0.48f, 0.78f, I), -0.999f, 0.999f);
    tailAllpasses[1].delaySamples = std::max (1.0f, msToSamples (57.0f + 35.0f * I));
    tailAllpasses[1].coefficient = clamp (lerp (0.42f, 0.73f, I), -0.999f, 0.999f);
    tailAp1Scale = lerp (0.9f, 1.08f, I);
    tailAp2Scale = lerp (0.88f, 1.06f, I);
    // The tail allpasses move by 0.02 up to 0.1 ms.
    tailModSamples = msToSamples (0.02f + 0.08f * H);
    tailDampingCoef = clamp ((0.08f + 0.2f * clamp (s.tailExtDamping, 0.0f, 1.0f)) * lerp (1.0f, 1.18f, S), 0.03f, 0.45f);

    // The input low-pass coefficient before the input tone scales it in diffuseInput.
    bandwidthBase = clamp (s.bandwidth, 0.22f, 0.995f);

    const float inputMs[] { s.inputAp1Ms, s.inputAp2Ms, s.inputAp3Ms };
    const float inputGains[] { s.inputAp1Gain, s.inputAp2Gain, s.inputAp3Gain };
    for (int i = 0; i < 3; ++i)
    {
        inputAllpasses[i].delaySamples = std::max (1.0f, msToSamples (clamp (inputMs[i], 0.05f, 30.0f)));
        inputAllpasses[i].coefficient = clamp (inputGains[i], -0.95f, 0.95f);
        // The input allpasses' ring limit is stored here and applied in inputAllpassCoefficient.
        inputAllpassLimit[static_cast<size_t> (i)] = ringLimit (inputAllpasses[i].delaySamples);
    }

    const auto E = clamp (s.earlyDiffusion, 0.0f, 1.0f);
    // The early modulated allpass grows from 1.3 to 5.2 ms with early diffusion, and its
    // coefficient from 0.2 to 0.62.
    earlyModAllpass.delaySamples = std::max (1.0f, msToSamples (lerp (1.3f, 5.2f, E)));
    earlyModAllpass.coefficient = clamp (lerp (0.2f, 0.62f, E), -0.999f, 0.999f);
    earlyModApModSamples = msToSamples (0.1f + 0.48f * H);

    const float tapMs[] { s.tapLMs, s.tapRMs, s.tap3Ms, s.tap4Ms };
    for (int i = 0; i < 4; ++i)
    {
        // The jitter applies before the 1..350 ms clamp, so a jittered tap still stays in range
        // and inside the 0.51 s loop line.
        tapSamples[i] = msToSamples (clamp (tapJitter[i] * tapMs[i], 1.0f, 350.0f));
        setLengthTarget (ramps[tapRamp0 + i], tapSamples[i]);
    }

    loopAp1ModSamples = msToSamples (lerp (0.2f, 1.3f, H) * s.loopAp1ModDepthMs);
    loopAp3ModSamples = msToSamples ((0.2f + 1.15f * H) * s.loopAp3ModDepthMs);
    sideModApModSamples = msToSamples (0.05f + 0.2f * H);

    sideAllpass.delaySamples = std::max (1.0f, msToSamples (clamp (s.sideApMs, 0.1f, 24.0f)));
    // The inner clamp to +-0.95 is the one that binds; the outer one is wider.
    sideAllpass.coefficient = clamp (clamp (s.sideApGain, -0.95f, 0.95f), -0.999f, 0.999f);
    sideAllpass2.delaySamples = std::max (1.0f, msToSamples (clamp (s.sideAp2Ms, 0.1f, 12.0f)));
    sideAllpass2.coefficient = clamp (clamp (s.sideAp2Gain, -0.9f, 0.9f), -0.999f, 0.999f);
    sideModAllpass.delaySamples = std::max (1.0f, msToSamples (clamp (s.sideModApMs, 0.1f, 20.0f)));
    sideModAllpass.coefficient = clamp (clamp (s.sideModApGain, -0.9f, 0.9f), -0.999f, 0.999f);
    const auto W = clamp (s.voicing, 0.0f, 1.0f);
    // Voicing scales the side allpass coefficients in outputStereo: 0.95..1.08 and 0.92..1.10.
    sideApScale = lerp (0.95f, 1.08f, W);
    sideAp2Scale = 0.92f + 0.18f * W;

    const float earlyMs[] { s.earlyTap1Ms, s.earlyTap2Ms, s.earlyTap3Ms, s.earlyTap4Ms, s.earlyTap5Ms };
    const float earlyGains[] { s.earlyGainA, s.earlyGainB, s.earlyGainC, s.earlyGainD, s.earlyGainE };
    for (int i = 0; i < 5; ++i)
    {
        // Jittered early taps are held to 0.1..40 ms, inside the 0.1 s early line.
        earlyTapSamples[i] = msToSamples (clamp (earlyTapJitter[i] * earlyMs[i], 0.1f, 40.0f));
        setLengthTarget (ramps[earlyTapRamp0 + i], earlyTapSamples[i]);
        earlyGain[i] = clamp (earlyGains[i], 0.0f, 1.0f);
    }
    // Voicing moves the early mix from 0.02 below to 0.08 above the set value.
    target (earlyMixRamp, clamp (s.earlyMix + lerp (-0.02f, 0.08f, W), 0.0f, 1.0f));
    earlyPolarityGain = clamp (s.earlyPolarity, -1.0f, 1.0f);

    const auto A = s.seasonTapMs, B = s.seasonTap2Ms;
    // Two season taps are set and two follow from them: A = 20 ms gives a third tap of 0.63 x 20 +
    // 5.5 = 18.1 ms.
    const float seasonMs[] { A, B, 0.63f * A + 5.5f, 0.57f * B + 7.1f };
    for (int i = 0; i < 4; ++i)
    {
        seasonTapSamples[i] = msToSamples (clamp (seasonMs[i] * seasonTapJitter[i], 0.5f, 220.0f));
        setLengthTarget (ramps[seasonTapRamp0 + i], seasonTapSamples[i]);
    }

    seasonGain1 = clamp (s.seasonMix, 0.0f, 0.9f);
    seasonGain2 = clamp (s.seasonMix2, 0.0f, 0.9f);
    const auto seasonSum = seasonGain1 + seasonGain2;
    // Caps the pair at 0.95 and keeps their ratio: 0.9 and 0.6 sum to 1.5 and become 0.57 and
    // 0.38.
    if (seasonSum > 0.95f)
    {
        seasonGain1 *= 0.95f / seasonSum;
        seasonGain2 *= 0.95f / seasonSum;
    }
    seasonPolarityGain = clamp (s.seasonPolarity, -1.0f, 1.0f);

    // With the loop gain near zero one pass is all that sounds; its taps spread over more
    // than the shortest decays, so they are weighted by the asked decay instead.
    const auto tapGains = tapDecayGains (tapSamples, T * fs);
    const auto seasonTapGains = tapDecayGains (seasonTapSamples, T * fs);
    for (int i = 0; i < 4; ++i)
    {
        target (tapGainRamp0 + i, tapGains[static_cast<size_t> (i)]);
        target (seasonTapGainRamp0 + i, seasonTapGains[static_cast<size_t> (i)]);
    }

    // Voicing adds to the side and output tone amounts, and slightly more to the side's.
    const auto sideToneAmount = clamp (s.sideTone + 0.02f + 0.08f * W, 0.0f, 1.0f);
    const auto outputToneAmount = clamp (s.outputTone + 0.08f * W, 0.0f, 1.0f);
    target (hadamardRamp, clamp (s.hadamardFlavor + 0.16f * W - 0.04f, 0.0f, 1.0f));
    target (outputPolarityRamp, clamp (s.outputPolarity, -1.0f, 1.0f));
    target (sideToneRamp, sideToneAmount);
    target (outputToneRamp, outputToneAmount);

    // t darkens both tone filters as the tail tone falls, by up to 0.45.
    const auto t = 0.45f * (1.0f - clamp (s.tailTone, 0.0f, 1.0f));
    const auto P = std::pow (S, 1.2f);
    // With tail tone at 1, shape 0 and a tone amount of 0, the side filter sits at 9800 Hz and the
    // output filter below at 14500 Hz; more amount lowers them, a longer shape raises them.
    sideToneCoef = onePoleCoefficient (clamp (9800.0f - (0.55f * sideToneAmount + t) * 8700.0f + 1200.0f * P, 20.0f, 20000.0f), fs);
    outputToneCoef = onePoleCoefficient (clamp (14500.0f - (0.55f * outputToneAmount + t) * 12800.0f + 2200.0f * P, 20.0f, 20000.0f), fs);
    // The aperture low-pass sits between 2500 and 5500 Hz.
    apertureCoef = onePoleCoefficient (2500.0f + 3000.0f * clamp (s.aperture, 0.0f, 1.0f), fs);

    // Lengths set from now on glide, and beginBlock must rebuild its held values.
    targetsInitialised = true;
    heldFor = nullptr;
}

//==============================================================================
float LiteReverbCore::dcBlock (DcBlocker& state, float x) noexcept
{
    // The states are finite: they are only ever stored sanitized (or cleared).
    const auto y = sanitize (x - state.x1 + 0.9997f * state.y1);
    state.x1 = x;
    // The state is flushed when stored, while the output is returned unflushed.
    state.y1 = flush (y);
    return y;
}

float LiteReverbCore::onePole (float& state, float input, float coefficient) noexcept
{
    // With a coefficient of 0 .. 0.999 the step lands between the state and the input, both within
    // -8 .. 8, so it needs no sanitize (sanitize would at most flush a denormal, as flush() does).
    state = flush (state + (input - state) * coefficient);
    return state;
}

float LiteReverbCore::scaledCoefficient (const Allpass& allpass, float scale) noexcept
{
    // Stays within +-0.999, so a scale above 1 cannot push an allpass to unit feedback.
    return clamp (allpass.coefficient * scale, -0.999f, 0.999f);
}

float LiteReverbCore::processAllpass (Allpass& allpass, float input, float c) noexcept
{
    const auto x = sanitize (input);
    // The read comes before the write, so the delay counts back from the sample written last.
    const auto z = sanitize (allpass.line.read (allpass.delaySamples));
    const auto out = sanitize (z - c * x);
    // The line takes c out + x, which the read gives back delaySamples later.
    allpass.line.write (sanitize (out * c + x));
    return out;
}

void LiteReverbCore::processModulatedAllpassRun (Allpass& allpass, float* x, const float* mods, float depth, float coefficient, int numSamples) noexcept
{
    // Each sample's delay is the set length moved by its modulation, and never below one sample.
    std::array<float, runLength> delays {};
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        delays[i] = modulatedDelay (allpass, mods[i], depth);

    RunTap tap;
    // writesFirst is 0: the run's reads are checked against the writes it will make itself.
    prepareTap (tap, allpass.line, delays.data(), numSamples, 0);
    if (! tap.ahead)
    {
        // Some reads would reach samples written within this run, so read, step and write go
        // sample by sample.
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
            x[i] = allpassWithRead (allpass, x[i], sanitize (allpass.line.read (delays[i])), coefficient);
        return;
    }

    // No read of the run sees its writes: the steps a batch at a time, the writes at the end.
    std::array<float, runLength> written;
    // The prepared reads stand in for the line, so the steps can be batched; writeRun then writes
    // all of them in order at the end.
    Lanes::forEachBatchAtBuildWidth (numSamples, [&]<typename T> (int i) {
        const auto step = allpassStep (Lanes::load<T> (x + i), Lanes::load<T> (tap.values.data() + i), Lanes::splat<T> (coefficient));
        Lanes::store (x + i, step.out);
        Lanes::store (written.data() + i, step.written);
    });
    allpass.line.writeRun (written.data(), numSamples);
}

float LiteReverbCore::modulatedDelay (const Allpass& allpass, float mod, float depth) noexcept
{
    // For example, mod -1, depth 30 and a 20-sample allpass give -10, held to 1.
    return std::max (1.0f, mod * depth + allpass.delaySamples);
}

template <typename T>
LiteReverbCore::AllpassStep<T> LiteReverbCore::allpassStep (T x, T z, T coefficient) noexcept
{
    // Shared by the scalar and the batch paths, so each lane does the float path's operations in
    // the same order.
    const auto out = sanitize (z - coefficient * x);
    return { out, sanitize (coefficient * out + x) };
}

float LiteReverbCore::allpassWithRead (Allpass& allpass, float input, float z, float coefficient) noexcept
{
    const auto step = allpassStep (input, z, coefficient);
    allpass.line.write (step.written);
    return step.out;
}

void LiteReverbCore::runAllpass (Allpass& allpass, float* x, int numSamples, const float* coefficients, bool perSample) noexcept
{
    // One limited delay serves the whole run, since this allpass is not modulated.
    const auto delay = allpass.line.limitDelay (allpass.delaySamples);
    const auto batched = Lanes::atBuildWidth ([&] (auto width) { return allpassBatches<width> (allpass, delay, x, numSamples, coefficients, perSample); });

    // The samples left after the batches continue from the write index the batches moved on.
    for (int i = batched; i < numSamples; ++i)
        x[i] = processAllpass (allpass, x[i], coefficients[perSample ? i : 0]);
}

template <int Width>
int LiteReverbCore::allpassBatches (Allpass& allpass, float delay, float* x, int numSamples, const float* coefficients, bool perSample) noexcept
{
    using namespace Lanes;
    using F = Floats<Width>;
    auto& line = allpass.line;
    int i = 0;

    // A batch at a time when no read of a batch reaches a sample that the batch writes itself.
    if (delay <= static_cast<float> (Width))
        return i;

    // A batch reads at w + k - delay for lanes k = 0 .. Width - 1; with delay above Width, even
    // the last lane's upper neighbour lies before w, so no lane reads what the batch writes. Width
    // 8 and delay 8.5 put lane 7 between w - 2 and w - 1.
    for (; i + Width <= numSamples; i += Width)
    {
        const auto w = line.writePositions<Width> (line.writeIndex);
        const auto z = line.interpolate (line.placed (toFloats (w) - delay));

        // The batch form of processAllpass: the same sanitized steps in the same order.
        const auto in = sanitize (load<F> (x + i));
        const auto c = perSample ? load<F> (coefficients + i) : splat<F> (coefficients[0]);
        const auto out = sanitize (z - c * in);
        const auto written = sanitize (out * c + in);

        // Positions without a wrap are stored in one piece; otherwise lane by lane.
        if (isRamp (w))
            store (line.samples.data() + w[0], written);
        else
            for (int k = 0; k < Width; ++k)
                line.samples[static_cast<size_t> (w[k])] = written[k];
        // The write index moves past the last lane and wraps to 0 at the end of the line.
        line.writeIndex = w[Width - 1] + 1 == line.size ? 0 : w[Width - 1] + 1;
        store (x + i, out);
    }
    return i;
}

void LiteReverbCore::processAllpassRun (Allpass& allpass, float* x, const float* coefficients, int numSamples) noexcept
{
    // A coefficient per sample, as for a gliding diffusion.
    runAllpass (allpass, x, numSamples, coefficients, true);
}

void LiteReverbCore::processAllpassRun (Allpass& allpass, float* x, float coefficient, int numSamples) noexcept
{
    // One coefficient for the whole run.
    runAllpass (allpass, x, numSamples, &coefficient, false);
}

void LiteReverbCore::saturateWet (float* x, int numSamples) noexcept
{
    // Every sample is sanitized before tanh saturates it.
    for (int i = 0; i < numSamples; ++i)
        x[i] = sanitize (x[i]);
    BlockTanh::compute (x, x, numSamples);
}

//==============================================================================
void LiteReverbCore::modulate (const Run& run, float* lfo1, float* lfo2, float* lfo3, float* random) noexcept
{
    // The phase steps for the whole run first, then the phases sample by sample.
    const auto fs = static_cast<float> (sampleRate);
    // The per-sample phase steps, in cycles per sample.
    const auto length = static_cast<size_t> (run.length);
    std::array<float, runLength> rateScratch, step1, step2, angle1;
    const auto* rate = rampSeries (run, modRateRamp, rateScratch);
    for (size_t i = 0; i < length; ++i)
    {
        // LFO 1 runs at 0.07..0.85 Hz and LFO 2 at 0.11..1.21 Hz, as the rate ramp goes from 0 to
        // 1.
        step1[i] = lerp (0.07f, 0.85f, rate[i]) / fs;
        step2[i] = (0.11f + 1.1f * rate[i]) / fs;
    }

    // The random value and the phases carry from sample to sample, so this part runs in order.
    for (size_t i = 0; i < length; ++i)
    {
        if (++randomCounter >= randomPeriod)
        {
            randomCounter = 0;
            const auto q = static_cast<uint32_t> (quantiseSeed (settings.layoutSeed));
            // The current LFO 1 phase, in 16 bits, mixes into the hash together with the seed, so
            // each new target depends on where the LFO stands.
            const auto ph = static_cast<uint32_t> (std::nearbyint (wrapPhase (phase1) * 65535.0f));
            // The new target lies in -1..1.
            randomTarget = unitFromHash (lowbias32 ((q << 16) ^ ph ^ 0x91F3u)) * 2.0f - 1.0f;
        }
        // Moves 0.025 % of the way towards the target per sample, a time constant of about 4000
        // samples.
        randomValue += (randomTarget - randomValue) * 0.00025f;
        random[i] = randomValue;

        phase1 = wrapPhase (phase1 + step1[i]);
        phase2 = wrapPhase (phase2 + step2[i]);
        angle1[i] = twoPi * phase1;
        // LFO 2's angle is bent by the random drift before its sine is taken.
        lfo2[i] = twoPi * phase2 + 0.65f * randomValue;
    }

    // The sines of the whole run at once; the third LFO is a sine of the second.
    BlockSine::compute (angle1.data(), lfo1, run.length);
    BlockSine::compute (lfo2, lfo2, run.length);
    for (int i = 0; i < run.length; ++i)
        lfo3[i] = 0.37f * lfo2[i] + angle1[static_cast<size_t> (i)] + 0.31f;
    BlockSine::compute (lfo3, lfo3, run.length);
}

void LiteReverbCore::diffuseInput (const Run& run, const float* input, float* diffused, int& earlyWriteAt) noexcept
{
    auto v = run.base;
    // Where the early line's write index stands once the run's first sample is written, so
    // readRuns sees for each sample just what was written up to it.
    earlyWriteAt = earlyLine.wrapped (earlyLine.writeIndex + 1);

    for (int i = 0; i < run.length; ++i)
    {
        run.at (i, v);

        // DC-blocked first, then scaled by the input drive.
        const auto x = dcBlock (inputDc, sanitize (input[i])) * v[inputDriveRamp];
        predelayLine.write (x);
        earlyLine.write (x);

        auto p = x;
        const auto predelay = v[predelayRamp];
        // A predelay that rounds to zero samples uses the input itself.
        if (predelay > 0.5f)
        {
            // Integer read; the sample just written sits at delay 1.
            const auto size = predelayLine.size;
            // A whole-sample read: writeIndex 10 and a delay of 500 in a 12496-sample line give
            // -490, which wraps to 12006.
            auto pos = static_cast<float> (predelayLine.writeIndex) - std::round (clamp (predelay, 1.0f, static_cast<float> (size - 3)));
            while (pos < 0.0f)
                pos += static_cast<float> (size);
            while (pos >= static_cast<float> (size))
                pos -= static_cast<float> (size);
            // The clamp holds the index inside the line.
            p = predelayLine.samples[static_cast<size_t> (std::clamp (static_cast<int> (pos), 0, size - 1))];
        }

        // Input tone scales the bandwidth by 0.7..1.16, held to 0.2..0.995 as the one-pole
        // coefficient.
        const auto bandwidth = clamp (lerp (0.7f, 1.16f, v[inputToneRamp]) * bandwidthBase, 0.2f, 0.995f);
        diffused[i] = onePole (bandwidthState, sanitize (p), bandwidth);
    }

    // The three allpasses in series, each over the whole run, with one coefficient for the run
    // unless the diffusion glides.
    const auto* diffusion = glidingSeries (run, earlyDiffusionRamp);

    for (size_t k = 0; k < 3; ++k)
    {
        // No gliding diffusion in this run: one coefficient for the run.
        if (diffusion == nullptr)
        {
            // The held coefficient was worked out in beginBlock from the same diffusion value.
            const auto coefficient = run.held != nullptr ? heldInputAllpassCoefficients[k] : inputAllpassCoefficient (k, run.base[earlyDiffusionRamp]);
            processAllpassRun (inputAllpasses[k], diffused, coefficient, run.length);
            continue;
        }

        std::array<float, runLength> coefficients;
        // The diffusion glides, so each sample gets its own coefficient.
        for (size_t i = 0; i < static_cast<size_t> (run.length); ++i)
            coefficients[i] = inputAllpassCoefficient (k, diffusion[i]);
        processAllpassRun (inputAllpasses[k], diffused, coefficients.data(), run.length);
    }
}

float LiteReverbCore::inputAllpassCoefficient (size_t k, float diffusion) const noexcept
{
    // Each of the three stages scales by its own range as diffusion goes from 0 to 1.
    const float scales[] { lerp (0.82f, 1.05f, diffusion), lerp (0.86f, 1.08f, diffusion), lerp (0.78f, 1.12f, diffusion) };
    // The scaled coefficient is then held to the stage's ring limit from updateTargets.
    return clamp (scaledCoefficient (inputAllpasses[k], scales[k]), -inputAllpassLimit[k], inputAllpassLimit[k]);
}

void LiteReverbCore::earlyReflectionsStereo (const Run& run, int earlyWriteAt, const float* lfo3, float* earlyLeft, float* earlyRight) noexcept
{
    // The early line holds the whole run already: its five taps are read first.
    std::array<std::array<float, runLength>, 5> taps, scratch;
    std::array<const float*, 5> delays;
    std::array<float*, 5> reads;
    for (size_t k = 0; k < taps.size(); ++k)
    {
        // Each tap's delay series for the run, whether held, gliding or constant.
        delays[k] = rampSeries (run, earlyTapRamp0 + k, scratch[k]);
        reads[k] = taps[k].data();
    }
    // The early line was written for the whole run in diffuseInput; earlyWriteAt has each read see
    // only what had been written by its own sample.
    earlyLine.readRuns (earlyWriteAt, delays, reads, run.length);

    // The taps' mix for the whole run, then the allpass sample by sample.
    std::array<float, runLength> voicingScratch, attackScratch, left, right;
    const auto* voicing = rampSeries (run, voicingRamp, voicingScratch);
    const auto* attack = rampSeries (run, attackRamp, attackScratch);
    const auto& g = earlyGain;

    for (size_t i = 0; i < static_cast<size_t> (run.length); ++i)
    {
        float e[5];
        for (size_t k = 0; k < 5; ++k)
            e[k] = taps[k][i];
        // Voicing and attack set the weights: the taps are scaled by 1.18 with no attack and by
        // 0.78 with full attack.
        const auto ev = 0.11f + 0.25f * voicing[i];
        const auto att = lerp (1.18f, 0.78f, attack[i]);
        left[i] = att * (g[0] * e[0] + (g[1] + 0.1f * ev) * e[1] + 0.6f * g[2] * e[2] + g[3] * e[3] + g[4] * e[4]);
        // The right side crosses in taps 1 and 5, and takes tap 4 with the early polarity and the
        // first drawn sign.
        right[i] = att * ((g[0] - 0.1f * ev) * e[1] + g[2] * e[2] - earlyPolarityGain * sign1 * g[3] * e[3] + 0.42f * g[1] * e[0] + 0.85f * g[4] * e[4]);
    }

    std::array<float, runLength> diffused;
    for (size_t i = 0; i < static_cast<size_t> (run.length); ++i)
        diffused[i] = sanitize ((left[i] - right[i]) * 0.5f);
    processModulatedAllpassRun (earlyModAllpass, diffused.data(), lfo3, earlyModApModSamples, earlyModAllpass.coefficient, run.length);

    for (size_t i = 0; i < static_cast<size_t> (run.length); ++i)
    {
        // Adding to left and taking from right leaves left + right as it was: only the side is
        // diffused.
        earlyLeft[i] = left[i] + 0.4f * diffused[i];
        earlyRight[i] = right[i] - 0.4f * diffused[i];
    }
}

const float* LiteReverbCore::glidingSeries (const Run& run, size_t ramp) noexcept
{
    // A linear search of the ramps that glide in this run; values[j] holds ramp j's per-sample
    // values from beginRun.
    for (size_t j = 0; j < run.moving.count; ++j)
        if (run.moving.index[j] == ramp)
            return run.values[j].data();

    return nullptr;
}

const float* LiteReverbCore::rampSeries (const Run& run, size_t ramp, std::array<float, runLength>& scratch) noexcept
{
    // Held blocks use the constant series filled in beginBlock.
    if (run.held != nullptr)
        return (*run.held)[ramp].data();

    if (const auto* series = glidingSeries (run, ramp))
        return series;

    // A ramp that does not glide repeats its block value; the pointer stays valid only while
    // scratch lives.
    scratch.fill (run.base[ramp]);
    return scratch.data();
}

template <size_t Taps>
void LiteReverbCore::prepareTaps (const std::array<RunTap*, Taps>& taps, const DelayLine& line, const Run& run, const std::array<size_t, Taps>& tapRamps,
                                  int writesFirst) noexcept
{
    std::array<std::array<float, runLength>, Taps> scratch;
    std::array<const float*, Taps> delays;
    std::array<float*, Taps> out;
    // One combined readRuns can serve only when every tap can be read ahead.
    auto allAhead = true;
    for (size_t k = 0; k < Taps; ++k)
    {
        delays[k] = rampSeries (run, tapRamps[k], scratch[k]);
        out[k] = taps[k]->values.data();
        // Held delays are constant, so checking the first sample is enough.
        taps[k]->ahead = readsAhead (line, delays[k], run.length, writesFirst, run.held != nullptr);
        allAhead = allAhead && taps[k]->ahead;
    }

    // writesFirst counts the writes made to this line before each sample's read.
    const auto writeAt = line.writeIndex + writesFirst;
    if (allAhead)
    {
        line.readRuns (writeAt, delays, out, run.length);
        return;
    }

    // A tap that cannot be read ahead keeps no values here; the in-turn loop reads it sample by
    // sample.
    for (size_t k = 0; k < Taps; ++k)
        if (taps[k]->ahead)
            line.readRun (writeAt, delays[k], out[k], run.length);
}

void LiteReverbCore::prepareTap (RunTap& tap, const DelayLine& line, const float* delays, int length, int writesFirst) noexcept
{
    tap.ahead = readsAhead (line, delays, length, writesFirst, false);
    // Reads the run ahead only when it cannot reach the run's own writes.
    if (tap.ahead)
        line.readRun (line.writeIndex + writesFirst, delays, tap.values.data(), length);
}

bool LiteReverbCore::readsAhead (const DelayLine& line, const float* delays, int length, int writesFirst, bool steady) noexcept
{
    // Sample i reads at most the position written i + writesFirst samples into the run, less the
    // delay, plus one; a margin of one more covers the rounding of that position. Every limited
    // delay reaches the margin when the line's longest does and no delay falls short of it (a
    // NaN delay is limited to the longest).
    const auto margin = static_cast<float> (length + writesFirst + 2);
    auto shortOne = 0;
    for (int i = 0; i < (steady ? 1 : length); ++i)
        shortOne |= delays[i] < margin;

    return shortOne == 0 && line.limitDelay (margin) >= margin;
}

bool LiteReverbCore::prepareLoopTaps (LoopTaps& taps, const Run& run, const Modulation& m) const noexcept
{
    // The loop and season taps are read before the loop line is written in runLoop, so writesFirst
    // is 0.
    prepareTaps<5> ({ &taps.loop, &taps.season[0], &taps.season[1], &taps.season[2], &taps.season[3] }, loopLine, run,
                    { loopLengthRamp, seasonTapRamp0, seasonTapRamp0 + 1, seasonTapRamp0 + 2, seasonTapRamp0 + 3 }, 0);
    prepareTaps<1> ({ &taps.tailIn }, tailLine, run, { tailLengthRamp0 }, 0);
    // The output taps of the tail line are read after that sample's tail write, so writesFirst is
    // 1.
    prepareTaps<2> ({ &taps.tailOut1, &taps.tailOut2 }, tailLine, run, { tailLengthRamp0 + 1, tailLengthRamp0 + 2 }, 1);

    // The allpasses' delays, as runLoop() works them out sample by sample.
    std::array<float, runLength> depthScratch;
    const auto* depth = rampSeries (run, modDepthRamp, depthScratch);
    std::array<std::array<float, runLength>, 5> delays;
    for (size_t i = 0; i < static_cast<size_t> (run.length); ++i)
    {
        // Uses the same expressions as runLoop's allpassRead and tailRead, so reading ahead gives
        // the delays the in-turn path would use.
        delays[0][i] = modulatedDelay (loopAllpasses[0], (m.lfo1[i] + 0.18f * m.random[i]) * depth[i], loopAp1ModSamples);
        delays[1][i] = loopAllpasses[1].delaySamples;
        delays[2][i] = modulatedDelay (loopAllpasses[2], (0.63f * m.lfo2[i] - 0.11f * m.random[i]) * depth[i], loopAp3ModSamples);
        delays[3][i] = modulatedDelay (tailAllpasses[0], 0.17f * m.lfo1[i], tailModSamples);
        delays[4][i] = modulatedDelay (tailAllpasses[1], 0.11f * m.lfo2[i], 0.75f * tailModSamples);
    }

    for (size_t k = 0; k < 3; ++k)
        prepareTap (taps.loopAllpass[k], loopAllpasses[k].line, delays[k].data(), run.length, 0);
    for (size_t k = 0; k < 2; ++k)
        prepareTap (taps.tailAllpass[k], tailAllpasses[k].line, delays[3 + k].data(), run.length, 0);

    const auto aheadAll = [] (const auto& group) { return std::all_of (group.begin(), group.end(), [] (const RunTap& tap) { return tap.ahead; }); };
    // True only when every loop read of the run can come before its writes.
    return taps.loop.ahead && taps.tailIn.ahead && taps.tailOut1.ahead && taps.tailOut2.ahead && aheadAll (taps.season)
           && aheadAll (taps.loopAllpass) && aheadAll (taps.tailAllpass);
}

template <typename T>
LiteReverbCore::LoopInput<T> LiteReverbCore::loopInput (T o, T s1, T s2, T s3, T s4, T shape) const noexcept
{
    const auto P = seasonPolarityGain * sign2;
    // seasonL mixes season taps 1 and 2, the second with the season polarity and the second drawn
    // sign.
    const auto seasonL = r * (seasonGain1 * s1 + seasonGain2 * P * s2);
    const auto B = r * (s3 + sign3 * s4);

    // Season taps blend into the recirculation, less as the decay grows.
    const auto a = 0.08f - 0.08f * shape;
    return { seasonL, B, (1.0f - a) * o + a * r * (0.7f * r * (s1 + P * s2) + 0.3f * B) };
}

template <typename T>
T LiteReverbCore::dampedSum (T h, T l, T upperGain, T lowerGain, T diffused) noexcept
{
    // h - l is the upper band and l the lower one; each takes its own decay gain, then the
    // soft-clipped sum joins the input.
    const auto f = (h - l) * upperGain + l * lowerGain;
    return softClip (diffused + softClip (f));
}

template <typename T>
T LiteReverbCore::tailInput (T n, T tailDamped, T send, T feedback) noexcept
{
    // The tail line takes the loop's output by the send and its own damped reading by the
    // feedback.
    return softClip (n * send + tailDamped * feedback);
}

LiteReverbCore::LoopReads LiteReverbCore::readLoop (const RampValues& v, const LoopTaps& taps, int i) const noexcept
{
    auto season = [&] (size_t k) {
        // Each season tap's reading times its decay gain.
        return v[seasonTapGainRamp0 + k] * loopTapValue (taps.season[k], loopLine, i, [&] { return v[seasonTapRamp0 + k]; });
    };
    return { season (0), season (1), season (2), season (3) };
}

void LiteReverbCore::prepareLoopCoefficients (LoopCoefficients& c, const Run& run, int runSamples) const noexcept
{
    auto limited = [this] (size_t stage, float coefficient) { return clamp (coefficient, -loopAllpassLimit[stage], loopAllpassLimit[stage]); };
    // The first loop allpass keeps its set coefficient, within the ring limit.
    c.loopAllpass0 = limited (0, loopAllpasses[0].coefficient);
    c.tailAllpass0 = scaledCoefficient (tailAllpasses[0], tailAp1Scale);
    c.tailAllpass1 = scaledCoefficient (tailAllpasses[1], tailAp2Scale);

    auto at = [&] (size_t i, const RampValues& v) {
        const auto shape = v[decayShapeRamp];
        // Damping grows with the base and the shape, and falls as the tail tone rises; it is held
        // to 0.08..0.995.
        c.damping[i] = clamp ((1.12f - 0.26f * v[tailToneRamp]) * v[dampingBaseRamp] * lerp (1.0f, 1.16f, shape), 0.08f, 0.995f);
        // The bass crossover coefficient runs from 0.01 to 0.22.
        c.bass[i] = clamp (0.01f + 0.21f * v[bassXoverRamp], 0.001f, 0.995f);
        const auto lateDiffusion = v[lateDiffusionRamp];
        c.loopAllpass1[i] = limited (1, scaledCoefficient (loopAllpasses[1], lerp (0.86f, 1.10f, lateDiffusion)));
        c.loopAllpass2[i] = limited (2, scaledCoefficient (loopAllpasses[2], lerp (0.84f, 1.12f, lateDiffusion)));
    };

    const auto length = static_cast<size_t> (runSamples);
    auto glides = false;
    // The per-sample coefficients are needed only if one of these five ramps glides in this run.
    for (const auto ramp : { decayShapeRamp, tailToneRamp, dampingBaseRamp, bassXoverRamp, lateDiffusionRamp })
        glides = glides || glidingSeries (run, ramp) != nullptr;

    if (! glides)
    {
        // One set from the block values, copied along the run; beginBlock asks for runLength so
        // that the held arrays are full.
        at (0, run.base);
        for (auto* series : { &c.damping, &c.bass, &c.loopAllpass1, &c.loopAllpass2 })
            std::fill (series->begin() + 1, series->begin() + static_cast<std::ptrdiff_t> (length), (*series)[0]);
        return;
    }

    // run.at steps v to each sample's values of the gliding ramps.
    auto v = run.base;
    for (size_t i = 0; i < length; ++i)
    {
        run.at (static_cast<int> (i), v);
        at (i, v);
    }
}

LiteReverbCore::LoopOutputs LiteReverbCore::runLoop (const RampValues& v, const LoopReads& in, const LoopTaps& taps, const LoopCoefficients& coefficients,
                                                     int i, float diffused, float lfo1, float lfo2, float random) noexcept
{
    auto allpass = [&] (Allpass& stage, float input, float z, float coefficient) {
        const auto step = allpassStep (input, z, coefficient);
        stage.line.write (step.written);
        return step.out;
    };

    // The loop tap is read before the loop line is written this sample.
    const auto o = loopTapValue (taps.loop, loopLine, i, [&] { return v[loopLengthRamp]; });
    const auto loopIn = loopInput (o, in.s1, in.s2, in.s3, in.s4, v[decayShapeRamp]);
    const auto k = static_cast<size_t> (i);
    // One damping low-pass, then a second that splits off the bass band.
    const auto h = onePole (dampingState, sanitize (loopIn.z), coefficients.damping[k]);
    const auto l = onePole (bassState, h, coefficients.bass[k]);
    const auto w = dampedSum (h, l, v[upperGainRamp], v[lowerGainRamp], diffused);

    const auto depth = v[modDepthRamp];
    auto allpassRead = [&] (size_t stage, float mod, float modSamples) {
        return loopTapValue (taps.loopAllpass[stage], loopAllpasses[stage].line, i,
                                    [&] { return modulatedDelay (loopAllpasses[stage], mod, modSamples); });
    };
    // Three allpasses in series, the first and the third modulated; each writes its own line after
    // reading it.
    const auto m1 = allpass (loopAllpasses[0], w, allpassRead (0, (lfo1 + 0.18f * random) * depth, loopAp1ModSamples), coefficients.loopAllpass0);
    const auto z2 = loopTapValue (taps.loopAllpass[1], loopAllpasses[1].line, i, [&] { return loopAllpasses[1].delaySamples; });
    const auto m2 = allpass (loopAllpasses[1], m1, z2, coefficients.loopAllpass1[k]);
    const auto m3 = allpass (loopAllpasses[2], m2, allpassRead (2, (0.63f * lfo2 - 0.11f * random) * depth, loopAp3ModSamples), coefficients.loopAllpass2[k]);
    // Soft-clipped and DC-blocked before it goes back into the loop line.
    const auto n = dcBlock (loopDc, softClip (m3));
    loopLine.write (n);

    // Read before the tail write, as writesFirst 0 in prepareLoopTaps assumes.
    const auto q1 = loopTapValue (taps.tailIn, tailLine, i, [&] { return v[tailLengthRamp0]; });
    const auto tailDamped = onePole (tailDampingState, q1, tailDampingCoef);
    const auto c = tailInput (n, tailDamped, v[tailSendRamp], v[tailFeedbackRamp]);
    auto tailRead = [&] (size_t stage, float mod, float modSamples) {
        return loopTapValue (taps.tailAllpass[stage], tailAllpasses[stage].line, i,
                                    [&] { return modulatedDelay (tailAllpasses[stage], mod, modSamples); });
    };
    const auto c1 = allpass (tailAllpasses[0], c, tailRead (0, 0.17f * lfo1, tailModSamples), coefficients.tailAllpass0);
    const auto c2 = allpass (tailAllpasses[1], c1, tailRead (1, 0.11f * lfo2, 0.75f * tailModSamples), coefficients.tailAllpass1);
    // The tail is clipped and blocked in the same way as the loop.
    tailLine.write (dcBlock (tailDc, softClip (c2)));

    // Both output readings come after this sample's tail write.
    return { loopIn.seasonL, loopIn.B, loopTapValue (taps.tailOut1, tailLine, i, [&] { return v[tailLengthRamp0 + 1]; }),
             loopTapValue (taps.tailOut2, tailLine, i, [&] { return v[tailLengthRamp0 + 2]; }) };
}

template <int Width>
void LiteReverbCore::runLoopAhead (const Run& run, const LoopTaps& taps, const LoopCoefficients& coefficients, const float* diffused,
                                     LoopRun& out) noexcept
{
    using Lanes::forEachBatch;
    using Lanes::load;
    using Lanes::splat;
    using Lanes::store;

    const auto length = run.length;
    std::array<std::array<float, runLength>, 9> scratch;
    // Each gain or shape series comes from its own scratch array, since a constant ramp fills one.
    const auto* shape = rampSeries (run, decayShapeRamp, scratch[0]);
    const auto* upperGain = rampSeries (run, upperGainRamp, scratch[1]);
    const auto* lowerGain = rampSeries (run, lowerGainRamp, scratch[2]);
    const auto* send = rampSeries (run, tailSendRamp, scratch[3]);
    const auto* feedback = rampSeries (run, tailFeedbackRamp, scratch[4]);
    std::array<const float*, 4> seasonGain;
    for (size_t k = 0; k < seasonGain.size(); ++k)
        seasonGain[k] = rampSeries (run, seasonTapGainRamp0 + k, scratch[5 + k]);

    // All line writes gather here and go to the lines only at the end, since no read of the run
    // reaches them.
    LoopWrites writes;
    auto written = [&writes] (int line, int i) { return writes.values[static_cast<size_t> (line)].data() + i; };
    std::array<float, runLength> z, h, l, clipped, tailDamped;
    // The tail outputs are the prepared readings as they are.
    out.u1 = taps.tailOut1.values.data();
    out.u2 = taps.tailOut2.values.data();

    forEachBatch<Width> (length, [&]<typename T> (int i) {
        T s[4];
        for (size_t k = 0; k < 4; ++k)
            s[k] = load<T> (seasonGain[k] + i) * load<T> (taps.season[k].values.data() + i);
        const auto in = loopInput (load<T> (taps.loop.values.data() + i), s[0], s[1], s[2], s[3], load<T> (shape + i));
        store (out.s1.data() + i, s[0]);
        store (out.s2.data() + i, s[1]);
        store (out.s3.data() + i, s[2]);
        store (out.s4.data() + i, s[3]);
        store (out.seasonL.data() + i, in.seasonL);
        store (out.B.data() + i, in.B);
        store (z.data() + i, sanitize (in.z));
    });

    // The damping and bass filters feed back, so they run sample by sample.
    for (size_t i = 0; i < static_cast<size_t> (length); ++i)
    {
        h[i] = onePole (dampingState, z[i], coefficients.damping[i]);
        l[i] = onePole (bassState, h[i], coefficients.bass[i]);
    }

    forEachBatch<Width> (length, [&]<typename T> (int i) {
        const auto w = dampedSum (load<T> (h.data() + i), load<T> (l.data() + i), load<T> (upperGain + i), load<T> (lowerGain + i), load<T> (diffused + i));
        const auto* reads = taps.loopAllpass.data();
        // The three loop allpasses are a batch at a time, since every read was prepared ahead.
        auto step = allpassStep (w, load<T> (reads[0].values.data() + i), splat<T> (coefficients.loopAllpass0));
        store (written (LoopWrites::loopAllpass0, i), step.written);
        step = allpassStep (step.out, load<T> (reads[1].values.data() + i), load<T> (coefficients.loopAllpass1.data() + i));
        store (written (LoopWrites::loopAllpass0 + 1, i), step.written);
        step = allpassStep (step.out, load<T> (reads[2].values.data() + i), load<T> (coefficients.loopAllpass2.data() + i));
        store (written (LoopWrites::loopAllpass0 + 2, i), step.written);
        store (clipped.data() + i, softClip (step.out));
    });

    for (size_t i = 0; i < static_cast<size_t> (length); ++i)
    {
        // The DC blocker and the tail damping carry state from sample to sample.
        writes.values[LoopWrites::loop][i] = dcBlock (loopDc, clipped[i]);
        tailDamped[i] = onePole (tailDampingState, taps.tailIn.values[i], tailDampingCoef);
    }

    forEachBatch<Width> (length, [&]<typename T> (int i) {
        // The tail's input takes the loop output that was just blocked, as n does in runLoop.
        const auto c = tailInput (load<T> (written (LoopWrites::loop, i)), load<T> (tailDamped.data() + i), load<T> (send + i), load<T> (feedback + i));
        const auto* reads = taps.tailAllpass.data();
        auto step = allpassStep (c, load<T> (reads[0].values.data() + i), splat<T> (coefficients.tailAllpass0));
        store (written (LoopWrites::tailAllpass0, i), step.written);
        step = allpassStep (step.out, load<T> (reads[1].values.data() + i), splat<T> (coefficients.tailAllpass1));
        store (written (LoopWrites::tailAllpass0 + 1, i), step.written);
        store (clipped.data() + i, softClip (step.out));
    });

    for (size_t i = 0; i < static_cast<size_t> (length); ++i)
        writes.values[LoopWrites::tail][i] = dcBlock (tailDc, clipped[i]);

    // The lines are written at the end, in the order of each line's own samples.
    finishLoopRun (writes, length);
}

void LiteReverbCore::finishLoopRun (const LoopWrites& writes, int length) noexcept
{
    // Each line is written by its own run; the order between lines does not matter, since no two
    // share storage.
    for (size_t k = 0; k < loopAllpasses.size(); ++k)
        loopAllpasses[k].line.writeRun (writes.values[LoopWrites::loopAllpass0 + k].data(), length);
    for (size_t k = 0; k < tailAllpasses.size(); ++k)
        tailAllpasses[k].line.writeRun (writes.values[LoopWrites::tailAllpass0 + k].data(), length);
    loopLine.writeRun (writes.values[LoopWrites::loop].data(), length);
    tailLine.writeRun (writes.values[LoopWrites::tail].data(), length);
}

void LiteReverbCore::runLoopInTurn (const Run& run, const LoopTaps& taps, const LoopCoefficients& coefficients, const float* diffused, const Modulation& m,
                                    const OutputTaps& outputTaps, LoopRun& out) noexcept
{
    // The tail output readings are gathered into the run's own arrays.
    out.u1 = out.tailInTurn[0].data();
    out.u2 = out.tailInTurn[1].data();
    auto v = run.base;

    for (int i = 0; i < run.length; ++i)
    {
        run.at (i, v);
        const auto k = static_cast<size_t> (i);
        // Output taps read before runLoop writes the loop line this sample, matching writesFirst
        // 0; a null entry is skipped.
        for (size_t t = 0; t < outputTaps.size(); ++t)
            if (auto* tap = outputTaps[t]; tap != nullptr)
                tap->values[k] = loopTapValue (*tap, loopLine, i, [&] { return v[tapRamp0 + t]; });

        const auto reads = readLoop (v, taps, i);
        const auto outputs = runLoop (v, reads, taps, coefficients, i, diffused[i], m.lfo1[k], m.lfo2[k], m.random[k]);
        out.s1[k] = reads.s1;
        out.s2[k] = reads.s2;
        out.s3[k] = reads.s3;
        out.s4[k] = reads.s4;
        out.seasonL[k] = outputs.seasonL;
        out.B[k] = outputs.B;
        out.tailInTurn[0][k] = outputs.u1;
        out.tailInTurn[1][k] = outputs.u2;
    }
}

void LiteReverbCore::runLoopOver (const Run& run, bool allAhead, const LoopTaps& taps, const float* diffused, const Modulation& m,
                                  const OutputTaps& outputTaps, LoopRun& out) noexcept
{
    LoopCoefficients gliding;
    if (run.held == nullptr)
        prepareLoopCoefficients (gliding, run, run.length);
    // Held blocks reuse beginBlock's coefficients; otherwise they are worked out for this run.
    const auto& coefficients = run.held != nullptr ? heldLoopCoefficients : gliding;

    // Any tap that would read the run's own writes forces the sample-by-sample path.
    if (! allAhead)
        runLoopInTurn (run, taps, coefficients, diffused, m, outputTaps, out);
    else
        Lanes::atBuildWidth ([&] (auto width) { runLoopAhead<width> (run, taps, coefficients, diffused, out); });
}

void LiteReverbCore::loopStereo (const Run& run, const float* diffused, const Modulation& m, const float* earlyLeft, const float* earlyRight,
                                 float* mid, float* side, float* seasonLeft, float* seasonRight) noexcept
{
    std::array<RunTap, 4> outputTaps;
    // The four output taps on the loop line, checked like the loop's own taps.
    prepareTaps<4> ({ &outputTaps[0], &outputTaps[1], &outputTaps[2], &outputTaps[3] }, loopLine, run, { tapRamp0, tapRamp0 + 1, tapRamp0 + 2, tapRamp0 + 3 },
                    0);
    LoopTaps loopTaps;
    const auto allAhead = prepareLoopTaps (loopTaps, run, m)
                          && std::all_of (outputTaps.begin(), outputTaps.end(), [] (const RunTap& tap) { return tap.ahead; });
    LoopRun loop;
    runLoopOver (run, allAhead, loopTaps, diffused, m, { &outputTaps[0], &outputTaps[1], &outputTaps[2], &outputTaps[3] }, loop);

    Lanes::atBuildWidth ([&] (auto width) { mixStereo<width> (run, outputTaps, loop, earlyLeft, earlyRight, mid, side, seasonLeft, seasonRight); });
}

template <int Width>
void LiteReverbCore::mixStereo (const Run& run, const std::array<RunTap, 4>& outputTaps, const LoopRun& loop, const float* earlyLeft,
                                const float* earlyRight, float* mid, float* side, float* seasonLeft, float* seasonRight) const noexcept
{
    using Lanes::load;
    using Lanes::store;

    std::array<std::array<float, runLength>, 9> scratch;
    std::array<const float*, 4> tapGain;
    for (size_t k = 0; k < tapGain.size(); ++k)
        tapGain[k] = rampSeries (run, tapGainRamp0 + k, scratch[k]);
    const auto* attack = rampSeries (run, attackRamp, scratch[4]);
    const auto* earlyMix = rampSeries (run, earlyMixRamp, scratch[5]);
    const auto* tailMix = rampSeries (run, tailMixRamp, scratch[6]);
    const auto* hadamard = rampSeries (run, hadamardRamp, scratch[7]);
    const auto* voicing = rampSeries (run, voicingRamp, scratch[8]);

    Lanes::forEachBatch<Width> (run.length, [&]<typename T> (int i) {
        T t[4];
        for (size_t k = 0; k < 4; ++k)
            t[k] = load<T> (tapGain[k] + i) * load<T> (outputTaps[k].values.data() + i);
        const auto s1 = load<T> (loop.s1.data() + i), s2 = load<T> (loop.s2.data() + i);
        const auto s3 = load<T> (loop.s3.data() + i), s4 = load<T> (loop.s4.data() + i);
        const auto seasonL = load<T> (loop.seasonL.data() + i), B = load<T> (loop.B.data() + i);
        const auto u1 = load<T> (loop.u1 + i), u2 = load<T> (loop.u2 + i);
        const auto P = seasonPolarityGain * sign2;
        // seasonR mirrors seasonL with the second tap's sign reversed.
        const auto seasonR = r * (seasonGain1 * s1 - seasonGain2 * P * s2);
        // C is the difference of season taps 3 and 4, where B was their sum.
        const auto C = r * (s3 - sign3 * s4);

        const auto att = load<T> (attack + i);
        const auto early = load<T> (earlyMix + i);
        const auto tail = load<T> (tailMix + i);
        const auto eL2 = load<T> (earlyLeft + i), eR2 = load<T> (earlyRight + i);
        // The mid adds both tap pairs, the season blends, the early sum by attack and the two tail
        // readings by the tail mix.
        store (mid + i, 0.54f * r * (t[0] + t[1]) + 0.28f * r * (t[2] + t[3]) + 0.12f * seasonL + 0.06f * B
                            + 0.5f * lerp (0.72f, 0.44f, att) * early * (eL2 + eR2) + (0.62f * u1 + 0.38f * u2) * tail);
        // The side takes the tap differences, the season sides by the flavour, the early
        // difference and 30 % of the tail's side.
        store (side + i, 0.58f * r * (t[0] - t[1]) + 0.26f * r * (t[2] - t[3]) + load<T> (hadamard + i) * (0.44f * seasonR + 0.26f * C)
                             + (0.08f + 0.12f * load<T> (voicing + i)) * sign1 * C + 0.5f * lerp (0.9f, 0.62f, att) * early * (eL2 - eR2)
                             + 0.5f * (u1 - sign4 * u2) * (0.3f * tail));
        store (seasonLeft + i, seasonL);
        store (seasonRight + i, seasonR);
    });
}

void LiteReverbCore::outputStereo (const Run& run, const float* lfo3, const float* mid, float* side, const float* seasonLeft,
                                   const float* seasonRight, float* left, float* right) noexcept
{
    // Side network: two fixed allpasses around a modulated one, each over the whole run.
    processAllpassRun (sideAllpass, side, scaledCoefficient (sideAllpass, sideApScale), run.length);
    const auto* s1 = side;

    std::array<float, runLength> depthScratch, a3, mods {};
    const auto* depth = rampSeries (run, modDepthRamp, depthScratch);
    const auto length = static_cast<size_t> (run.length);
    for (size_t i = 0; i < length; ++i)
    {
        // The middle allpass's modulation is 0.22 times depth times LFO 3.
        mods[i] = 0.22f * depth[i] * lfo3[i];
        a3[i] = s1[i];
    }
    processModulatedAllpassRun (sideModAllpass, a3.data(), mods.data(), sideModApModSamples, sideModAllpass.coefficient, run.length);
    for (size_t i = 0; i < length; ++i)
        a3[i] = 0.26f * a3[i] + 0.74f * s1[i];
    processAllpassRun (sideAllpass2, a3.data(), scaledCoefficient (sideAllpass2, sideAp2Scale), run.length);

    Lanes::atBuildWidth ([&] (auto width) { mixOutput<width> (run, mid, side, a3.data(), seasonLeft, seasonRight, left, right); });
}

template <int Width>
void LiteReverbCore::mixOutput (const Run& run, const float* mid, const float* s1, const float* a3, const float* seasonLeft, const float* seasonRight,
                                float* left, float* right) noexcept
{
    using Lanes::forEachBatch;
    using Lanes::load;
    using Lanes::store;

    std::array<std::array<float, runLength>, 8> scratch;
    const auto* voicing = rampSeries (run, voicingRamp, scratch[0]);
    const auto* width = rampSeries (run, widthRamp, scratch[1]);
    const auto* sideTone = rampSeries (run, sideToneRamp, scratch[2]);
    const auto* polarity = rampSeries (run, outputPolarityRamp, scratch[3]);
    const auto* outputTone = rampSeries (run, outputToneRamp, scratch[4]);
    const auto* aperture = rampSeries (run, apertureRamp, scratch[5]);
    const auto* wetGain = rampSeries (run, wetGainRamp, scratch[6]);
    const auto* dryGain = rampSeries (run, dryGainRamp, scratch[7]);

    // Each filter sample by sample; what lies between them a batch at a time.
    const auto length = static_cast<size_t> (run.length);
    std::array<float, runLength> sideMix, filterIn, lowPassed;
    std::array<std::array<float, runLength>, 2> wet, stereoIn, toneIn, tone;
    forEachBatch<Width> (run.length, [&]<typename T> (int i) {
        const auto s = load<T> (s1 + i);
        // Voicing blends the side from itself towards 0.32 a3 + 0.68 s.
        const auto mixed = s + load<T> (voicing + i) * ((0.32f * load<T> (a3 + i) + 0.68f * s) - s);
        store (sideMix.data() + i, mixed);
        store (filterIn.data() + i, sanitize (mixed));
    });

    // The side tone low-pass carries state, so it runs sample by sample.
    for (size_t i = 0; i < length; ++i)
        lowPassed[i] = onePole (sideToneState, filterIn[i], sideToneCoef);

    forEachBatch<Width> (run.length, [&]<typename T> (int i) {
        const auto w = load<T> (width + i);
        const auto toneAmount = load<T> (sideTone + i);
        // The season sides join scaled by width and the output polarity.
        const auto qo = (0.35f + w * 0.65f * 0.5f) * load<T> (polarity + i);
        const auto sideOut = (1.0f - toneAmount) * load<T> (sideMix.data() + i) + toneAmount * load<T> (lowPassed.data() + i)
                             + 0.05f * qo * load<T> (seasonRight + i);
        const auto midOut = load<T> (mid + i) + 0.018f * qo * load<T> (seasonLeft + i);

        const auto L = midOut + sideOut;
        const auto R = midOut - sideOut;
        const auto wc = clamp (w, 0.0f, 2.0f);
        // Width 1 gives alpha 1 and beta 0, leaving L and R as they are; 0 gives 0.5 and 0.5,
        // mono; 2 gives 1.5 and -0.5, wider.
        const auto alpha = (wc + 1.0f) * 0.5f, beta = (1.0f - wc) * 0.5f;
        const T stereo[2] { beta * R + alpha * L, beta * L + alpha * R };
        for (size_t ch = 0; ch < 2; ++ch)
        {
            store (stereoIn[ch].data() + i, stereo[ch]);
            store (toneIn[ch].data() + i, sanitize (stereo[ch]));
        }
    });

    // tone takes toneIn through the filters of both channels with these states.
    auto filterBoth = [&] (std::array<float, 2>& states, float coefficient) {
        // Per sample, both channels in turn, each with its own state.
        for (size_t i = 0; i < length; ++i)
            for (size_t ch = 0; ch < 2; ++ch)
                tone[ch][i] = onePole (states[ch], toneIn[ch][i], coefficient);
    };
    filterBoth (outputToneState, outputToneCoef);

    forEachBatch<Width> (run.length, [&]<typename T> (int i) {
        const auto amount = load<T> (outputTone + i);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            // Output tone blends each channel towards its low-passed version.
            const auto toned = (1.0f - amount) * load<T> (stereoIn[ch].data() + i) + amount * load<T> (tone[ch].data() + i);
            store (stereoIn[ch].data() + i, toned);
            store (toneIn[ch].data() + i, sanitize (toned));
        }
    });

    // The aperture filter takes the toned channels and reuses the tone arrays for its output.
    filterBoth (apertureState, apertureCoef);

    forEachBatch<Width> (run.length, [&]<typename T> (int i) {
        const auto amount = load<T> (aperture + i);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto toned = load<T> (stereoIn[ch].data() + i);
            // Adds up to 18 % of the part above the aperture low-pass.
            store (wet[ch].data() + i, toned + 0.18f * amount * (toned - load<T> (tone[ch].data() + i)));
        }
    });

    for (auto& channel : wet)
        saturateWet (channel.data(), run.length);

    forEachBatch<Width> (run.length, [&]<typename T> (int i) {
        const auto wg = load<T> (wetGain + i), dg = load<T> (dryGain + i);
        // Wet over dry in place: the caller's buffers supply the dry signal.
        store (left + i, wg * load<T> (wet[0].data() + i) + dg * load<T> (left + i));
        store (right + i, wg * load<T> (wet[1].data() + i) + dg * load<T> (right + i));
    });
}

//==============================================================================
void LiteReverbCore::beginBlock (Run& run, const std::array<bool, numRamps>& advanced) noexcept
{
    auto& v = run.base;
    auto& moving = run.moving;
    moving.count = 0;
    run.held = &heldSeries;
    // The same table, with nothing gliding last time and no target changed since: the held values
    // still hold.
    if (heldFor == &advanced)
    {
        v = heldValues;
        return;
    }

    // A ramp that is not gliding returns its target on every step, so it is read once here.
    for (size_t k = 0; k < ramps.size(); ++k)
    {
        // Only ramps this table advances may glide; the others are read where they stand.
        const auto gliding = advanced[k] && ramps[k].isSmoothing();
        if (gliding)
            moving.index[moving.count++] = k;
        // A ramp that is advanced but not gliding stands at its target.
        v[k] = advanced[k] && ! gliding ? ramps[k].getTargetValue() : ramps[k].getCurrentValue();
    }

    // The other table may advance ramps that this one only reads.
    heldFor = moving.count == 0 ? &advanced : nullptr;
    heldValues = v;
    if (moving.count != 0)
    {
        // Something glides: no held series, and each run reads its own.
        run.held = nullptr;
        return;
    }

    // Constant series and coefficients, built once and reused by the following blocks.
    for (size_t k = 0; k < heldSeries.size(); ++k)
        heldSeries[k].fill (v[k]);
    prepareLoopCoefficients (heldLoopCoefficients, run, runLength);
    for (size_t k = 0; k < heldInputAllpassCoefficients.size(); ++k)
        heldInputAllpassCoefficients[k] = inputAllpassCoefficient (k, v[earlyDiffusionRamp]);
}

void LiteReverbCore::beginRun (Run& run, int length) noexcept
{
    run.length = length;

    // Only gliding ramps advance; a ramp that reaches its target during the block returns it from
    // then on.
    for (size_t j = 0; j < run.moving.count; ++j)
        for (int i = 0; i < length; ++i)
            run.values[j][static_cast<size_t> (i)] = ramps[run.moving.index[j]].getNextValue();
}

GALDREN_DISPATCHED void LiteReverbCore::processStereo (float* left, float* right, int numSamples) noexcept
{
    // Empty or negative blocks change nothing.
    if (numSamples <= 0)
        return;

    // Denormals are flushed for the whole block.
    ScopedFlushDenormals noDenormals;

    // Stereo uses every ramp, so each is advanced.
    static constexpr auto allAdvanced = [] {
        std::array<bool, numRamps> advanced {};
        for (auto& a : advanced)
            a = true;
        return advanced;
    }();

    // Stage by stage over short runs: every stage keeps its own per-sample order, and what one
    // stage hands the next only flows forward, so the samples are those of one sample at a time.
    Run run;
    beginBlock (run, allAdvanced);

    for (int start = 0; start < numSamples; start += runLength)
    {
        // Runs of runLength samples, with a shorter final run.
        beginRun (run, std::min (runLength, numSamples - start));
        auto* l = left + start;
        auto* r = right + start;

        Modulation m;
        modulate (run, m.lfo1.data(), m.lfo2.data(), m.lfo3.data(), m.random.data());

        std::array<float, runLength> input, diffused;
        int earlyWriteAt = 0;
        // The reverb's input is the mean of the two channels.
        for (int i = 0; i < run.length; ++i)
            input[static_cast<size_t> (i)] = (l[i] + r[i]) * 0.5f;
        diffuseInput (run, input.data(), diffused.data(), earlyWriteAt);

        std::array<float, runLength> earlyLeft, earlyRight;
        earlyReflectionsStereo (run, earlyWriteAt, m.lfo3.data(), earlyLeft.data(), earlyRight.data());

        std::array<float, runLength> mid, side, seasonLeft, seasonRight;
        loopStereo (run, diffused.data(), m, earlyLeft.data(), earlyRight.data(), mid.data(), side.data(), seasonLeft.data(), seasonRight.data());
        // Writes the result over l and r.
        outputStereo (run, m.lfo3.data(), mid.data(), side.data(), seasonLeft.data(), seasonRight.data(), l, r);
    }
}

GALDREN_DISPATCHED void LiteReverbCore::processMono (float* buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    ScopedFlushDenormals noDenormals;

    // Ramps the mono path does not use stay where they are; the diffusion ramps are read
    // without being advanced.
    static constexpr auto isAdvanced = [] {
        std::array<bool, numRamps> advanced {};
        for (auto& a : advanced)
            a = true;
        // These ramps, and the early tap whose reading the mono mix does not use, keep their
        // values.
        for (auto unused : { widthRamp, voicingRamp, hadamardRamp, outputPolarityRamp, sideToneRamp, earlyDiffusionRamp,
                             lateDiffusionRamp, RampIndex (tapRamp0 + 1), RampIndex (tapRamp0 + 3), RampIndex (earlyTapRamp0 + 2),
                             RampIndex (tapGainRamp0 + 1), RampIndex (tapGainRamp0 + 3) })
            advanced[static_cast<size_t> (unused)] = false;
        return advanced;
    }();

    Run run;
    // Mono and stereo tables differ, so heldFor tells which table the held values belong to.
    beginBlock (run, isAdvanced);

    for (int start = 0; start < numSamples; start += runLength)
    {
        beginRun (run, std::min (runLength, numSamples - start));
        auto* out = buffer + start;

        Modulation m;
        modulate (run, m.lfo1.data(), m.lfo2.data(), m.lfo3.data(), m.random.data());

        std::array<float, runLength> diffused;
        int earlyWriteAt = 0;
        diffuseInput (run, out, diffused.data(), earlyWriteAt);

        // The early line holds the whole run already: the four taps used are read first.
        std::array<std::array<float, runLength>, 5> taps;
        // Tap 3 is not read: its ramp is not advanced.
        for (const size_t k : { 0, 1, 3, 4 })
        {
            std::array<float, runLength> scratch;
            earlyLine.readRun (earlyWriteAt, rampSeries (run, earlyTapRamp0 + k, scratch), taps[k].data(), run.length);
        }

        auto v = run.base;
        std::array<float, runLength> early;
        for (int i = 0; i < run.length; ++i)
        {
            run.at (i, v);
            const auto read = [&] (size_t k) { return taps[k][static_cast<size_t> (i)]; };
            const auto e1 = read (0), e2 = read (1), e4 = read (3), e5 = read (4);
            // The four early taps mix into one signal, with the same attack scale as stereo.
            const auto e = lerp (1.18f, 0.78f, v[attackRamp]) * (0.55f * e1 + 0.35f * e2 + earlyGain[3] * e4 + 0.12f * e5);
            early[static_cast<size_t> (i)] = sanitize (e);
        }
        processModulatedAllpassRun (earlyModAllpass, early.data(), m.lfo3.data(), earlyModApModSamples, earlyModAllpass.coefficient, run.length);

        RunTap tap1, tap3;
        // Output taps 1 and 3 only; the null entries below skip taps 2 and 4.
        prepareTaps<2> ({ &tap1, &tap3 }, loopLine, run, { tapRamp0, tapRamp0 + 2 }, 0);
        LoopTaps loopTaps;
        const auto allAhead = prepareLoopTaps (loopTaps, run, m) && tap1.ahead && tap3.ahead;
        LoopRun loop;
        runLoopOver (run, allAhead, loopTaps, diffused.data(), m, { &tap1, nullptr, &tap3, nullptr }, loop);

        std::array<float, runLength> wet;
        v = run.base;
        for (int i = 0; i < run.length; ++i)
        {
            run.at (i, v);
            const auto k = static_cast<size_t> (i);
            const auto t1 = v[tapGainRamp0] * tap1.values[k];
            const auto t3 = v[tapGainRamp0 + 2] * tap3.values[k];
            const auto mix = 0.64f * t1 + 0.24f * t3 + 0.12f * loop.seasonL[k] + 0.06f * loop.B[k] + v[earlyMixRamp] * early[k]
                             + (0.62f * loop.u1[k] + 0.38f * loop.u2[k]) * v[tailMixRamp];

            const auto outputTone = v[outputToneRamp];
            // The mono path uses the first channel's tone and aperture states.
            const auto toned = (1.0f - outputTone) * mix + outputTone * onePole (outputToneState[0], sanitize (mix), outputToneCoef);
            wet[k] = toned + 0.18f * v[apertureRamp] * (toned - onePole (apertureState[0], sanitize (toned), apertureCoef));
        }

        saturateWet (wet.data(), run.length);

        v = run.base;
        for (int i = 0; i < run.length; ++i)
        {
            run.at (i, v);
            // Wet over dry, in place.
            out[i] = v[wetGainRamp] * wet[static_cast<size_t> (i)] + v[dryGainRamp] * out[i];
        }
    }
}
