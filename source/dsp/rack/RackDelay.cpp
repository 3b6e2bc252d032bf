#include "RackDelay.h"
#include "dsp/shared/CpuDispatch.h"

#include "dsp/shared/BlockSine.h"
#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/NyquistGuard.h"
#include "dsp/shared/ScopedFlushDenormals.h"

#include <cstring>
#include <utility>

namespace
{
constexpr float halfPi = juce::MathConstants<float>::halfPi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float limiterCeiling = 0.99884937f; // -0.01 dB
constexpr float fastChangeDuckGain = 0.63095734f; // -4 dB
constexpr float fadeDuckGain = 0.70794578f; // -3 dB
constexpr float defaultTimeMs = 250.0f;


float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** setTargetValue leaves an equal target alone too, but only after more work. */
void retarget (LinearRamp& ramp, float value) noexcept
{
    if (value != ramp.getTargetValue())
        ramp.setTargetValue (value);
}

/** The echo that goes back into a line: high-passed (a non-finite result resets the filter),
    driven, saturated, scaled by the regeneration and the write gain, with the dry input added. */
void feedBack (PreciseBiquad& highPass, RackDelayLine& line, float echo, float dry, RackDelay::Regeneration loop, float writeGain) noexcept
{
    auto x = highPass.processSample (echo);

    if (! std::isfinite (x))
    {
        highPass.reset();
        x = 0.0f;
    }

    x = finiteOr (loop.drive * x, 0.0f);
    auto sat = x * (x * x + 27.0f) / (9.0f * x * x + 27.0f);
    sat = sat / (std::abs (sat) * 0.35f + 1.0f);
    line.push (finiteOr (loop.gain * sat * writeGain + dry, 0.0f));
}

/** The wet sample through the limiter: instant attack, 200 ms release; never above the ceiling. */
float limited (float wet, float& gain, float release) noexcept
{
    const auto magnitude = std::abs (wet);
    const auto ceilingGain = magnitude <= limiterCeiling ? 1.0f : limiterCeiling / (magnitude + 1.0e-12f);
    gain = gain > ceilingGain ? ceilingGain : std::min (ceilingGain, gain + (1.0f - gain) * release);
    return wet * gain;
}

/** The block's input at sample i, non-finite samples as silence (right: as the left). */
std::array<float, 2> dryAt (const std::array<float*, 2>& channel, int numChannels, int i) noexcept
{
    const auto left = finiteOr (channel[0][i], 0.0f);
    return { left, numChannels > 1 ? finiteOr (channel[1][i], left) : left };
}

void wrapPhase (float& phase) noexcept
{
    if (phase > twoPi)
        phase -= twoPi;
}

/** Rows of rampRows: each ramp's value at every sample of the call. */
enum RampRow
{
    timeRow,
    activityRow,
    spreadRow,
    depthRow,
    rateRow,
    holdRow,
    haasRow,
    feedbackRow,
    mixRow, // the mix times the power
    levelRow,
    numRampRows
};
} // namespace

void RackDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    maximumBlockSize = spec.maximumBlockSize;

    for (auto& line : lines)
        line.prepare (static_cast<int> (5.5 * sampleRate));

    // The feedback high-pass stays at 60 Hz, so it is designed once here.
    for (auto& filter : feedbackHighPass)
        filter.setCoefficients (BiquadDesign::highPass (sampleRate, 60.0f, 0.707f));

    haasLine.prepare (static_cast<int> (0.01 * sampleRate));
    sineRows.assign (5 * static_cast<size_t> (maximumBlockSize), 0.0f);
    rampRows.assign (numRampRows * static_cast<size_t> (maximumBlockSize), 0.0f);
    haasDelay = juce::jlimit (1, haasLine.getMaximumDelay(), juce::roundToInt (0.008 * sampleRate));

    feedbackLowPass.prepare ({ sampleRate, spec.maximumBlockSize, 2 });
    feedbackLowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    feedbackLowPass.setResonance (0.707f);

    for (auto [ramp, seconds] : std::initializer_list<std::pair<LinearRamp*, double>> { { &timeMs, 0.025 }, { &power, 0.015 }, { &mix, 0.023 }, { &feedback, 0.023 }, { &levelGain, 0.023 }, { &modDepth, 0.023 }, { &stereoSpread, 0.023 }, { &lfoRateHz, 0.023 }, { &echoFadeIn, 0.01 }, { &fastChangeDuck, 0.01 }, { &syncFadeDuck, 0.012 }, { &divisionFadeDuck, 0.008 }, { &zeroCrossGate, 0.01 }, { &changeActivity, 0.08 }, { &haasMix, 0.023 }, { &feedbackHold, 0.15 } })
        ramp->reset (sampleRate, seconds);

    holdExtra = samplesFor (0.006);
    limiterRelease = static_cast<float> (1.0 - std::exp (-1.0 / (0.2 * sampleRate)));

    // The lines are new, so nothing has been written that a clear would need to reach.
    reset();
}

int RackDelay::samplesFor (double seconds) const noexcept
{
    return std::max (1, juce::roundToInt (seconds * sampleRate));
}

void RackDelay::reset() noexcept
{
    // Every setting from where prepare leaves it: the next ones glide in as on a new delay.
    timeMs.setCurrentAndTargetValue (defaultTimeMs);
    levelGain.setCurrentAndTargetValue (1.0f);
    lfoRateHz.setCurrentAndTargetValue (0.75f);
    for (auto* ramp : { &power, &mix, &feedback, &modDepth, &stereoSpread, &haasMix, &feedbackHold })
        ramp->setCurrentAndTargetValue (0.0f);
    fadeLength = samplesFor (0.05);
    previousStereoMode = false;
    previousChannels = 0;
    clearState();
}

void RackDelay::setSettling (bool shouldSettle) noexcept
{
    for (auto* ramp : { &timeMs, &power, &mix, &feedback, &levelGain, &modDepth, &stereoSpread, &lfoRateHz, &echoFadeIn, &fastChangeDuck, &syncFadeDuck, &divisionFadeDuck, &zeroCrossGate, &changeActivity, &haasMix, &feedbackHold })
        ramp->setSettling (shouldSettle);
}

void RackDelay::clearState() noexcept
{
    for (auto& line : lines)
        line.clear();

    haasLine.clear();

    for (auto& filter : feedbackHighPass)
        filter.reset();

    feedbackLowPass.reset();
    lowPassCutoff = 7000.0f;
    feedbackLowPass.setCutoffFrequency (NyquistGuard::belowNyquist (lowPassCutoff, sampleRate));

    lfoPhase = { 0.0f, 0.0f };
    wanderPhase = { 0.0f, 1.1623893f };
    limiterGain = { 1.0f, 1.0f };
    changeActivity.setCurrentAndTargetValue (0.0f);
    fadingOut = awaitingEcho = false;

    for (auto* ramp : { &fastChangeDuck, &syncFadeDuck, &divisionFadeDuck, &zeroCrossGate, &echoFadeIn })
        ramp->setCurrentAndTargetValue (1.0f);

    fadeCountdown = holdCountdown = lowPassHold = fastChangeHold = 0;
    pending = false;
    pendingKind = fadeKind = 0;
    gateWaiting = { false, false };
    gateWaitCountdown = { 0, 0 };
    previousWet = { 0.0f, 0.0f };

    const auto time = timeMs.getTargetValue() > 1.0f ? timeMs.getTargetValue() : defaultTimeMs;
    baseDelay = clampedBase = targetDelay = fadeFrom = fadeTo = pendingDelay = static_cast<float> (sampleRate * time / 1000.0);
}

void RackDelay::setParameters (float newTimeMs, float newMix, float newFeedback, float newLevelGain, float newModDepth, bool isSynced) noexcept
{
    timeMs.setTargetValue (newTimeMs);
    mix.setTargetValue (newMix);
    feedback.setTargetValue (newFeedback);
    levelGain.setTargetValue (newLevelGain);
    modDepth.setTargetValue (newModDepth);
    synced = isSynced;
}

void RackDelay::requestTime (float delaySamples, int kind) noexcept
{
    if (! std::isfinite (delaySamples))
        return;

    if (! pending || std::abs (delaySamples - pendingDelay) >= 0.5f)
    {
        pendingDelay = delaySamples;
        pending = true;
    }

    pendingKind = kind;
}

void RackDelay::start() noexcept
{
    clearState();
    fadingOut = false;
    echoFadeIn.setCurrentAndTargetValue (0.0f);
    awaitingEcho = true;
    power.setCurrentAndTargetValue (0.0f);
    feedbackHold.setCurrentAndTargetValue (0.0f);
}

void RackDelay::skipRamps (int numSamples) noexcept
{
    for (auto* ramp : { &timeMs, &power, &mix, &feedback, &levelGain, &modDepth, &stereoSpread, &lfoRateHz, &haasMix, &feedbackHold, &changeActivity })
        ramp->skip (numSamples);
}

float RackDelay::lowPassed (int channel, float sample) noexcept
{
    const auto y = feedbackLowPass.processSample (channel, sample);

    if (std::isfinite (y))
        return y;

    feedbackLowPass.reset();
    return 0.0f;
}

void RackDelay::setLowPassCutoff (float hz) noexcept
{
    if (hz != lowPassCutoff)
    {
        lowPassCutoff = hz;
        feedbackLowPass.setCutoffFrequency (NyquistGuard::belowNyquist (hz, sampleRate));
    }
}

template <int numChannels>
void RackDelay::processSteadily (const SteadyCall& call, const std::array<float*, 2>& channel, int n, std::array<PreciseBiquad, 2>& highPasses,
                                 std::array<float, 2>& limiterGains) noexcept
{
    constexpr int chunk = 32;
    using Taps = RackDelayLine::LagrangeTaps<float>;

    struct TapRows
    {
        alignas (32) int whole[chunk];
        alignas (32) float frac[chunk], c1[chunk], c2[chunk], c3[chunk], c4[chunk];
    };

    std::array<TapRows, 2> taps;
    alignas (32) float echoes[2][chunk];

    for (int start = 0; start < n; start += chunk)
    {
        const auto length = std::min (chunk, n - start);

        // Where each channel reads: only the sines move through the call.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& rows = taps[(size_t) ch];
            const auto* lfo = call.sines[(size_t) ch] + start;
            const auto* shifted = call.sines[2] + start;
            const auto* wander = call.sines[3 + (size_t) ch] + start;
            const auto amplitude = call.amplitudes[(size_t) ch];

            Lanes::forEachBatchAtBuildWidth (length, [&]<typename T> (int i) {
                auto mod = Lanes::load<T> (lfo + i);

                // The right LFO leans towards a phase-shifted copy as the spread opens.
                if (ch == 1 && call.spread != 0.0f)
                    mod += (Lanes::load<T> (shifted + i) - mod) * call.spread;

                const auto drift = call.wanderSamples != 0.0f ? call.wanderSamples * Lanes::load<T> (wander + i) : Lanes::splat<T> (0.0f);
                const auto at = call.delay + (drift + mod * amplitude);
                const auto clamped = Lanes::select (at < 4.0f, Lanes::splat<T> (4.0f), Lanes::select (call.maxDelay < at, Lanes::splat<T> (call.maxDelay), at));
                const auto t = RackDelayLine::LagrangeTaps<T>::at (clamped);
                std::memcpy (rows.whole + i, &t.whole, sizeof (t.whole));
                Lanes::store (rows.frac + i, t.frac);
                Lanes::store (rows.c1 + i, t.c1);
                Lanes::store (rows.c2 + i, t.c2);
                Lanes::store (rows.c3 + i, t.c3);
                Lanes::store (rows.c4 + i, t.c4);
            });
        }

        alignas (32) float dry[2][chunk];

        for (int i = 0; i < length; ++i)
        {
            const auto inputs = dryAt (channel, numChannels, start + i);
            dry[0][i] = inputs[0];
            dry[1][i] = inputs[1];
        }

        // The loop through each line, which reads what it wrote three or more samples before.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto& rows = taps[(size_t) ch];
            auto& line = lines[(size_t) ch];
            auto& highPass = highPasses[(size_t) ch];

            for (int i = 0; i < length; ++i)
            {
                Taps t;
                t.whole = rows.whole[i];
                t.frac = rows.frac[i];
                t.c1 = rows.c1[i];
                t.c2 = rows.c2[i];
                t.c3 = rows.c3[i];
                t.c4 = rows.c4[i];

                const auto echo = finiteOr (line.readLagrange (t), 0.0f);
                echoes[ch][i] = echo;
                feedBack (highPass, line, echo, dry[ch][i], call.feedbackLoop, call.writeGain);
            }
        }

        // The wet path, which feeds nothing back: the right echo leans towards its offset copy.
        // (The echoes themselves are finite.)
        if (numChannels > 1)
        {
            alignas (32) float copies[chunk];
            haasLine.delayBlock (echoes[1], copies, length, haasDelay);

            for (int i = 0; i < length; ++i)
                echoes[1][i] = finiteOr ((1.0f - call.haasShare) * echoes[1][i] + call.haasShare * copies[i], 0.0f);
        }

        alignas (32) float filtered[2][chunk];
        std::array<const float*, numChannels> lowPassIn;
        std::array<float*, numChannels> lowPassOut;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            lowPassIn[(size_t) ch] = echoes[ch];
            lowPassOut[(size_t) ch] = filtered[ch];
        }

        feedbackLowPass.processResettingNonFinite (lowPassIn, lowPassOut, length);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto gain = limiterGains[(size_t) ch];

            for (int i = 0; i < length; ++i)
            {
                const auto wet = limited (filtered[ch][i] * call.echoGain, gain, limiterRelease);
                channel[(size_t) ch][start + i] = call.dryGain * dry[ch][i] + call.wetMixGain * wet;
            }

            limiterGains[(size_t) ch] = gain;
        }
    }
}

GALDREN_DISPATCHED void RackDelay::process (const juce::dsp::ProcessContextReplacing<float>& context, bool vibrato, bool stereo) noexcept
{
    auto& block = context.getOutputBlock();
    const auto callLength = static_cast<int> (block.getNumSamples());
    const auto c = static_cast<int> (std::min<size_t> (block.getNumChannels(), 2));

    jassert (callLength <= static_cast<int> (maximumBlockSize));

    if (callLength <= 0 || c <= 0)
        return;

    ScopedFlushDenormals noDenormals;

    // Mono and stereo blocks leave different things in the right channel's state.
    if (previousChannels > 0 && (previousChannels == 1) != (c == 1))
    {
        lines[1].clear();
        feedbackHighPass[1].reset();
        haasLine.clear();
        lfoPhase[1] = lfoPhase[0];
    }
    previousChannels = c;

    if (stereo != previousStereoMode)
    {
        lfoPhase[1] = lfoPhase[0];
        previousStereoMode = stereo;
    }

    haasMix.setTargetValue (stereo ? 1.0f : 0.0f);
    stereoSpread.setTargetValue (stereo ? 1.0f : 0.0f);
    lfoRateHz.setTargetValue (vibrato ? 0.25f : 0.75f);

    if (fadingOut && ! power.isSmoothing() && juce::jlimit (0.0f, 1.0f, mix.getCurrentValue() * power.getCurrentValue()) <= 1.0e-6f)
        clearState();

    // Off through the whole call: the ramps move on, nothing else runs.
    if (! power.isSmoothing() && power.getTargetValue() <= 1.0e-6f)
    {
        skipRamps (callLength);
        limiterGain = { 1.0f, 1.0f };
        return;
    }

    // Powering off: the delay (and its level) ends at the sample where the power reaches 0, and
    // the input passes untouched after it, however the calls are cut.
    const auto n = power.getTargetValue() <= 1.0e-6f ? std::min (callLength, power.getRemainingSteps()) : callLength;

    const auto fs = static_cast<float> (sampleRate);
    const auto msToSamples = fs / 1000.0f;
    const auto activityModCut = synced ? 0.65f : 0.85f;
    const auto activitySpreadCut = synced ? 0.85f : 1.0f;
    const auto activityWriteCut = synced ? 0.35f : 0.65f;
    const auto maxDelay = static_cast<float> (std::max (lines[0].getMaximumDelay() - 5, 5));
    const auto gateLength = static_cast<int> (std::floor ((synced ? 0.016 : 0.01) * sampleRate));
    const auto gateWaitLength = samplesFor (synced ? 0.018 : 0.01);
    const auto fastChangeHoldLength = samplesFor (0.03);

    // Every ramp's value at every sample; a ramp that holds fills only its first. Targets change
    // only between calls, so what holds at the start holds through the call.
    std::array<float*, numRampRows> rows {};

    for (size_t k = 0; k < rows.size(); ++k)
        rows[k] = rampRows.data() + k * maximumBlockSize;

    // How fast the time moves, in ms per second, gives the change activity's target at each
    // sample. Taken here for the call's first sample too: a time glide that ended with the last
    // call lets the activity fall from this sample, as one that ends inside a call does.
    const auto followTimeSpeed = [this, fs] {
        const auto slowSpeed = synced ? 60.0f : 30.0f;
        const auto fastSpeed = synced ? 240.0f : 140.0f;
        const auto speed = std::abs (timeMs.getStep()) * fs;
        changeActivity.setTargetValue (juce::jlimit (0.0f, 1.0f, (speed - slowSpeed) / (fastSpeed - slowSpeed)));
    };

    followTimeSpeed();

    const auto settingsMove = timeMs.isSmoothing() || changeActivity.isSmoothing() || stereoSpread.isSmoothing() || modDepth.isSmoothing()
                              || lfoRateHz.isSmoothing() || feedbackHold.isSmoothing() || haasMix.isSmoothing() || feedback.isSmoothing();
    const auto mixMoving = mix.isSmoothing() || power.isSmoothing();
    const auto levelMoving = levelGain.isSmoothing();

    {
        const auto length = settingsMove ? n : 1;

        auto* times = rows[timeRow];
        auto* activities = rows[activityRow];

        for (int i = 0; i < length; ++i)
        {
            followTimeSpeed();
            times[i] = timeMs.getNextValue();
            activities[i] = changeActivity.getNextValue();
        }

        // A row of one value takes it without a loop.
        const auto fillRow = [&rows] (LinearRamp& ramp, RampRow row, int values) {
            if (values == 1)
                rows[row][0] = ramp.getNextValue();
            else
                forEachRampValue (ramp, values, [to = rows[row]] (int i, float v) { to[i] = v; });
        };

        fillRow (stereoSpread, spreadRow, length);
        fillRow (modDepth, depthRow, length);
        fillRow (lfoRateHz, rateRow, length);
        fillRow (feedbackHold, holdRow, length);
        fillRow (haasMix, haasRow, length);
        fillRow (feedback, feedbackRow, length);

        auto* mixes = rows[mixRow];

        for (int i = 0; i < (mixMoving ? n : 1); ++i)
            mixes[i] = juce::jlimit (0.0f, 1.0f, mix.getNextValue() * power.getNextValue());

        fillRow (levelGain, levelRow, levelMoving ? n : 1);
    }

    std::array<float*, 2> channel { block.getChannelPointer (0), c > 1 ? block.getChannelPointer (1) : nullptr };

    // The equal-power mix gains move only while the mix or the power ramps; held, they are
    // worked out when the mix changes.
    if (steadyMix.changed ({ rows[mixRow][0] }))
    {
        steadyDryGain = std::cos (rows[mixRow][0] * halfPi);
        steadyWetGain = std::sin (rows[mixRow][0] * halfPi);
    }

    auto dryGain = steadyDryGain;
    auto wetMixGain = steadyWetGain;

    // What the ramps give at sample i. While none of them moves it is the same at every sample
    // (their rows hold one value), so it is worked out once.
    struct Settings
    {
        float s, shift, spreadSamples, lower, upper, clampedTime, writeScale, haasShare;
        RackDelay::Regeneration feedbackLoop;
        std::array<float, 2> amplitudes, increments;
        bool fastChange;
    };

    const auto settingsAt = [&] (int i) {
        Settings v;
        const auto act = juce::jlimit (0.0f, 1.0f, rows[activityRow][i]);
        v.s = juce::jlimit (0.0f, 1.0f, rows[spreadRow][i]);
        const auto depthNow = rows[depthRow][i];
        v.shift = v.s * halfPi * (1.0f + depthNow);
        const auto increment = rows[rateRow][i] * twoPi / fs;

        const auto amplitude = depthNow * 2.5f * msToSamples * (1.0f - act * activityModCut);
        v.amplitudes = { amplitude * (1.0f - 0.04f * v.s), amplitude * (1.0f + 0.04f * v.s) };
        v.increments = { increment * (1.0f - 0.01f * v.s), increment * (1.0f + 0.01f * v.s) };
        v.spreadSamples = v.s * 0.7f * (1.0f - act * activitySpreadCut);

        const auto widest = std::max (std::abs (v.amplitudes[0]), std::abs (v.amplitudes[1]));
        v.upper = maxDelay - widest - v.spreadSamples;
        v.lower = widest + 4.0f + v.spreadSamples;

        if (! (v.upper > v.lower))
        {
            v.lower = 4.0f;
            v.upper = maxDelay;
            v.amplitudes = { 0.0f, 0.0f };
        }

        v.clampedTime = juce::jlimit (v.lower, v.upper, rows[timeRow][i] * msToSamples);
        v.writeScale = rows[holdRow][i] * (1.0f - act * activityWriteCut);
        v.haasShare = rows[haasRow][i];
        v.feedbackLoop = regenerationFor (rows[feedbackRow][i]);
        v.fastChange = ! synced && act >= 0.2f;
        return v;
    };

    auto settings = settingsAt (0);

    // The filters and limiter gains run on copies: a store to the block could alias
    // the members, so the compiler would reload them after each one.
    auto highPasses = feedbackHighPass;
    auto limiterGains = limiterGain;

    // The LFO and wander phases come first, then their sines as one block (BlockSine): the LFO of
    // each channel, the right LFO's phase-shifted copy and the two wanders. Only the sines the
    // call uses are computed (the right channel's with two channels, the wanders while the
    // spread is open), so their rows of n samples come first in sineRows, the others after.
    const auto wanders = settingsMove || settings.spreadSamples != 0.0f;
    const auto usedRows = (c > 1 ? 3 : 1) + (wanders ? 2 : 0);
    std::array<float*, 5> sines {};

    {
        constexpr std::array<size_t, 5> stereoOrder { 0, 1, 2, 3, 4 }, monoOrder { 0, 3, 4, 1, 2 };
        auto* row = sineRows.data();

        for (const auto k : c > 1 ? stereoOrder : monoOrder)
        {
            sines[k] = row;
            row += n;
        }
    }

    {
        auto phaseSettings = settings;
        auto lfo = lfoPhase, wander = wanderPhase;

        for (int i = 0; i < n; ++i)
        {
            if (settingsMove)
                phaseSettings = settingsAt (i);

            wander[0] += 0.3455752f / fs; // 0.055 Hz
            wander[1] += 0.5215044f / fs; // 0.083 Hz
            wrapPhase (wander[0]);
            wrapPhase (wander[1]);
            sines[3][i] = wander[0];
            sines[4][i] = wander[1];

            for (int ch = 0; ch < c; ++ch)
            {
                lfo[(size_t) ch] += phaseSettings.increments[(size_t) ch];
                wrapPhase (lfo[(size_t) ch]);
                sines[(size_t) ch][i] = lfo[(size_t) ch];
            }

            sines[2][i] = lfo[1] + phaseSettings.shift;
        }

        lfoPhase = lfo;
        wanderPhase = wander;
        BlockSine::compute (sines[0], sines[0], usedRows * n);
    }

    // Without a crossfade, a duck, a gate or a ramp under way, every sample goes the same way:
    // the general loop below would find each of them at rest, at every sample.
    const auto restsAtOne = [] (const LinearRamp& ramp) { return ! ramp.isSmoothing() && ramp.getTargetValue() == 1.0f; };
    const auto steady = ! settingsMove && ! mixMoving && ! pending && fadeCountdown <= 0 && fastChangeHold <= 0 && ! settings.fastChange
                        && ! awaitingEcho && ! echoFadeIn.isSmoothing() && ! gateWaiting[0] && ! gateWaiting[1] && restsAtOne (fastChangeDuck)
                        && restsAtOne (syncFadeDuck) && restsAtOne (divisionFadeDuck) && ! (synced && fadeKind == divisionChange && lowPassHold > 0);

    if (steady)
    {
        baseDelay = clampedBase = targetDelay = settings.clampedTime;
        setLowPassCutoff (7000.0f);
        lowPassHold = std::max (0, lowPassHold - n);
        holdCountdown = std::max (0, holdCountdown - n);

        // The ducks and the gate stand at 1, so the write gain is the write scale and the echo gain.
        const auto echoGain = echoFadeIn.getTargetValue();
        const SteadyCall call { { sines[0], sines[1], sines[2], sines[3], sines[4] },
                                settings.s,
                                settings.spreadSamples,
                                baseDelay,
                                maxDelay,
                                settings.amplitudes,
                                settings.feedbackLoop,
                                settings.writeScale * echoGain,
                                echoGain,
                                settings.haasShare,
                                dryGain,
                                wetMixGain };

        if (c > 1)
            processSteadily<2> (call, channel, n, highPasses, limiterGains);
        else
            processSteadily<1> (call, channel, n, highPasses, limiterGains);
    }

    for (int i = 0; i < (steady ? 0 : n); ++i)
    {
        const auto dry = dryAt (channel, c, i);
        const auto echoGain = echoFadeIn.getNextValue();

        if (settingsMove)
            settings = settingsAt (i);

        const auto& [s, shift, spreadSamples, lower, upper, clampedTime, writeScale, haasShare, feedbackLoop, amplitudes, increments, fastChangeNow] = settings;

        auto target = fadeCountdown > 0 ? fadeTo : clampedTime;
        clampedBase = juce::jlimit (lower, upper, baseDelay);
        targetDelay = target;

        if (pending && fadeCountdown <= 0 && holdCountdown <= 0)
        {
            target = fadeTo = targetDelay = juce::jlimit (lower, upper, pendingDelay);
            fadeFrom = clampedBase;
            pending = false;
            fadeCountdown = fadeLength;
            holdCountdown = fadeLength + holdExtra;
            fadeKind = pendingKind;

            if (fadeKind == divisionChange)
            {
                zeroCrossGate.reset (gateLength);
                zeroCrossGate.setCurrentAndTargetValue (0.0f);
                gateWaiting = { true, true };
                gateWaitCountdown = { gateWaitLength, gateWaitLength };
                previousWet = { 0.0f, 0.0f };
            }
            else
            {
                zeroCrossGate.setCurrentAndTargetValue (1.0f);
            }
        }

        const auto fading = fadeCountdown > 0;
        const auto divisionFade = fading && fadeKind == divisionChange;
        auto oldGain = 1.0f, newGain = 0.0f;

        if (fading)
        {
            const auto x = juce::jlimit (0.0f, 1.0f, 1.0f - static_cast<float> (fadeCountdown) / static_cast<float> (fadeLength));
            oldGain = std::cos (x * halfPi);
            newGain = std::sin (x * halfPi);
            baseDelay = juce::jlimit (lower, upper, fadeFrom + (fadeTo - fadeFrom) * x);
        }
        else
        {
            baseDelay = clampedBase = targetDelay = target;
        }

        auto fastChange = fastChangeNow;

        if (fastChange)
        {
            fastChangeHold = fastChangeHoldLength;
        }
        else if (fastChangeHold > 0)
        {
            --fastChangeHold;
            fastChange = fastChangeHold > 0;
        }

        retarget (fastChangeDuck, fastChange ? fastChangeDuckGain : 1.0f);
        retarget (syncFadeDuck, synced && fading ? fadeDuckGain : 1.0f);
        retarget (divisionFadeDuck, divisionFade ? fadeDuckGain : 1.0f);
        const auto fastDuck = fastChangeDuck.getNextValue();
        const auto syncDuck = syncFadeDuck.getNextValue();
        const auto divisionDuck = divisionFadeDuck.getNextValue();
        const auto gate = divisionFade ? zeroCrossGate.getNextValue() : 1.0f;

        const auto cutoff = synced && fadeKind == divisionChange && (fading || lowPassHold > 0) ? 4000.0f : 7000.0f;

        if (lowPassHold > 0)
            --lowPassHold;

        setLowPassCutoff (cutoff);

        const auto writeGain = writeScale * echoGain * syncDuck * divisionDuck * gate;
        const auto wetGain = fastDuck * syncDuck * divisionDuck;

        std::array<float, 2> wander {};

        if (spreadSamples != 0.0f)
            wander = { spreadSamples * sines[3][i], spreadSamples * sines[4][i] };

        if (mixMoving)
        {
            const auto th = rows[mixRow][i] * halfPi;
            dryGain = std::cos (th);
            wetMixGain = std::sin (th);
        }

        // Unrolled, so that each channel's indices and tests are constants.
#pragma GCC unroll 2
        for (int ch = 0; ch < c; ++ch)
        {
            auto mod = sines[(size_t) ch][i];

            // The right LFO leans towards a phase-shifted copy as the spread opens.
            if (ch == 1 && s != 0.0f)
                mod += (sines[2][i] - mod) * s;

            auto& line = lines[(size_t) ch];
            const auto offset = wander[(size_t) ch] + mod * amplitudes[(size_t) ch];
            const auto readAt = [&] (float d) { return finiteOr (line.readLagrange (juce::jlimit (4.0f, maxDelay, d + offset)), 0.0f); };

            float y = 0.0f, oldRead = 0.0f;

            if (fading)
            {
                oldRead = readAt (fadeFrom);
                y = oldRead * oldGain + readAt (fadeTo) * newGain;
            }
            else
            {
                y = readAt (baseDelay);
            }

            auto yOut = y;

            if (ch == 1)
            {
                const auto offsetCopy = haasLine.read (haasDelay);
                haasLine.push (y);
                yOut = (1.0f - haasShare) * y + haasShare * offsetCopy;
            }

            feedBack (highPasses[(size_t) ch], line, divisionFade ? oldRead : y, dry[(size_t) ch], feedbackLoop, writeGain);
            const auto yl = lowPassed (ch, finiteOr (yOut, 0.0f));

            if (awaitingEcho && std::abs (yl) > 1.0e-5f)
            {
                awaitingEcho = false;
                echoFadeIn.setTargetValue (1.0f);
            }

            auto wet = yl * echoGain * wetGain;

            if (divisionFade)
            {
                auto& previous = previousWet[(size_t) ch];
                const auto crossed = (previous <= 0.0f && yl > 0.0f) || (previous >= 0.0f && yl < 0.0f);

                if (gateWaiting[(size_t) ch] && (std::abs (yl) < 1.0e-4f || crossed))
                    gateWaiting[(size_t) ch] = false;

                wet *= gate;
                previous = yl;
            }

            wet = limited (wet, limiterGains[(size_t) ch], limiterRelease);

            channel[(size_t) ch][i] = dryGain * dry[(size_t) ch] + wetMixGain * wet;
        }

        for (size_t ch = 0; ch < 2; ++ch)
            if (gateWaiting[ch] && --gateWaitCountdown[ch] <= 0)
                gateWaiting[ch] = false;

        if (divisionFade && ! gateWaiting[0] && ! gateWaiting[1] && zeroCrossGate.getTargetValue() < 0.999f)
            zeroCrossGate.setTargetValue (1.0f);

        if (fadeCountdown > 0 && --fadeCountdown == 0)
        {
            baseDelay = clampedBase = fadeFrom = fadeTo;
            fadeKind = 0;
        }

        if (holdCountdown > 0)
            --holdCountdown;
    }

    feedbackHighPass = highPasses;
    limiterGain = limiterGains;

    if (levelMoving)
    {
        for (int ch = 0; ch < c; ++ch)
            for (int i = 0; i < n; ++i)
                channel[(size_t) ch][i] *= rows[levelRow][i];
    }
    else if (std::abs (rows[levelRow][0] - 1.0f) > 1.0e-6f)
    {
        for (int ch = 0; ch < c; ++ch)
            juce::FloatVectorOperations::multiply (channel[(size_t) ch], rows[levelRow][0], n);
    }

    for (auto& filter : feedbackHighPass)
        filter.snapToZero();

    feedbackLowPass.snapToZero();

    if (n < callLength)
        skipRamps (callLength - n);
}
