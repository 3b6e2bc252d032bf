/*
 * Adds a reverb, in place, to up to two channels: the input, scaled by the power ramp, passes a
 * crossfading predelay, shimmer voices fed through the shimmer send, the core reverb, a bloom
 * reverb on the same send, a one-pole high-pass and low-pass, a wet gate and an equal-power
 * dry/wet mix. process cuts each block at the points of a fixed grid, and at each point
 * updateAtGridPoint turns the current tone, decay and shimmer ramp values into core settings,
 * filter coefficients and shimmer tuning, so the result does not depend on how the host splits its
 * blocks. updateSettings only stores targets and developer values; they reach the core at the next
 * grid point. A non-finite wet sample mutes the wet part up to the next grid point, where the
 * running state is cleared and a 0.9 s recovery runs before the wet gate and shimmer gain head
 * back to 1.
 */
#include "RackReverb.h"
#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>

namespace
{
const float shimmerLevel = std::pow (10.0f, -0.3f); // -6 dB on both shimmer sends
const float voiceSendLevel = 0.6f * shimmerLevel, bloomSendLevel = 0.74f * shimmerLevel;

// The left voice's window; the right voice uses 1.04 times it, 27.04 ms.
constexpr float shimmerWindowMs = 26.0f;

float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

float clamp01 (float x) noexcept
{
    return std::clamp (x, 0.0f, 1.0f);
}

/** gains[i] * (wet[i] held to -96 .. 96) for the batches of the piece until one holds a
    non-finite sample; the index it stopped at. lastGood ends as the last sample it held. */
template <int Width>
int gateBatches (float* wet, const float* gains, int n, float& lastGood) noexcept
{
    using namespace Lanes;
    using F = Floats<Width>;
    // Works in whole batches of Width lanes; the caller handles the remainder, and everything from
    // a non-finite batch on, sample by sample.
    int i = 0;
    for (; i + Width <= n; i += Width)
    {
        const auto w = load<F> (wet + i);
        // A batch with any non-finite lane is left untouched for the scalar loop, which knows what
        // to hold in its place.
        if (! allFinite (w))
            break;

        const auto held = clamp (w, -96.0f, 96.0f);
        store (wet + i, load<F> (gains + i) * held);
        // The batch's last lane, so the scalar loop carries on from it.
        lastGood = held[Width - 1];
    }
    return i;
}

/** wet[i] + bloomed[i] into wet for the batches of the piece until one holds a non-finite sum;
    the index it stopped at. */
template <int Width>
int sumFiniteBatches (float* wet, const float* bloomed, int n) noexcept
{
    using namespace Lanes;
    using F = Floats<Width>;
    int i = 0;
    for (; i + Width <= n; i += Width)
    {
        const auto x = load<F> (wet + i) + load<F> (bloomed + i);
        // A batch with a non-finite sum is left unwritten; the scalar loop redoes it and records
        // where the fault began.
        if (! allFinite (x))
            break;

        store (wet + i, x);
    }
    return i;
}

/** Clamps with the lower bound winning when the bounds cross. */
float clampLowerWins (float x, float lo, float hi) noexcept
{
    // Example: x = 1, lo = 3, hi = 2 gives max(3, min(2, 1)) = 3.
    return std::max (lo, std::min (hi, x));
}
} // namespace

RackReverb::ShimmerCuts RackReverb::ShimmerCuts::of (float highPassHz, float lowPassHz) noexcept
{
    // Example: 100 Hz and 8000 Hz give low = 1.1 * 100 + 140 = 250 Hz and high = 0.62 * 8000 =
    // 4960 Hz; high is kept at least 300 Hz above low (550 Hz here) and at most 7600 Hz.
    const auto hp = std::clamp (highPassHz, 20.0f, 4000.0f);
    // The low-pass stays at least 20 Hz above the high-pass.
    const auto lp = std::clamp (lowPassHz, hp + 20.0f, 20000.0f);
    ShimmerCuts cuts;
    cuts.low = std::clamp (1.1f * hp + 140.0f, 90.0f, 2600.0f);
    cuts.high = std::clamp (0.62f * lp, cuts.low + 300.0f, 7600.0f);
    return cuts;
}

RackReverb::DecayShape RackReverb::DecayShape::of (float decay) noexcept
{
    DecayShape shape;
    shape.tone = std::pow (decay, 1.1f);
    // The fade falls steeply below 0.1: a decay of 0.05 gives 0.5^2.6 ≈ 0.165; from 0.1 up it is
    // 1.
    shape.fade = decay >= 0.1f ? 1.0f : std::pow (decay / 0.1f, 2.6f);
    // The tail extension's send and mix fall faster than the fade, at powers 1.7 and 1.85: at fade
    // 0.165 the send is about 0.047.
    shape.tailSend = std::pow (shape.fade, 1.7f);
    shape.tailMix = std::pow (shape.fade, 1.85f);
    return shape;
}

//==============================================================================
void RackReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    // At least 1 Hz, so the divisions by the rate below stay finite.
    sampleRate = std::max (spec.sampleRate, 1.0);
    maximumBlockSize = spec.maximumBlockSize;
    channelCount = spec.numChannels;

    // At least one channel, even if the spec has none.
    const auto bufferChannels = static_cast<int> (std::max (1u, channelCount));
    for (auto* buffer : { &wetBuffer, &dryBuffer, &bloomBuffer, &shimmerBuffer })
    {
        // Each buffer holds one grid segment, the longest piece processPiece is given.
        buffer->setSize (bufferChannels, gridInterval);
        buffer->clear();
    }

    // Room for the 200 ms maximum setting plus a margin: at 48 kHz, 0.205 * 48000 = 9840, plus 8,
    // is 9848 samples.
    maximumPredelay = static_cast<int> (std::ceil (0.205 * sampleRate)) + 8;
    for (auto& line : predelayLines)
        line.prepare (maximumPredelay);

    // Coefficients for the 100 Hz and 8000 Hz starting values of the cutoff ramps;
    // updateAtGridPoint replaces them once the cutoffs move.
    highPassCoef = std::exp (-juce::MathConstants<float>::twoPi * 100.0f / static_cast<float> (sampleRate));
    lowPassCoef = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * 8000.0f / static_cast<float> (sampleRate));
    highPassIn = highPassOut = lowPassState = {};

    for (auto& voice : shimmer)
    {
        voice.prepare (sampleRate);
        voice.setLevel (1.0f);
    }

    // Each ramp with its glide time in seconds.
    for (auto [ramp, seconds] : std::initializer_list<std::pair<LinearRamp*, double>> { { &power, 0.01 }, { &mix, 0.023 }, { &highPassHz, 0.023 }, { &lowPassHz, 0.023 }, { &decayAmount, 0.11 }, { &shimmerAmount, 0.1 }, { &wetGate, 0.12 }, { &shimmerGain, 0.12 } })
        ramp->reset (sampleRate, seconds);
    setRampsAsPrepared();

    predelayMsSetting = 22.0f;
    // 22 ms in samples, 1056 at 48 kHz; both heads start there, so no crossfade runs at first.
    requestedDelay = lastRequestedDelay = delayA = delayB = 22.0f * static_cast<float> (sampleRate) / 1000.0f;
    // Predelay crossfades last 60 ms, and a shimmer retune waits for 90 ms of still filter
    // settings.
    predelayFadeLength = std::max (1, static_cast<int> (std::lround (0.06 * sampleRate)));
    predelayFadeCountdown = 0;
    activeHeadIsA = true;
    lineSwitchRequested = false;
    retuneHoldLength = std::max (1, static_cast<int> (std::lround (0.09 * sampleRate)));
    retuneHoldCountdown = 0;
    grid.reset();

    // A new core whatever it played before: its ramps start where a new one has them.
    core.prepare (sampleRate);
    core.restart();
    setCoreAsPrepared();

    bloom.setSampleRate (sampleRate);
    bloomParameters.roomSize = 0.8f;
    bloomParameters.damping = 0.44f;
    bloomParameters.wetLevel = 1.0f;
    bloomParameters.dryLevel = 0.4f;
    bloomParameters.width = 1.0f;
    bloomParameters.freezeMode = 0.0f;
    bloom.setParameters (bloomParameters);
    // Longer than the bloom's longest comb and allpass together, at any rate.
    bloomRingLength = static_cast<int> (std::ceil (0.06 * sampleRate));
    // Starts as rung out, so runBloom is skipped until the shimmer send opens.
    bloomQuietSamples = bloomRingLength;
    voicesResting = sendOn = false;

    lastGoodWet = {};
    recoveryLength = std::max (1, static_cast<int> (std::lround (0.9 * sampleRate)));
    recoveryCountdown = 0;
    faultInSegment = false;
    tailRunning = false;
    // -1 matches no real setting, so the first grid point sees a change and starts the retune
    // hold.
    appliedWindowMs = seenWindowMs = -1.0f;
    appliedCuts = seenCuts = { -1.0f, -1.0f };
    highPassCutoff.invalidate();
    lowPassCutoff.invalidate();
}

void RackReverb::setCoreAsPrepared() noexcept
{
    // The rack does the predelay; the first updateSettings() replaces every developer value.
    coreSettings = {};
    coreSettings.predelayMs = 0.0f;
    coreSettings.feedbackFloor = 0.0f;
    core.setSettings (coreSettings);
    // developerSettings starts from the same values, so grid points before the first
    // updateSettings keep them.
    developerSettings = coreSettings;
}

void RackReverb::setRampsAsPrepared() noexcept
{
    // Power and mix start at 0, the wet gate and shimmer gain at 1, the cutoffs at 100 Hz and 8000
    // Hz.
    power.setCurrentAndTargetValue (0.0f);
    mix.setCurrentAndTargetValue (0.0f);
    highPassHz.setCurrentAndTargetValue (100.0f);
    lowPassHz.setCurrentAndTargetValue (8000.0f);
    decayAmount.setCurrentAndTargetValue (0.5f);
    shimmerAmount.setCurrentAndTargetValue (0.0f);
    wetGate.setCurrentAndTargetValue (1.0f);
    shimmerGain.setCurrentAndTargetValue (1.0f);
}

void RackReverb::reset() noexcept
{
    // Every setting from where prepare leaves it: the next ones glide in as on a new reverb.
    setRampsAsPrepared();
    predelayMsSetting = 22.0f;
    // With lastRequestedDelay back at 22 ms, clearRunningState puts both predelay heads there
    // without a crossfade.
    lastRequestedDelay = 22.0f * static_cast<float> (sampleRate) / 1000.0f;
    bloom.restart();
    bloom.setParameters (bloomParameters);

    tailRunning = false;
    clearRunningState();
    recoveryCountdown = 0;
    core.restart();
    setCoreAsPrepared();
}

void RackReverb::setSettling (bool shouldSettle) noexcept
{
    // Read by process, which snaps the predelay heads and clears the flag after the first grid
    // point.
    settling = shouldSettle;

    for (auto* ramp : { &shimmerAmount, &power, &mix, &highPassHz, &lowPassHz, &decayAmount, &wetGate, &shimmerGain })
        ramp->setSettling (shouldSettle);

    core.setSettling (shouldSettle);

    // The bloom's settings stand from prepare on: a long silence has let them land.
    if (shouldSettle)
        bloom.snapParameters();
}

void RackReverb::clearRunningState() noexcept
{
    core.clear();
    silenceShimmer();
    for (auto& line : predelayLines)
        line.clear();
    highPassIn = highPassOut = lowPassState = {};
    for (auto* buffer : { &wetBuffer, &dryBuffer, &bloomBuffer })
        buffer->clear();
    lastGoodWet = {};

    // Both heads jump to the last requested delay, with no crossfade or retune hold pending.
    requestedDelay = delayA = delayB = lastRequestedDelay;
    predelayFadeCountdown = retuneHoldCountdown = 0;
    faultInSegment = false;
    grid.reset();
    activeHeadIsA = true;
    lineSwitchRequested = false;
    appliedWindowMs = seenWindowMs = -1.0f;
    appliedCuts = seenCuts = { -1.0f, -1.0f };
    highPassCutoff.invalidate();
    lowPassCutoff.invalidate();
}

void RackReverb::updateSettings (const ParameterSnapshot& p) noexcept
{
    // Predelay in milliseconds, 0 to 200; process converts it to samples on each block.
    predelayMsSetting = std::clamp (p.reverbRackPredelay, 0.0f, 200.0f);
    highPassHz.setTargetValue (std::clamp (p.reverbRackHpf, 20.0f, 20000.0f));
    lowPassHz.setTargetValue (std::clamp (p.reverbRackLpf, 100.0f, 20000.0f));

    // A softer bottom tenth of the decay knob.
    auto d = clamp01 (p.reverbRackDecay);
    // Example: a knob at 0.05 gives 0.1 * 0.5^3.2 ≈ 0.0109; the curve meets the straight line at
    // 0.1, above which values pass unchanged.
    if (d <= 0.1f)
        d = 0.1f * std::pow (d / 0.1f, 3.2f);
    decayAmount.setTargetValue (d);

    auto& s = developerSettings;
    s.damping = clamp01 (p.reverbRackDevLiteDamping);
    s.wet = clamp01 (p.reverbRackDevLiteWet);
    s.dry = clamp01 (p.reverbRackDevLiteDry);
    s.width = std::clamp (p.reverbRackDevLiteWidth, 0.0f, 2.0f);
    s.attack = clamp01 (p.reverbRackDevLiteAttack);
    s.earlyDiffusion = clamp01 (p.reverbRackDevLiteEarlyDiffusion);
    s.lateDiffusion = clamp01 (p.reverbRackDevLiteLateDiffusion);
    s.modRate = clamp01 (p.reverbRackDevLiteModRate);
    s.modDepth = clamp01 (p.reverbRackDevLiteModDepth);
    s.bassMult = std::clamp (p.reverbRackDevLiteBassMult, 0.25f, 4.0f);
    s.bassXover = clamp01 (p.reverbRackDevLiteBassXover);
    s.inputTone = clamp01 (p.reverbRackDevLiteInputTone);
    s.tailTone = clamp01 (p.reverbRackDevLiteTailTone);
    s.voicing = clamp01 (p.reverbRackDevLiteVoicing);
    s.layoutSeed = clamp01 (p.reverbRackDevLiteLayoutSeed);
    s.aperture = clamp01 (p.reverbRackDevLiteAperture);
    s.inputDrive = std::clamp (p.reverbRackDevLiteInputDrive, 0.5f, 2.0f);
    s.outputTone = clamp01 (p.reverbRackDevLiteOutputTone);
    s.earlyMix = clamp01 (p.reverbRackDevLiteEarlyMix);
    s.decayMinSeconds = std::clamp (p.reverbRackDevLiteDecayMinSeconds, 0.05f, 4.0f);
    // Each decay time stays at least 10 ms above the one before it.
    s.decayMidSeconds = clampLowerWins (p.reverbRackDevLiteDecayMidSeconds, s.decayMinSeconds + 0.01f, 9.5f);
    s.decayMaxSeconds = clampLowerWins (p.reverbRackDevLiteDecayMaxSeconds, s.decayMidSeconds + 0.01f, 10.0f);
    s.feedbackFloor = std::clamp (p.reverbRackDevLiteFeedbackFloor, 0.0f, 0.95f);
    s.feedbackCeiling = std::clamp (p.reverbRackDevLiteFeedbackCeiling, 0.02f, 0.85f);
    s.loopMs = std::clamp (p.reverbRackDevLiteLoopMs, 20.0f, 500.0f);
    s.tailExtSend = clamp01 (p.reverbRackDevLiteTailExtSend);
    s.tailExtMix = clamp01 (p.reverbRackDevLiteTailExtMix);
    s.tailExtRt60 = std::clamp (p.reverbRackDevLiteTailExtRt60, 0.5f, 10.0f);
    s.tailExtDamping = clamp01 (p.reverbRackDevLiteTailExtDamping);
    s.tailExtDelayMs = std::clamp (p.reverbRackDevLiteTailExtDelayMs, 60.0f, 480.0f);
    s.tailExtDiffusion = clamp01 (p.reverbRackDevLiteTailExtDiffusion);
    audibleLengthDebug = p.reverbRackDevAudibleLengthDebug;

    // Allpass gains are held to ±0.95.
    auto gain = [] (float g) { return std::clamp (g, -0.95f, 0.95f); };
    s.bandwidth = std::clamp (p.reverbRackDevLiteBandwidth, 0.25f, 0.995f);
    s.inputAp1Ms = std::clamp (p.reverbRackDevLiteInputAp1Ms, 0.05f, 30.0f);
    s.inputAp2Ms = std::clamp (p.reverbRackDevLiteInputAp2Ms, 0.05f, 30.0f);
    s.inputAp3Ms = std::clamp (p.reverbRackDevLiteInputAp3Ms, 0.05f, 30.0f);
    s.inputAp1Gain = gain (p.reverbRackDevLiteInputAp1Gain);
    s.inputAp2Gain = gain (p.reverbRackDevLiteInputAp2Gain);
    s.inputAp3Gain = gain (p.reverbRackDevLiteInputAp3Gain);
    s.tapLMs = std::clamp (p.reverbRackDevLiteTapLMs, 1.0f, 350.0f);
    s.tapRMs = std::clamp (p.reverbRackDevLiteTapRMs, 1.0f, 350.0f);
    s.loopAp1Ms = std::clamp (p.reverbRackDevLiteLoopAp1Ms, 0.5f, 180.0f);
    s.loopAp2Ms = std::clamp (p.reverbRackDevLiteLoopAp2Ms, 0.5f, 220.0f);
    s.loopAp3Ms = std::clamp (p.reverbRackDevLiteLoopAp3Ms, 0.5f, 260.0f);
    s.loopAp1Gain = gain (p.reverbRackDevLiteLoopAp1Gain);
    s.loopAp2Gain = gain (p.reverbRackDevLiteLoopAp2Gain);
    s.loopAp3Gain = gain (p.reverbRackDevLiteLoopAp3Gain);
    s.lfoDepthMs = std::clamp (p.reverbRackDevLiteLfoDepthMs, 0.0f, 4.0f);
    // The first and third loop allpasses' modulation depths follow the LFO depth by fixed ratios.
    s.loopAp1ModDepthMs = 0.70370364f * s.lfoDepthMs;
    s.loopAp3ModDepthMs = 0.44444442f * s.lfoDepthMs;
    s.sideApMs = std::clamp (p.reverbRackDevLiteSideApMs, 0.1f, 24.0f);
    s.sideApGain = gain (p.reverbRackDevLiteSideApGain);
    s.earlyTap1Ms = std::clamp (p.reverbRackDevLiteEarlyTap1Ms, 0.1f, 40.0f);
    s.earlyTap2Ms = std::clamp (p.reverbRackDevLiteEarlyTap2Ms, 0.1f, 40.0f);
    s.earlyTap3Ms = std::clamp (p.reverbRackDevLiteEarlyTap3Ms, 0.1f, 40.0f);
    s.earlyTap4Ms = std::clamp (p.reverbRackDevLiteEarlyTap4Ms, 0.1f, 40.0f);
    s.earlyGainA = clamp01 (p.reverbRackDevLiteEarlyGainA);
    s.earlyGainB = clamp01 (p.reverbRackDevLiteEarlyGainB);
    s.earlyGainC = clamp01 (p.reverbRackDevLiteEarlyGainC);
    s.earlyGainD = clamp01 (p.reverbRackDevLiteEarlyGainD);
    s.earlyPolarity = std::clamp (p.reverbRackDevLiteEarlyPolarity, -1.0f, 1.0f);
    s.seasonTapMs = std::clamp (p.reverbRackDevLiteSeasonTapMs, 0.5f, 220.0f);
    s.seasonTap2Ms = std::clamp (p.reverbRackDevLiteSeasonTap2Ms, 0.5f, 220.0f);
    s.seasonMix = std::clamp (p.reverbRackDevLiteSeasonMix, 0.0f, 0.9f);
    s.seasonMix2 = std::clamp (p.reverbRackDevLiteSeasonMix2, 0.0f, 0.9f);
    s.seasonPolarity = std::clamp (p.reverbRackDevLiteSeasonPolarity, -1.0f, 1.0f);
    s.hadamardFlavor = clamp01 (p.reverbRackDevLiteHadamardFlavor);
    s.outputPolarity = std::clamp (p.reverbRackDevLiteOutputPolarity, -1.0f, 1.0f);
    s.sideTone = clamp01 (p.reverbRackDevLiteSideTone);
}

void RackReverb::beginTail() noexcept
{
    // The wet gate fades to 0; finishTail resets the reverb once the gate and the power have
    // settled near 0.
    tailRunning = true;
    wetGate.setTargetValue (0.0f);
}

void RackReverb::start() noexcept
{
    tailRunning = false;
    wetGate.setTargetValue (1.0f);
    startShimmerAfresh();
}

void RackReverb::startShimmerAfresh() noexcept
{
    // The voices start from silence, so they take the tuning the tone settings head for at once,
    // and the gain rises from silence, unless it was already headed for 1 (then it stays there).
    const auto headedForOne = LinearRamp::nearlyEqual (shimmerGain.getTargetValue(), 1.0f);
    retuneShimmer (ShimmerCuts::of (highPassHz.getTargetValue(), lowPassHz.getTargetValue()), true);
    // retuneShimmer put the gain at 0 heading for 1; a gain already heading for 1 is put at 1
    // straight away.
    if (headedForOne)
        shimmerGain.setCurrentAndTargetValue (1.0f);
}

bool RackReverb::isActive() const noexcept
{
    // Active while a tail rings out, while power moves, or while power is on.
    return tailRunning || power.isSmoothing() || power.getTargetValue() > 1.0e-4f;
}

//==============================================================================
void RackReverb::runPredelay (int numSamples, int numChannels) noexcept
{
    // The longest readable delay, one sample short of the line's length.
    const auto longest = static_cast<float> (maximumPredelay - 1);

    // A head at (near) zero delay passes the sample straight; the others read before the sample
    // goes in, and fall back to it when the read is not finite.
    if (predelayFadeCountdown <= 0)
    {
        const auto delay = headDelay (activeHeadIsA);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& line = predelayLines[static_cast<size_t> (ch)];
            auto* wet = wetBuffer.getWritePointer (ch);
            // A delay between 0.5 and 2 samples is read at 2 samples.
            if (delay > 0.5f)
                line.lagrangeBlock (wet, numSamples, std::clamp (delay, 2.0f, longest));
            else
                for (int i = 0; i < numSamples; ++i)
                    line.push (wet[i]);
        }
        return;
    }

    // While a crossfade runs, each sample mixes both heads.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto fading = predelayFadeCountdown > 0;
        auto fadeIn = 0.0f, fadeOut = 1.0f;
        if (fading)
        {
            // x runs from 0 to 1 over the fade; the sine-in and cosine-out gains keep the summed
            // power constant, and halfway both are about 0.707.
            const auto x = clamp01 (1.0f - static_cast<float> (predelayFadeCountdown) / static_cast<float> (predelayFadeLength));
            fadeIn = std::sin (x * juce::MathConstants<float>::halfPi);
            fadeOut = std::cos (x * juce::MathConstants<float>::halfPi);
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& sample = wetBuffer.getWritePointer (ch)[i];
            const auto x = sample;
            auto& line = predelayLines[static_cast<size_t> (ch)];

            const auto read = [&] (float delay) {
                if (delay > 0.5f)
                {
                    const auto y = line.readLagrange (std::clamp (delay, 2.0f, longest));
                    return std::isfinite (y) ? y : x;
                }
                return x;
            };
            const auto heard = read (headDelay (activeHeadIsA));
            const auto y = fading ? heard * fadeOut + read (headDelay (! activeHeadIsA)) * fadeIn : heard;
            // The sample goes in after both reads, so neither head reads the current sample.
            line.push (x);
            sample = std::isfinite (y) ? y : x;
        }

        // At the fade's end the other head becomes the active one, and its delay the last
        // requested one.
        if (fading && --predelayFadeCountdown == 0)
        {
            activeHeadIsA = ! activeHeadIsA;
            lastRequestedDelay = headDelay (activeHeadIsA);
        }
    }
}

void RackReverb::silenceShimmer() noexcept
{
    bloom.reset();
    bloomBuffer.clear();
    // Marks the bloom as rung out, so runBloom is skipped until the send opens again.
    bloomQuietSamples = bloomRingLength;

    for (auto& voice : shimmer)
        voice.reset();
}

void RackReverb::retuneShimmer (ShimmerCuts cuts, bool active) noexcept
{
    silenceShimmer();

    // The right voice is detuned slightly in window and tone so the two sides decorrelate.
    for (size_t v = 0; v < shimmer.size(); ++v)
    {
        shimmer[v].setWindowMs (v == 0 ? shimmerWindowMs : shimmerWindowMs * 1.04f);
        shimmer[v].setFilters (cuts.low, v == 0 ? cuts.high : 0.97f * cuts.high);
    }

    // The gain restarts at 0 and heads for 1 only when the shimmer is active, so retuned voices
    // never come in at full level.
    shimmerGain.setCurrentAndTargetValue (0.0f);
    if (active)
        shimmerGain.setTargetValue (1.0f);

    // Recorded so updateAtGridPoint compares later cuts with those applied.
    appliedWindowMs = shimmerWindowMs;
    appliedCuts = cuts;
}

void RackReverb::runBloom (const float* sends, int numSamples, int numChannels) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* wet = wetBuffer.getReadPointer (ch);
        auto* in = bloomBuffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            in[i] = wet[i] * (bloomSendLevel * sends[i]);
    }

    if (numChannels == 2)
        bloom.processStereo (bloomBuffer.getWritePointer (0), bloomBuffer.getWritePointer (1), numSamples);
    else
        bloom.processMono (bloomBuffer.getWritePointer (0), numSamples);

    if (sendOn)
    {
        // While the send is open, the bloom always counts as ringing.
        bloomQuietSamples = 0;
        return;
    }

    // Fed silence: once it has put out nothing but zeros for longer than its longest path, every
    // line in it holds zeros, and the reset only makes that certain. Its buffer holds zeros now.
    auto silent = true;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* out = bloomBuffer.getReadPointer (ch);
        silent = silent && std::all_of (out, out + numSamples, [] (float x) { return x == 0.0f; });
    }

    // Quiet samples add up across pieces; any non-zero output sample restarts the count.
    bloomQuietSamples = silent ? bloomQuietSamples + numSamples : 0;
    if (bloomQuietSamples >= bloomRingLength)
        bloom.reset();
}

void RackReverb::clearAfterFault() noexcept
{
    // Starts the recovery; process ends a piece where it runs out, so the wet gate and shimmer
    // gain head back to 1 on an exact sample.
    recoveryCountdown = recoveryLength;
    core.clear();
    silenceShimmer();
    highPassIn = highPassOut = lowPassState = {};
    lastGoodWet = {};

    for (auto* ramp : { &wetGate, &shimmerGain })
    {
        // Restores the 0.12 s glide time prepare gives these ramps and puts them at 0, so the wet
        // part comes back from silence.
        ramp->reset (sampleRate, 0.12);
        ramp->setCurrentAndTargetValue (0.0f);
    }

    appliedWindowMs = seenWindowMs = -1.0f;
    appliedCuts = seenCuts = { -1.0f, -1.0f };
    retuneHoldCountdown = 0;
}

bool RackReverb::finishTail() noexcept
{
    // The tail ends once the power and its target are at most 1e-6, the wet gate at most 1e-4, and
    // neither ramp is moving.
    if (tailRunning && power.getCurrentValue() <= 1.0e-6f && power.getTargetValue() <= 1.0e-6f && wetGate.getCurrentValue() <= 1.0e-4f
        && ! power.isSmoothing() && ! wetGate.isSmoothing())
    {
        // reset clears the running state, so the next start plays from silence.
        reset();
        return true;
    }

    return false;
}

void RackReverb::updateAtGridPoint() noexcept
{
    // Tone macro: longer decays open the tone range.
    const auto hp = std::clamp (highPassHz.getCurrentValue(), 20.0f, 4000.0f);
    const auto lp = std::clamp (lowPassHz.getCurrentValue(), hp + 20.0f, 20000.0f);
    const auto d = clamp01 (decayAmount.getCurrentValue());
    if (decayShapeInputs.changed ({ d }))
        decayShape = DecayShape::of (d);
    const auto k = decayShape.tone;
    // Example: a full decay (tone 1) lowers a 100 Hz high-pass to 66 Hz and raises an 8000 Hz
    // low-pass to 9800 Hz.
    const auto hpEff = std::clamp ((1.0f - 0.34f * k) * hp, 20.0f, 4000.0f);
    const auto lpEff = std::clamp (lp + 1800.0f * k, hpEff + 20.0f, 20000.0f);

    // Very short decays shut the tail extension and pull the shortest decay down.
    coreSettings = developerSettings;
    coreSettings.decay = d;
    coreSettings.predelayMs = 0.0f;
    const auto f = decayShape.fade;
    const auto& kept = developerSettings;
    if (d < 0.1f)
        coreSettings.decayMinSeconds = 0.005f + (kept.decayMinSeconds - 0.005f) * f;
    // The feedback ceiling runs from 0.015 at fade 0 to the developer value at fade 1, never above
    // 0.85.
    coreSettings.feedbackCeiling = std::min (0.85f, 0.015f + (kept.feedbackCeiling - 0.015f) * f);
    coreSettings.tailExtSend = kept.tailExtSend * decayShape.tailSend;
    coreSettings.tailExtMix = kept.tailExtMix * decayShape.tailMix;
    coreSettings.tailExtRt60 = 0.2f + (kept.tailExtRt60 - 0.2f) * f;
    // The damping is at least 0.42 at fade 0 and the developer value at fade 1.
    const auto m = std::max (kept.tailExtDamping, 0.42f);
    coreSettings.tailExtDamping = m + (kept.tailExtDamping - m) * f;
    core.setSettings (coreSettings);

    const auto fs = static_cast<float> (sampleRate);
    // Coefficients are recomputed only when an effective cutoff changes.
    if (highPassCutoff.changed ({ hpEff }))
        highPassCoef = std::exp (-juce::MathConstants<float>::twoPi * hpEff / fs);
    if (lowPassCutoff.changed ({ lpEff }))
        lowPassCoef = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * lpEff / fs);

    // Retune only after the filters have been still for a while, and only once faded out.
    const auto cuts = ShimmerCuts::of (hp, lp);
    // A move past the small thresholds (0.2 ms, 3 Hz, 6 Hz) restarts the 90 ms hold; otherwise the
    // hold runs down by one grid interval per point.
    if (std::abs (shimmerWindowMs - seenWindowMs) > 0.2f || std::abs (cuts.low - seenCuts.low) > 3.0f || std::abs (cuts.high - seenCuts.high) > 6.0f)
    {
        seenWindowMs = shimmerWindowMs;
        seenCuts = cuts;
        retuneHoldCountdown = retuneHoldLength;
    }
    else
        retuneHoldCountdown = std::max (0, retuneHoldCountdown - gridInterval);

    // The applied tuning counts as out of date only past slightly wider thresholds than those that
    // restart the hold.
    const auto changed = std::abs (shimmerWindowMs - appliedWindowMs) > 0.25f || std::abs (cuts.low - appliedCuts.low) > 4.0f
                         || std::abs (cuts.high - appliedCuts.high) > 8.0f;
    // The shimmer sounds, or heads for it, in this segment.
    const auto active = shimmerAmount.getCurrentValue() > 1.0e-4f || shimmerAmount.getTargetValue() > 1.0e-4f;
    if (changed && retuneHoldCountdown <= 0)
    {
        // A shimmer that sounds fades its gain to 0 first; a later grid point, with the gain at
        // rest at 0, retunes it.
        if (active && (shimmerGain.getCurrentValue() > 1.0e-4f || shimmerGain.isSmoothing()))
            shimmerGain.setTargetValue (0.0f);
        else
            retuneShimmer (cuts, active);
    }
    else if (! active)
        shimmerGain.setTargetValue (0.0f);
    else if (shimmerGain.getCurrentValue() <= 1.0e-4f && shimmerGain.getTargetValue() <= 1.0e-4f && ! shimmerGain.isSmoothing())
        shimmerGain.setTargetValue (1.0f);

    // The voices and the bloom are heard only through the shimmer send. While it stays 0 the
    // voices rest and start again from silence, and the bloom rests once it has rung out.
    sendOn = shimmerAmount.getCurrentValue() > 0.0f || shimmerAmount.getTargetValue() > 0.0f;
    // Resetting the voices when the send reopens starts them from silence.
    if (sendOn && voicesResting)
    {
        for (auto& voice : shimmer)
            voice.reset();
        voicesResting = false;
    }
    else if (! sendOn)
        voicesResting = true;
}

// Turns the predelay setting into a target, then runs the block in pieces that end on grid points;
// before each piece that starts on one, it ends a finished tail, clears after a fault and updates
// the settings.
GALDREN_DISPATCHED void RackReverb::process (const juce::dsp::ProcessContextReplacing<float>& context, const juce::dsp::ProcessSpec&) noexcept
{
    auto& output = context.getOutputBlock();
    const auto& input = context.getInputBlock();
    const auto n = static_cast<int> (output.getNumSamples());
    const auto outputChannels = static_cast<int> (output.getNumChannels());
    // At most two channels are processed; output channels beyond the second are not written.
    const auto numChannels = static_cast<int> (std::min (channelCount, 2u));

    jassert (n <= static_cast<int> (maximumBlockSize));

    if (n <= 0 || outputChannels <= 0 || numChannels == 0)
        return;

    ScopedFlushDenormals noDenormals;

    // The predelay heads straight for the set time: one crossfade per move, however long the
    // move takes to arrive.
    requestedDelay = std::clamp (static_cast<float> (sampleRate) * predelayMsSetting / 1000.0f, 0.0f, static_cast<float> (maximumPredelay - 1));

    // Settling, the heads stand at the set time as after a long silence, with no crossfade.
    if (settling && predelayFadeCountdown <= 0)
        delayA = delayB = lastRequestedDelay = requestedDelay;

    // A move of more than 4 samples, or a new target during a running crossfade, asks for a
    // crossfade, which processPiece starts.
    if (std::abs (requestedDelay - headDelay (activeHeadIsA)) > 4.0f
        || (predelayFadeCountdown > 0 && std::abs (requestedDelay - lastRequestedDelay) > 4.0f))
        lineSwitchRequested = true;

    // The pieces end on the grid, and where the recovery runs out.
    for (int done = 0; done < n;)
    {
        if (grid.atPoint())
        {
            // A finished tail resets the reverb and leaves the rest of the block unprocessed.
            if (finishTail())
                return;

            // A fault found in the last segment clears the reverb here, unless a recovery is
            // already running.
            if (faultInSegment)
            {
                faultInSegment = false;
                if (recoveryCountdown <= 0)
                    clearAfterFault();
            }

            updateAtGridPoint();

            // Settling covers the settings before the first sample and the grid point at it:
            // later grid points glide, at the same samples however the host cuts its calls.
            if (settling)
                setSettling (false);
        }

        auto length = std::min (n - done, grid.samplesToNextPoint());
        // Pieces also end where the recovery runs out.
        if (recoveryCountdown > 0)
            length = std::min (length, recoveryCountdown);

        processPiece (input, output, done, length, numChannels);
        grid.advance (length);
        done += length;

        if (recoveryCountdown > 0 && (recoveryCountdown -= length) == 0)
        {
            wetGate.setTargetValue (1.0f);
            shimmerGain.setTargetValue (1.0f);
        }
    }
}

void RackReverb::processPiece (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output, int offset, int n,
                               int numChannels) noexcept
{
    // The ramps' values per sample. The tone and decay ramps are read at the grid points only,
    // but step sample by sample, so that they reach the same values however the calls are cut.
    std::array<float, gridInterval> powers, gates, sends, dryGains, wetGains;
    forEachRampValue (power, n, [&] (int i, float v) { powers[(size_t) i] = clamp01 (v); });
    forEachRampValue (wetGate, n, [&] (int i, float v) { gates[(size_t) i] = clamp01 (v); });
    forEachRampValue (shimmerAmount, n, [&] (int i, float v) { sends[(size_t) i] = clamp01 (v); });
    // The per-sample send is the shimmer amount times the shimmer gain.
    forEachRampValue (shimmerGain, n, [&] (int i, float v) { sends[(size_t) i] *= clamp01 (v); });
    for (auto* ramp : { &highPassHz, &lowPassHz, &decayAmount })
        forEachRampValue (*ramp, n, [] (int, float) {});

    // The equal-power gains move only while the mix ramps.
    const auto gainsMoving = mix.isSmoothing();
    // The mix 0..1 becomes an angle 0..π/2; cosine gives the dry gain and sine the wet, so a mix
    // of 0.5 gives about 0.707 for both.
    forEachRampValue (mix, n, [&] (int i, float v) { wetGains[(size_t) i] = clamp01 (v) * juce::MathConstants<float>::halfPi; });
    if (gainsMoving)
        for (size_t i = 0; i < (size_t) n; ++i)
        {
            dryGains[i] = std::cos (wetGains[i]);
            wetGains[i] = std::sin (wetGains[i]);
        }
    else if (steadyMixAngle.changed ({ wetGains[0] }))
    {
        // A steady mix computes its gains once, whenever the angle changes.
        steadyDryGain = std::cos (wetGains[0]);
        steadyWetGain = std::sin (wetGains[0]);
    }

    const auto inputChannels = static_cast<int> (input.getNumChannels());
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A missing input channel repeats the last one; with no input channels, the input reads as
        // silence.
        const auto* in = inputChannels > 0 ? input.getChannelPointer (static_cast<size_t> (std::min (ch, inputChannels - 1))) + offset : nullptr;
        auto* dry = dryBuffer.getWritePointer (ch);
        auto* wet = wetBuffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            dry[i] = in != nullptr ? finiteOrZero (in[i]) : 0.0f;
            // The reverb's feed is the dry input scaled by the power, so it fades in and out with
            // it.
            wet[i] = dry[i] * powers[(size_t) i];
        }
    }

    if (lineSwitchRequested)
    {
        // A crossfade under way keeps running towards the new delay.
        (activeHeadIsA ? delayB : delayA) = requestedDelay;
        if (predelayFadeCountdown <= 0)
            predelayFadeCountdown = predelayFadeLength;
        lastRequestedDelay = requestedDelay;
        lineSwitchRequested = false;
    }
    runPredelay (n, numChannels);

    auto* wetL = wetBuffer.getWritePointer (0);
    auto* wetR = wetBuffer.getWritePointer (numChannels - 1);
    const auto* dryL = dryBuffer.getReadPointer (0);
    const auto* dryR = dryBuffer.getReadPointer (numChannels - 1);
    if (sendOn)
    {
        auto* voiceL = shimmerBuffer.getWritePointer (0);
        auto* voiceR = shimmerBuffer.getWritePointer (numChannels - 1);
        if (numChannels == 2)
            for (int i = 0; i < n; ++i)
            {
                // Each voice takes a little of the other side.
                voiceL[i] = dryL[i] + 0.08f * dryR[i];
                voiceR[i] = dryR[i] + 0.08f * dryL[i];
            }
        else
            std::copy_n (dryL, n, voiceL);

        for (int ch = 0; ch < numChannels; ++ch)
            shimmer[static_cast<size_t> (ch)].process (shimmerBuffer.getWritePointer (ch), n);

        for (int i = 0; i < n; ++i)
        {
            const auto g = voiceSendLevel * sends[(size_t) i];
            wetL[i] += voiceL[i] * g;
            if (numChannels == 2)
                wetR[i] += voiceR[i] * g;
        }
    }

    if (numChannels == 2)
        core.processStereo (wetL, wetR, n);
    else
        core.processMono (wetL, n);

    // After the send closes, the bloom keeps running until it has rung out.
    if (sendOn || bloomQuietSamples < bloomRingLength)
        runBloom (sends.data(), n, numChannels);

    // Tone stage. A non-finite sample here comes from the core or the bloom: it enters the
    // filters as 0 and marks where the fault began.
    auto faultAt = n;
    for (size_t ch = 0; ch < static_cast<size_t> (numChannels); ++ch)
    {
        auto* wet = wetBuffer.getWritePointer (static_cast<int> (ch));
        const auto* bloomed = bloomBuffer.getReadPointer (static_cast<int> (ch));
        const auto batched = Lanes::atBuildWidth ([&] (auto width) { return sumFiniteBatches<width> (wet, bloomed, n); });
        for (int i = batched; i < n; ++i)
        {
            const auto x = wet[i] + bloomed[i];
            if (! std::isfinite (x))
                faultAt = std::min (faultAt, i);
            // A non-finite sum enters the filters as 0, and faultAt keeps its earliest sample.
            wet[i] = std::isfinite (x) ? x : 0.0f;
        }

        // The debug flag skips the tone filters.
        if (audibleLengthDebug)
            continue;

        auto in = highPassIn[ch], out = highPassOut[ch], low = lowPassState[ch];
        for (int i = 0; i < n; ++i)
        {
            const auto x = wet[i];
            // One-pole high-pass: (previous output + input - previous input) * coefficient; the
            // low-pass then moves its state toward that output by its coefficient.
            const auto y = finiteOrZero ((out + x - in) * highPassCoef);
            in = x;
            out = y;
            low = finiteOrZero (low + (y - low) * lowPassCoef);
            wet[i] = low;
        }
        highPassIn[ch] = in;
        highPassOut[ch] = out;
        lowPassState[ch] = low;
    }

    for (size_t ch = 0; ch < static_cast<size_t> (numChannels); ++ch)
    {
        auto* wet = wetBuffer.getWritePointer (static_cast<int> (ch));
        auto lastGood = lastGoodWet[ch];
        const auto batched = Lanes::atBuildWidth ([&] (auto width) { return gateBatches<width> (wet, gates.data(), n, lastGood); });
        for (int i = batched; i < n; ++i)
        {
            auto w = wet[i];
            if (std::isfinite (w))
                lastGood = w = std::clamp (w, -96.0f, 96.0f);
            else
            {
                w = lastGood;
                faultAt = std::min (faultAt, i);
            }
            wet[i] = gates[(size_t) i] * w;
        }
        lastGoodWet[ch] = lastGood;
    }

    // A fault mutes the wet part from its sample to the grid point, where the reverb is cleared.
    if (faultInSegment)
        faultAt = 0;
    faultInSegment = faultInSegment || faultAt < n;
    for (int ch = 0; ch < numChannels && faultAt < n; ++ch)
        std::fill (wetBuffer.getWritePointer (ch) + faultAt, wetBuffer.getWritePointer (ch) + n, 0.0f);

    const auto outputChannels = static_cast<int> (output.getNumChannels());
    for (int ch = 0; ch < std::min (outputChannels, 2); ++ch)
    {
        const auto* dry = dryBuffer.getReadPointer (std::min (ch, numChannels - 1));
        const auto* wet = wetBuffer.getReadPointer (std::min (ch, numChannels - 1));
        auto* out = output.getChannelPointer (static_cast<size_t> (ch)) + offset;
        for (size_t i = 0; i < (size_t) n; ++i)
        {
            const auto dryGain = gainsMoving ? dryGains[i] : steadyDryGain;
            const auto wetGain = gainsMoving ? wetGains[i] : steadyWetGain;
            const auto x = finiteOrZero (dry[i]);
            const auto w = finiteOrZero (wet[i]);
            // Power blends the untouched dry input (0) with the equal-power mix (1); at power 0.5
            // the output is halfway between the two.
            out[i] = x + ((dryGain * x + wetGain * w) - x) * powers[i];
        }
    }
}
