/*
 * Implements the cabinet EQ: a high-pass, eight peaking bands and a low-pass per channel, with
 * settings read from atomic parameter pointers and gliding on linear ramps. process() cuts the
 * host block into pieces no longer than the dry copy, and processPiece() picks the in, out or
 * crossfading path. runKernel() then walks the 64-sample grid: at grid points update() reads the
 * settings and, when anything moved, design() writes new coefficients into both channel filter
 * sets; between points the ramps only advance. prepare() must run first, since it sizes the dry
 * copy, aligns the ramps and designs every filter.
 */
#include "CabinetEq.h"
#include "dsp/shared/BiquadCascade.h"
#include "dsp/shared/CpuDispatch.h"

#include "dsp/shared/NyquistGuard.h"

#include <cmath>

namespace
{
// Glide length per ramp: rampSteps turns it into whole samples, e.g. 48000 Hz gives floor(1104.0)
// = 1104 steps.
constexpr float rampSeconds = 0.023f;
constexpr float defaultHighPassHz = 80.0f;
constexpr float defaultLowPassHz = 9000.0f;
constexpr float pi = 3.1415927f;
// Slightly above sqrt(2): both edge filters are Butterworth-like with Q = 1 / 1.4144272.
constexpr float damping = 1.4144272f;

// A band's centre frequency and its Q at 0 dB, at a full 12 dB boost and at a full 12 dB cut;
// bandQ() blends between them.
struct Band
{
    float hz, qFlat, qBoost, qCut;
};

// The first numPreciseBands rows (60, 125 and 250 Hz) go to the double-precision filters.
constexpr std::array<Band, CabinetEq::numBands> bandTable { {
    { 60.0f, 0.707f, 0.6f, 0.9f },
    { 125.0f, 0.707f, 0.65f, 0.95f },
    { 250.0f, 0.707f, 0.7f, 1.05f },
    { 500.0f, 0.6f, 0.8f, 1.2f },
    { 1000.0f, 0.6f, 0.85f, 1.25f },
    { 2000.0f, 0.6f, 0.9f, 1.22f },
    { 4000.0f, 0.6f, 0.95f, 1.08f },
    { 8000.0f, 0.6f, 1.0f, 0.98f },
} };

// A null pointer stands for an unconnected parameter and yields the fallback.
float load (const std::atomic<float>* p, float fallback) noexcept
{
    return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
}

int rampSteps (double sampleRate) noexcept
{
    return (int) std::floor (sampleRate * (double) rampSeconds);
}

/** Whether a filter designed for `designed` is designed again for the ramp's next value v: once
    v has moved past the threshold, and once the ramp has landed, so that a value reached by a
    glide is designed exactly as the same value set outright. */
bool needsDesign (float v, float designed, const LinearRamp& ramp, float threshold) noexcept
{
    // E.g. with threshold 0.25 Hz and 100 designed, 100.3 redesigns at once; 100.1 waits while
    // gliding, then redesigns once the ramp lands.
    return std::abs (v - designed) > threshold || (v != designed && ! ramp.isSmoothing());
}

BiquadCoefficients highPassDesign (float hz, float fs) noexcept
{
    // k is tan(pi f / fs) with f kept below Nyquist; n divides every term so the denominator's
    // leading coefficient is 1.
    const auto k = std::tan (NyquistGuard::belowNyquist (hz, fs) * pi / fs);
    const auto n = 1.0f / (1.0f + damping * k + k * k);
    return { n, -2.0f * n, n, 2.0f * n * (k * k - 1.0f), n * (1.0f - damping * k + k * k) };
}

BiquadCoefficients lowPassDesign (float hz, float fs) noexcept
{
    // The low-pass mirrors the high-pass design with k inverted and the odd numerator and pole
    // terms flipped in sign.
    const auto k = 1.0f / std::tan (NyquistGuard::belowNyquist (hz, fs) * pi / fs);
    const auto n = 1.0f / (1.0f + damping * k + k * k);
    return { n, 2.0f * n, n, 2.0f * n * (1.0f - k * k), n * (1.0f - damping * k + k * k) };
}
} // namespace

CabinetEq::CabinetEq() noexcept
{
    // -9999 dB matches no real setting, so the first comparisons always count as a change.
    seenBandValue.fill (-9999.0f);
    designedBandGain.fill (-9999.0f);
}

float CabinetEq::bandFrequency (int band) noexcept
{
    return bandTable[(size_t) band].hz;
}

float CabinetEq::bandQ (int band, float gainDb) noexcept
{
    const auto& b = bandTable[(size_t) band];
    // w is the share of 12 dB reached, clamped to 0..1. E.g. band 0 at +6 dB: w = 0.5, Q = 0.707 +
    // (0.6 - 0.707) * 0.5 = 0.6535.
    const auto w = juce::jlimit (0.0f, 1.0f, std::abs (gainDb) / 12.0f);
    const auto qEnd = gainDb >= 0.0f ? b.qBoost : b.qCut;
    return b.qFlat + (qEnd - b.qFlat) * w;
}

void CabinetEq::FilterSet::setBandCoefficients (size_t band, const BiquadCoefficients& c) noexcept
{
    // Band indices below numPreciseBands address the double filters; the rest are shifted down by
    // numPreciseBands into the single-precision array.
    if (band < numPreciseBands)
        lowBands[band].setCoefficients (c);
    else
        bands[band - numPreciseBands].setCoefficients (c);
}

const BiquadCoefficients& CabinetEq::FilterSet::getBandCoefficients (size_t band) const noexcept
{
    return band < numPreciseBands ? lowBands[band].getCoefficients() : bands[band - numPreciseBands].getCoefficients();
}

void CabinetEq::FilterSet::process (float* samples, int numSamples) noexcept
{
    // Series order: high-pass, then the three low bands in double. After that the five upper bands
    // and finally the low-pass run in single precision.
    std::array<PreciseBiquad*, 1 + numPreciseBands> precise { &highPass };
    for (size_t k = 0; k < numPreciseBands; ++k)
        precise[k + 1] = &lowBands[k];

    PreciseBiquad::processInSeries (precise, samples, numSamples);
    for (auto* filter : precise)
        filter->snapToZero();

    std::array<Biquad*, numBands - numPreciseBands + 1> single {};
    for (size_t k = 0; k < bands.size(); ++k)
        single[k] = &bands[k];
    single.back() = &lowPass;

    BiquadCascade::process (single.data(), (int) single.size(), samples, numSamples);
}

void CabinetEq::FilterSet::reset() noexcept
{
    highPass.reset();
    for (auto& band : lowBands)
        band.reset();
    for (auto& band : bands)
        band.reset();
    lowPass.reset();
}

CabinetEq::Settings CabinetEq::readSettings() const noexcept
{
    Settings s;
    // Unconnected parameters give 80 Hz, 9000 Hz and 0 dB.
    s.highPassHz = load (parameters.highPassHz, defaultHighPassHz);
    s.lowPassHz = load (parameters.lowPassHz, defaultLowPassHz);
    for (size_t k = 0; k < numBands; ++k)
        s.bandDb[k] = load (parameters.bandDb[k], 0.0f);
    return s;
}

void CabinetEq::resetRamps (double sampleRate, const Settings& settings) noexcept
{
    const auto steps = rampSteps (sampleRate);

    highPassRamp.reset (steps);
    highPassRamp.setCurrentAndTargetValue (settings.highPassHz);
    lowPassRamp.reset (steps);
    lowPassRamp.setCurrentAndTargetValue (settings.lowPassHz);
}

void CabinetEq::prepare (double sampleRate, int maximumBlockSize, bool enabled)
{
    // The dry copy's length is the chunk size that process() cuts longer blocks into.
    dryCopy.setSize (2, juce::jmax (1, maximumBlockSize), false, false, true);
    forEachSet ([] (FilterSet& set) { set.reset(); });

    preparedSampleRate = sampleRate;
    designedSampleRate = sampleRate;
    designedHighPass = designedLowPass = -1.0f;

    const auto settings = readSettings();
    resetRamps (sampleRate, settings);

    for (size_t k = 0; k < numBands; ++k)
    {
        bandRamps[k].reset (rampSteps (sampleRate));
        bandRamps[k].setCurrentAndTargetValue (settings.bandDb[k]);
        seenBandValue[k] = settings.bandDb[k];
    }

    mix.reset (rampSteps (sampleRate));
    mix.setCurrentAndTargetValue (enabled ? 1.0f : 0.0f);
    // Restarting the grid makes the sub-block boundaries count from this prepare.
    grid.reset();

    // Forced, this designs every filter for the ramps' current values: with no glide running,
    // getNextValue gives the current value and skip (0) does nothing.
    update (1, true);
}

void CabinetEq::release() noexcept
{
    forEachSet ([] (FilterSet& set) { set.reset(); });
}

void CabinetEq::update (int numSamples, bool force) noexcept
{
    // Before prepare, designs use 48000 Hz.
    const auto fs = preparedSampleRate > 0.0 ? preparedSampleRate : 48000.0;
    const auto n = juce::jmax (1, numSamples);
    const auto settings = readSettings();

    // A new rate changes the ramp step counts and every design. The ramps are rebuilt to jump to
    // the current settings, the stored designs are invalidated, and everything is forced.
    if (fs != designedSampleRate || std::isnan (designedSampleRate))
    {
        designedSampleRate = fs;
        force = true;

        for (auto& ramp : bandRamps)
            ramp.reset (rampSteps (fs));

        resetRamps (fs, settings);
        designedHighPass = designedLowPass = -1.0f;
        designedBandGain.fill (-9999.0f);
    }

    auto changed = false;

    // Edge filters compare against their ramp's target; bands compare against the last value read,
    // kept in seenBandValue.
    if (std::abs (settings.highPassHz - highPassRamp.getTargetValue()) > 1.0e-4f)
    {
        highPassRamp.setTargetValue (settings.highPassHz);
        changed = true;
    }

    if (std::abs (settings.lowPassHz - lowPassRamp.getTargetValue()) > 1.0e-4f)
    {
        lowPassRamp.setTargetValue (settings.lowPassHz);
        changed = true;
    }

    for (size_t k = 0; k < numBands; ++k)
    {
        if (std::abs (settings.bandDb[k] - seenBandValue[k]) > 1.0e-4f)
        {
            bandRamps[k].setTargetValue (settings.bandDb[k]);
            seenBandValue[k] = settings.bandDb[k];
            changed = true;
        }
    }

    auto ramping = highPassRamp.isSmoothing() || lowPassRamp.isSmoothing();
    for (auto& ramp : bandRamps)
        ramping = ramping || ramp.isSmoothing();

    // Mostly down: a plain read sees that without the locked exchange.
    const auto takeDirty = [this] { return parameters.dirty != nullptr && parameters.dirty->load (std::memory_order_relaxed) && parameters.dirty->exchange (false); };

    // designsSettled stays false while a ramp has landed without its target being designed, so
    // that sub-block still designs.
    if (! force && ! takeDirty() && ! ramping && ! changed && designsSettled)
        return;

    design (n, force);
}

void CabinetEq::design (int n, bool force) noexcept
{
    const auto fs = (float) designedSampleRate;

    // One step is taken for the sub-block's start value, then n - 1 are skipped. E.g. n = 64
    // advances each ramp exactly 64 samples.
    const auto highPassHz = highPassRamp.getNextValue();
    const auto lowPassRaw = lowPassRamp.getNextValue();
    highPassRamp.skip (n - 1);
    lowPassRamp.skip (n - 1);

    // Designed within 1000..18000 Hz, but the raw value is stored as designed, so needsDesign
    // compares like with like. E.g. raw 500 Hz is designed as 1000 Hz.
    const auto lowPassHz = lowPassRaw < 1000.0f ? 1000.0f : std::min (lowPassRaw, 18000.0f);

    if (force || needsDesign (highPassHz, designedHighPass, highPassRamp, 0.25f))
    {
        const auto c = highPassDesign (highPassHz, fs);
        forEachSet ([&c] (FilterSet& set) { set.highPass.setCoefficients (c); });
        designedHighPass = highPassHz;
    }

    if (force || needsDesign (lowPassRaw, designedLowPass, lowPassRamp, 0.25f))
    {
        const auto c = lowPassDesign (lowPassHz, fs);
        forEachSet ([&c] (FilterSet& set) { set.lowPass.setCoefficients (c); });
        designedLowPass = lowPassRaw;
    }

    for (size_t k = 0; k < numBands; ++k)
    {
        const auto g = bandRamps[k].getNextValue();

        if (force || needsDesign (g, designedBandGain[k], bandRamps[k], 0.02f))
        {
            // Below -100 dB the band's gain becomes 0; e.g. +6 dB gives 10^0.3, about 1.995.
            const auto gain = g > -100.0f ? std::pow (10.0f, g / 20.0f) : 0.0f;
            const auto c = BiquadDesign::peak (designedSampleRate, bandTable[k].hz, bandQ ((int) k, g), gain);
            forEachSet ([&c, k] (FilterSet& set) { set.setBandCoefficients (k, c); });
            designedBandGain[k] = g;
        }

        bandRamps[k].skip (n - 1);
    }

    // A ramp that has landed since its value was designed: the next sub-block designs its target.
    designsSettled = designedHighPass == highPassRamp.getTargetValue() && designedLowPass == lowPassRamp.getTargetValue();
    for (size_t k = 0; k < numBands; ++k)
        designsSettled = designsSettled && designedBandGain[k] == bandRamps[k].getTargetValue();
}

void CabinetEq::runKernel (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept
{
    // The sub-blocks end on a grid of 64 samples counted from prepare, and only those
    // that start on it read the settings and redesign: the designs move at the same samples
    // however the host cuts its blocks.
    for (int offset = 0; offset < numSamples;)
    {
        // E.g. 40 samples past a grid point in a 100-sample piece, the sub-blocks are 24 samples
        // (ramps only skip), then 64 (at a point, so update), then 12.
        const auto m = juce::jmin (grid.samplesToNextPoint(), numSamples - offset);

        if (grid.atPoint())
            update (m, false);
        else
            skipRamps (m);

        for (int c = 0; c < numChannels; ++c)
            channelSets[(size_t) c].process (buffer.getWritePointer (c, offset), m);

        offset += m;
        grid.advance (m);
    }
}

void CabinetEq::skipRamps (int numSamples) noexcept
{
    highPassRamp.skip (numSamples);
    lowPassRamp.skip (numSamples);

    for (auto& ramp : bandRamps)
        ramp.skip (numSamples);
}

GALDREN_DISPATCHED void CabinetEq::process (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept
{
    // Only channels 0 and 1 have filter sets, so the channel count is held to 1..2.
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    numChannels = juce::jlimit (1, 2, juce::jmin (numChannels, buffer.getNumChannels()));
    const auto chunk = dryCopy.getNumSamples();

    // Before prepare the dry copy is empty and the buffer passes through untouched.
    if (chunk == 0)
        return;

    if (numSamples <= chunk)
    {
        processPiece (buffer, numSamples, numChannels);
        return;
    }

    for (int offset = 0; offset < numSamples; offset += chunk)
    {
        // The piece points into the buffer's own channel data at offset, so processing it writes
        // in place.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, offset, juce::jmin (chunk, numSamples - offset));
        processPiece (piece, piece.getNumSamples(), numChannels);
    }
}

void CabinetEq::processPiece (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept
{
    const auto crossfading = mix.isSmoothing();
    // Bypassed means the mix rests at its off target.
    const auto bypassed = ! crossfading && mix.getTargetValue() <= 0.5f;

    if (! bypassed && ! crossfading)
    {
        runKernel (buffer, numSamples, numChannels);
        return;
    }

    // The dry side must be copied before the kernel overwrites the buffer.
    for (int c = 0; c < numChannels; ++c)
        dryCopy.copyFrom (c, 0, buffer, c, 0, numSamples);

    if (bypassed)
    {
        // The filters run on the copy so that switching in starts from settled states.
        runKernel (dryCopy, numSamples, numChannels);
        return;
    }

    runKernel (buffer, numSamples, numChannels);

    // The mix ramp blends the dry copy with the filtered buffer.
    crossfadeFromDry (buffer, dryCopy, numChannels, numSamples, mix);
}
