/*
 * Runs one mono channel through the whole guitar amp: input gain and input high-pass, gate,
 * compressor, overdrive and boost, then an amp region with a bright shelf, one of two preamps
 * (glean or 7170), a power amp with sag, djent high-pass and EQ, two blended cab slots and a short
 * room. Almost every knob reaches the audio through a LinearRamp or RampedGain that glides, and
 * through small caches that redesign a filter only when its inputs change. prepare must run first,
 * since it sizes the scratch buffers that every stage borrows. process cuts each call into pieces
 * at the presence/depth design grid and at the end of a channel fade-out. restartAfterSilence puts
 * every ramp into settling until the end of the next process call.
 */
#include "AmpChain.h"
#include "dsp/shared/CpuDispatch.h"

#include "../../processor/ParameterSnapshot.h"
#include "BlockOps.h"
#include "Waveshapers.h"
#include "dsp/shared/BiquadCascade.h"
#include "dsp/shared/FastTanh.h"
#include "dsp/shared/LaneWidth.h"
#include "dsp/shared/ScopedFlushDenormals.h"

#include <cmath>

namespace
{
using BlockOps::decibelsToGain;

// Used in mixSample as the factor 1 + (level - 1) * bypass: bypass 0 gives 1, bypass 1 gives this
// level, and bypass 0.5 gives about 0.64.
constexpr float cabBypassLevel = 0.2818383f; // -11 dB
constexpr float maxInputLevel = 1000.0f;

float switchValue (bool on) noexcept
{
    return on ? 1.0f : 0.0f;
}

/** One bad host sample must not latch in the gate, followers, sag or filter states: non-finite
    samples become silence, absurdly hot ones (beyond +60 dBFS) are held where no stage overflows. */
void holdInRange (float* x, int n) noexcept
{
    // Works in place in batches of the build's lane width, so every later stage reads the held
    // buffer.
    Lanes::forEachBatchAtBuildWidth (n, [x]<typename T> (int i) { Lanes::store (x + i, Lanes::clampedOrZero (Lanes::load<T> (x + i), -maxInputLevel, maxInputLevel)); });
}

void copy (const float* from, float* to, int n) noexcept
{
    std::copy (from, from + n, to);
}

// Shapes sample by sample with one fixed drive; the glean preamp calls it with 0.8, 1.5 and 1.0.
void runShaper (float* x, int n, float drive) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = Waveshapers::biasedPadeCurve (x[i], drive);
}

/** The 7170's biased tanh stage after its gain: bias rises with the amp envelope, re-centred at
    0. drive.template operator()<T> (i) gives the drives from sample i; pair: scratch of 2n
    samples, where both tanh arguments of each sample go, so that one block of tanhs takes them. */
template <typename Drive>
void runBiasedTanhStage (float* x, int n, RampedGain& gain, const float* env, Drive drive, float envScale, float biasOffset, bool powerLawInput, float* pair) noexcept
{
    using Lanes::load;
    using Lanes::store;
    // The first n values of pair take drive * (u + bias) and the last n take drive * bias. Their
    // tanhs are subtracted at the end, so a zero input gives exactly zero: tanh(d*b) - tanh(d*b).
    auto* biased = pair;
    auto* rest = pair + n;
    // Stage 1 uses envScale 0.1 and offset 0.05: an envelope of 0.5 gives 0.05 + 0.05 = 0.1, and
    // an envelope of 3 is clamped to 0.1, giving 0.15.
    const auto bias = [env, envScale, biasOffset]<typename T> (int i) { return Lanes::clampedAsStd (envScale * load<T> (env + i), 0.0f, envScale) + biasOffset; };

    // Power-law path: the gain goes into x first, then |u| raised to 1.1 comes back with u's sign.
    // For example u = -0.5 gives 0.5^1.1 ≈ 0.4665, which becomes -0.4665.
    if (powerLawInput)
    {
        // pair doubles as scratch for the magnitudes. Biased aliases pair, but each index is read
        // in the next pass before it is overwritten there.
        gain.forEachGainInBatches (n, [x, pair]<typename T> (int i, float g) {
            const auto u = load<T> (x + i) * g;
            store (x + i, u);
            store (pair + i, Lanes::abs (u));
        });
        powBlock (pair, 1.1f, pair, n);

        Lanes::forEachBatchAtBuildWidth (n, [&]<typename T> (int i) {
            const auto u = Lanes::withSignOf (load<T> (pair + i), load<T> (x + i));
            store (x + i, u);
            const auto beta = bias.template operator()<T> (i);
            const auto d = drive.template operator()<T> (i);
            store (biased + i, d * (u + beta));
            store (rest + i, d * beta);
        });
    }
    else
    {
        // Plain path: the gain goes straight into the tanh argument. x is not written until the
        // subtraction at the end.
        gain.forEachGainInBatches (n, [&]<typename T> (int i, float g) {
            const auto beta = bias.template operator()<T> (i);
            const auto d = drive.template operator()<T> (i);
            store (biased + i, d * (load<T> (x + i) * g + beta));
            store (rest + i, d * beta);
        });
    }
    // One call covers both halves, 2n values, instead of two calls of n.
    fastTanhBlock (pair, 2 * n);
    Lanes::forEachBatchAtBuildWidth (n, [&]<typename T> (int i) { store (x + i, load<T> (biased + i) - load<T> (rest + i)); });
}

/** A cab's delay line at its delay ramp's value: per sample while the ramp glides (a step per
    call would make the sound depend on how the host cuts its blocks). */
void runCabDelay (CabDelay& delay, LinearRamp& delayMs, double sampleRate, float* x, int n) noexcept
{
    // Converts milliseconds to samples: 2 ms at 48 kHz gives 96.
    const auto toSamples = [sampleRate] (float ms) { return ms * (float) sampleRate / 1000.0f; };

    // A settled ramp sets the delay once at its target and runs the whole block.
    if (! delayMs.isSmoothing())
    {
        delay.setDelay (toSamples (delayMs.getTargetValue()));
        delay.process (x, n);
        return;
    }

    // While gliding, each sample gets its own delay value, one sample at a time.
    for (int i = 0; i < n; ++i)
    {
        delay.setDelay (toSamples (delayMs.getNextValue()));
        delay.process (x + i, 1);
    }
}

/** Runs a mono block processor (cab, room) over n samples of a buffer. */
template <typename Processor>
void processMono (Processor& processor, float* data, int n) noexcept
{
    // Wraps the single pointer as a one-channel AudioBlock of n samples; the processor writes its
    // result back in place.
    float* channels[] = {data};
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
    juce::dsp::ProcessContextReplacing<float> context (block);
    processor.process (context);
}
} // namespace

AmpChain::AmpChain()
{
    // These four ramps rest at 1 (full level, no phase flip), so they start there rather than at
    // 0.
    for (auto* r : {&channelFade, &ampOn, &cab1Phase, &cab2Phase})
        r->setCurrentAndTargetValue (1.0f);
}

//==============================================================================
void AmpChain::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    sampleRate = newSpec.sampleRate;
    // The block size is forced to at least 1 and the channel count to 1, because the chain is
    // mono. The scratch sizes below follow from this spec.
    spec = {sampleRate, std::max<juce::uint32> (1, newSpec.maximumBlockSize), 1};
    const auto rate = sampleRate;
    const auto maxBlock = (size_t) spec.maximumBlockSize;

    cabSlot1.prepare (spec);
    cabSlot2.prepare (spec);

    // Room for 30 ms: 1440 samples at 48 kHz. The cab delays are clamped to 2 ms in
    // processCabinets, which is 96 samples at that rate.
    const auto maxDelay = std::max (1, (int) std::ceil (0.03 * rate));
    for (auto* d : {&cab1Delay, &cab2Delay})
        d->prepare (maxDelay);

    room.setSampleRate (rate);

    // Every per-block scratch buffer holds maxBlock samples; process asserts that no call is
    // longer.
    for (auto* v : {&ampBypassDry, &cab1Buffer, &cab2Buffer, &scratchA, &scratchB, &envelope, &djentValues, &roomWet})
        v->assign (maxBlock, 0.0f);
    // Twice the block size, because runBiasedTanhStage stores two tanh arguments for each sample.
    tanhPairs.assign (2 * maxBlock, 0.0f);

    ampEnvelope.prepare (spec);
    setRampsSettling (false); // prepare keeps its ramps: what it sets rises from silence
    resetStages();
}

void AmpChain::restartAfterSilence() noexcept
{
    // Settling first: the fixed gains that the stages set as they restart stand at once, as a
    // long silence leaves them, instead of rising from silence as after prepare.
    setRampsSettling (true);
    resetStages();
    // The cab slots are not touched by resetStages, so they restart on their own.
    cabSlot1.restartAfterSilence();
    cabSlot2.restartAfterSilence();
}

void AmpChain::setRampsSettling (bool shouldSettle) noexcept
{
    // Also read by setParameters, which snaps the room while settling, and by process, which
    // clears settling after its first full call.
    settling = shouldSettle;

    for (auto* g : {&inputGain, &gleanStage1Gain, &gleanStage2Gain, &gleanStage3Gain, &stage1Gain7170, &stage2Gain7170, &stage3Gain7170, &preBloomGain, &postBloomGain, &inverterGain, &powerStageGain, &powerTrim, &ampOutput, &cab1Level, &cab2Level})
        g->setSettling (shouldSettle);

    // channelFade is not in this list, so a channel change still fades while the other ramps
    // settle.
    for (auto* r : {&ampOn, &cabBypass, &cab1On, &cab2On, &cabBlend, &brightDrive7170, &s4Stage, &bass, &mid, &treble, &presence, &depth, &cab1DelayMs, &cab2DelayMs, &cab1Phase, &cab2Phase, &roomMix, &bright, &inputHighPassSwitch, &djent, &sagAmount, &powerAmp6L6})
        r->setSettling (shouldSettle);

    gate.setSettling (shouldSettle);
    compressor.setSettling (shouldSettle);
    overdrive.setSettling (shouldSettle);
    boost.setSettling (shouldSettle);
    sag.setSettling (shouldSettle);
}

void AmpChain::resetStages() noexcept
{
    const auto rate = sampleRate;

    // The stages are re-prepared at the current rate, so a rate change reaches them here.
    gate.prepare (rate);
    compressor.prepare (rate);
    overdrive.prepare (rate);
    boost.prepare (rate);
    sag.prepare (rate);

    for (auto* g : {&inputGain, &gleanStage1Gain, &gleanStage2Gain, &gleanStage3Gain, &stage1Gain7170, &stage2Gain7170, &stage3Gain7170, &preBloomGain, &postBloomGain, &inverterGain, &powerStageGain, &powerTrim, &ampOutput, &cab1Level, &cab2Level})
        g->prepare (rate);

    for (auto* d : {&cab1Delay, &cab2Delay})
        d->reset();

    room.restart();

    ampEnvelope.reset();
    ampEnvelope.setAttackTime (1.0f);
    ampEnvelope.setReleaseTime (80.0f);
    ampEnvelope.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);

    // The fixed gains are set after prepare. While settling they stand at once; otherwise they
    // rise from silence. 10^0.15 is about 1.413, which is +3 dB.
    powerStageGain.setGainLinear (std::pow (10.0f, 0.15f));
    gleanStage3Gain.setGainDecibels (3.75f);
    inverterGain.setGainLinear (1.6f);

    // Ramp times: 0.023 s is 1104 steps at 48 kHz, 0.025 s is 1200 and 0.03 s is 1440.
    for (auto* r : {&ampOn, &cabBypass, &cab1On, &cab2On, &cabBlend, &brightDrive7170, &s4Stage, &bass, &mid, &treble, &presence, &depth, &cab1DelayMs, &cab2DelayMs, &cab1Phase, &cab2Phase, &roomMix})
        r->reset (rate, 0.023);
    for (auto* r : {&bright, &inputHighPassSwitch, &djent, &sagAmount, &powerAmp6L6})
        r->reset (rate, 0.025);
    channelFade.reset (rate, 0.03);

    // Rest values: switches off, mixes and delays at 0. The tone ramps also start at 0 until
    // setParameters' first call jumps them to the snapshot.
    for (auto* r : {&cabBypass, &cab1On, &cab2On, &cabBlend, &brightDrive7170, &s4Stage, &bass, &mid, &treble, &presence, &depth, &cab1DelayMs, &cab2DelayMs, &roomMix, &bright, &inputHighPassSwitch, &djent, &sagAmount, &powerAmp6L6})
        r->setCurrentAndTargetValue (0.0f);
    for (auto* r : {&channelFade, &ampOn, &cab1Phase, &cab2Phase})
        r->setCurrentAndTargetValue (1.0f);

    // With the first-call flags cleared, the next setParameters and process jump the ramps to the
    // snapshot's values instead of gliding there.
    clearFirstCallState();
    currentChannel = pendingChannel = glean;

    // Filter states are cleared before the coefficients are designed again at the new rate.
    clearFilterStates();
    designFixedFilters();
    // Invalidated so that every cached design runs again on the next call, now at this rate.
    // rateChanged is cleared because designFixedFilters has just run.
    invalidateCaches();
    rateChanged = false;
}

void AmpChain::clearFilterStates() noexcept
{
    // Only the filter states are cleared; the coefficients stay as they were.
    for (auto* f : {&inputHighPassGleanBlock, &inputHighPassGleanSwitched, &inputHighPass7170Block, &inputHighPass7170Switched, &brightShelf, &djentCut, &midBoost7170, &preampHighPass, &preampLowPass, &gleanPowerShelf, &gleanPowerPeak, &resonancePeak, &presencePeak, &cutPeak, &highPeak, &dynamicHighPass, &sideTo6L6Peak, &depthPeak, &postCabLowPass})
        f->reset();
    postCabHighPass.reset();
    postCabLowPeak.reset();
    for (auto& f : powerPeaks7170)
        f.reset();
    for (auto& f : powerVoicing7170)
        f.reset();
    toneStackA.reset();
    toneStackB.reset();
}

void AmpChain::reset() noexcept
{
    // reset adds a full reset of the cab slots on top of forgetTails.
    forgetTails();
    cabSlot1.reset();
    cabSlot2.reset();
}

// Drops every signal tail: filter and stage states, delays, the envelope and the room. Gains snap
// to their targets and ramps go to their rest values. Unlike resetStages, it neither re-prepares
// the stages nor redesigns the fixed filters.
void AmpChain::forgetTails() noexcept
{
    clearFilterStates();
    compressor.reset();
    overdrive.reset();
    boost.reset();
    gate.reset();
    sag.reset();
    ampEnvelope.reset();
    cab1Delay.reset();
    cab2Delay.reset();
    cabSlot1.forgetTails();
    cabSlot2.forgetTails();
    room.reset();

    for (auto* g : {&inputGain, &gleanStage1Gain, &gleanStage2Gain, &gleanStage3Gain, &stage1Gain7170, &stage2Gain7170, &stage3Gain7170, &preBloomGain, &postBloomGain, &inverterGain, &powerStageGain, &powerTrim, &ampOutput, &cab1Level, &cab2Level})
        g->snapToTarget();

    // cab1Phase and cab2Phase are not in this list, so a phase flip keeps its current state.
    for (auto* r : {&bright, &brightDrive7170, &s4Stage, &inputHighPassSwitch, &djent, &sagAmount, &powerAmp6L6, &bass, &mid, &treble, &presence, &depth, &cabBypass, &cab1On, &cab2On, &cabBlend, &cab1DelayMs, &cab2DelayMs, &roomMix})
        r->setCurrentAndTargetValue (0.0f);
    channelFade.setCurrentAndTargetValue (1.0f);
    ampOn.setCurrentAndTargetValue (1.0f);

    clearFirstCallState();
    invalidateCaches();
}

void AmpChain::takeOverFrom (const AmpChain& other) noexcept
{
    // Assigns only the AmpChainState base part; the cab slots take over through their own method.
    static_cast<AmpChainState&> (*this) = other;
    cabSlot1.takeOverFrom (other.cabSlot1);
    cabSlot2.takeOverFrom (other.cabSlot2);
}

void AmpChain::clearFirstCallState() noexcept
{
    // Cleared flags make updateChannelFade, setParameters and processCabinets take the snapshot's
    // values at once on their next call.
    ampOnInitialised = channelFadeInitialised = switching = false;
    cabBypassInitialised = cabOnInitialised = cabBlendInitialised = false;
    toneInitialised = roomMixInitialised = false;

    // The design grids count from here.
    designGrid.reset();
    // The djent high-pass level segments restart together with the design grid.
    highPassLevel.reset();
}

//==============================================================================
void AmpChain::designFixedFilters() noexcept
{
    using namespace BiquadDesign;
    const auto fs = sampleRate;

    // Each channel has an always-on input high-pass (glean 35 Hz, 7170 110 Hz) and a 180 Hz one
    // that the ampHPF switch mixes in.
    inputHighPassGleanBlock.setCoefficients (highPass (fs, 35.0f, 0.707f));
    inputHighPassGleanSwitched.setCoefficients (highPass (fs, 180.0f, 0.707f));
    // The 7170 pair is designed again by updateVoicingFilters from the channel switch and
    // hpfInputNew, because resetStages invalidates their caches right after this.
    inputHighPass7170Block.setCoefficients (highPass (fs, 110.0f, 0.707f));
    inputHighPass7170Switched.setCoefficients (highPass (fs, 180.0f, 0.707f));
    overdrive.designFixedFilters (fs);
    // The exponent is dB/20: 10^0.2 is +4 dB here, and 10^-0.2 is -4 dB in the next line.
    brightShelf.setCoefficients (highShelf (fs, 3000.0f, 0.5f, std::pow (10.0f, 0.2f)));
    djentCut.setCoefficients (peak (fs, 320.0f, 1.75f, std::pow (10.0f, -0.2f)));
    // The mid boost is redesigned to 10 or 15 dB by the bright switch through its cache.
    midBoost7170.setCoefficients (peak (fs, 1200.0f, 0.2f, std::pow (10.0f, 0.5f)));
    preampHighPass.setCoefficients (highPass (fs, 150.0f, 0.707f));
    preampLowPass.setCoefficients (lowPass (fs, 7500.0f, 0.707f));
    toneStackB.designNeutral (fs);
    toneStackA.makeNeutral();
    // Unity-gain peaks and shelves pass the signal unchanged until their own design code runs (the
    // glean power design, designPowerEq, and the high and depth caches).
    gleanPowerShelf.setCoefficients (lowShelf (fs, 150.0f, 0.7f, 1.0f));
    gleanPowerPeak.setCoefficients (peak (fs, 1500.0f, 0.5f, 1.0f));
    resonancePeak.setCoefficients (peak (fs, 93.0f, 0.6f, 1.0f));
    presencePeak.setCoefficients (peak (fs, 6500.0f, 0.6f, 1.0f));
    cutPeak.setCoefficients (peak (fs, 5300.0f, 5.0f, 1.0f));
    highPeak.setCoefficients (peak (fs, 2300.0f, 0.5f, 1.0f));
    dynamicHighPass.setCoefficients (highPass (fs, 40.0f, 0.707f));
    sideTo6L6Peak.setCoefficients (peak (fs, 4000.0f, 0.4f, std::pow (10.0f, 0.17f)));
    depthPeak.setCoefficients (peak (fs, 50.0f, 0.6f, 1.0f));
    // -1.5 dB at 280 Hz and -2 dB at 4440 Hz, used only on the 7170 channel.
    powerPeaks7170[0].setCoefficients (peak (fs, 280.0f, 1.0f, std::pow (10.0f, -0.075f)));
    powerPeaks7170[1].setCoefficients (peak (fs, 4440.0f, 4.0f, std::pow (10.0f, -0.1f)));

    // Voicing of the 7170 power amp: speaker-like low resonances, mid contour, airy top.
    const BiquadCoefficients voicing[] = {
        peak (fs, 105.0f, 2.0f, std::pow (10.0f, 0.3f)),
        peak (fs, 95.0f, 5.0f, std::pow (10.0f, 0.18f)),
        peak (fs, 144.0f, 5.0f, std::pow (10.0f, -0.05f)),
        peak (fs, 1500.0f, 0.707f, std::pow (10.0f, 0.2f)),
        peak (fs, 955.0f, 1.5f, std::pow (10.0f, -0.05f)),
        peak (fs, 655.0f, 1.0f, std::pow (10.0f, -0.05f)),
        peak (fs, 3150.0f, 3.5f, std::pow (10.0f, -0.1f)),
        peak (fs, 6820.0f, 3.5f, std::pow (10.0f, -0.1f)),
        highShelf (fs, 12000.0f, 0.6f, std::pow (10.0f, 0.45f)),
    };
    // The voicing table is copied into the cascade in order, one design per filter.
    for (size_t i = 0; i < powerVoicing7170.size(); ++i)
        powerVoicing7170[i].setCoefficients (voicing[i]);

    boost.designFixedFilters (fs);
    postCabLowPeak.setCoefficients (peak (fs, 80.0f, 0.7f, std::pow (10.0f, 0.075f)));
    // A 25 Hz high-pass, a small 80 Hz lift and a 17 kHz low-pass follow the cab blend on both
    // channels.
    postCabHighPass.setCoefficients (highPass (fs, 25.0f, 0.707f));
    postCabLowPass.setCoefficients (lowPass (fs, 17000.0f, 0.707f));
}

void AmpChain::invalidateCaches() noexcept
{
    // An invalidated cache returns changed on its next check, so the matching filter is designed
    // even if its inputs did not move.
    for (auto* c : {&inputHighPass7170BlockCache, &inputHighPass7170SwitchedCache, &midBoost7170Cache, &preampHighPassCache, &preampLowPassCache, &highPeakCache, &depthPeakCache, &gleanPowerCache})
        c->invalidate();
    powerEqInputs.invalidate();
    dynamicHighPassInputs.invalidate();
    toneStackA.invalidateCaches();
    toneStackB.invalidateCaches();
    overdrive.invalidateCaches();
    boost.invalidateCaches();
}

//==============================================================================
void AmpChain::setParameters (const ParameterSnapshot& p, double newSampleRate) noexcept
{
    // A rate of zero, a negative or a non-finite rate, or the same rate, leaves everything as it
    // was. A real change marks the fixed filters for redesign in updateVoicingFilters and
    // invalidates the cached designs.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate) && newSampleRate != sampleRate)
    {
        sampleRate = newSampleRate;
        rateChanged = true;
        invalidateCaches();
    }

    // The gate's time constants are recomputed on every call from the rate currently kept.
    gate.setTimeConstants (sampleRate);
    gate.setThreshold (p.gateThreshold);

    // First call after a clear: the tone ramps jump to the knobs. The held presence and depth
    // match them, so the first design-grid piece needs no redesign.
    if (! toneInitialised)
    {
        bass.setCurrentAndTargetValue (p.ampBass);
        mid.setCurrentAndTargetValue (p.ampMid);
        treble.setCurrentAndTargetValue (p.ampTreble);
        presence.setCurrentAndTargetValue (p.ampPresence);
        depth.setCurrentAndTargetValue (p.ampDepth);
        heldPresence = p.ampPresence;
        heldDepth = p.ampDepth;
        toneInitialised = true;
    }
    if (! ampOnInitialised)
    {
        ampOn.setCurrentAndTargetValue (switchValue (! p.tabBypassAmp));
        ampOnInitialised = true;
    }
    if (! cabBypassInitialised)
    {
        cabBypass.setCurrentAndTargetValue (switchValue (p.cabBypass));
        cabBypassInitialised = true;
    }

    updateVoicingFilters (p);

    // The room mix is clamped to 0..1 both here and in processRoom.
    const auto roomTarget = std::clamp (p.shortRoomMix, 0.0f, 1.0f);
    if (! roomMixInitialised)
    {
        roomMix.setCurrentAndTargetValue (roomTarget);
        roomMixInitialised = true;
    }
    roomMix.setTargetValue (roomTarget);

    // The size follows where the mix heads, not where its glide stands when the settings come:
    // that would hang on how the host cuts its blocks.
    CombAllpassReverb::Parameters roomParameters;
    // Size runs from 0.15 at mix 0 to 0.5 at mix 1; a mix of 0.4 gives 0.29.
    roomParameters.roomSize = 0.15f + 0.35f * roomMix.getTargetValue();
    roomParameters.damping = 0.5f;
    roomParameters.wetLevel = 1.0f;
    roomParameters.dryLevel = 0.0f;
    roomParameters.width = 1.0f;
    roomParameters.freezeMode = 0.0f;
    room.setParameters (roomParameters);
    // While settling, the reverb takes its new parameters at once, like the ramps.
    if (settling)
        room.snapParameters();

    // The cab levels are set in dB on every call; RampedGain glides them.
    cab1Level.setGainDecibels (p.cab1Vol);
    cab2Level.setGainDecibels (p.cab2Vol);
}

void AmpChain::updateVoicingFilters (const ParameterSnapshot& p) noexcept
{
    using namespace BiquadDesign;
    const auto fs = sampleRate;

    // Runs after a rate change, before any cached design below so that those use the new rate.
    if (rateChanged)
    {
        rateChanged = false;
        designFixedFilters();
    }

    // Bright raises the 7170 mid boost from 10 to 15 dB; the cache redesigns only when this value
    // flips.
    const auto midBoostDb = p.ampBright ? 15.0f : 10.0f;
    if (midBoost7170Cache.changed ({midBoostDb}))
        midBoost7170.setCoefficients (peak (fs, 1200.0f, 0.2f, decibelsToGain (midBoostDb)));

    // With the channel switch on, the 7170 input filters sit at 110 and 180 Hz. Otherwise both
    // follow hpfInputNew, clamped so that a setting of 5 Hz is designed at 20 Hz.
    const auto retuned = std::clamp (p.hpfInputNew, 20.0f, 20000.0f);
    const auto blockHz = p.channelSwitch ? 110.0f : retuned;
    const auto switchedHz = p.channelSwitch ? 180.0f : retuned;
    if (inputHighPass7170BlockCache.changed ({blockHz}))
        inputHighPass7170Block.setCoefficients (highPass (fs, blockHz, 0.707f));
    if (inputHighPass7170SwitchedCache.changed ({switchedHz}))
        inputHighPass7170Switched.setCoefficients (highPass (fs, switchedHz, 0.707f));

    // Channel switch together with djent fixes the preamp high-pass at 215 Hz; otherwise the
    // snapshot's frequency is used.
    const auto highPassHz = p.channelSwitch && p.ampDjent ? 215.0f : p.preampHighPassFreq;
    if (preampHighPassCache.changed ({highPassHz}))
        preampHighPass.setCoefficients (highPass (fs, highPassHz, 0.707f));

    // Held between 10 Hz and 18 kHz.
    const auto lowPassHz = p.preampLowPassFreq < 10.0f ? 10.0f : std::min (p.preampLowPassFreq, 18000.0f);
    if (preampLowPassCache.changed ({lowPassHz}))
        preampLowPass.setCoefficients (lowPass (fs, lowPassHz, 0.707f));

    // Overdrive and boost keep their own filter designs and caches.
    overdrive.updateFilters (p, fs);
    boost.updateFilters (p, fs);
}

//==============================================================================
void AmpChain::process (const juce::dsp::ProcessContextReplacing<float>& context, const ParameterSnapshot& p) noexcept
{
    // Denormals are flushed for the whole call and restored when it returns.
    ScopedFlushDenormals noDenormals;

    auto block = context.getOutputBlock();
    // Only channel 0 is processed; the chain is mono.
    if (block.getNumChannels() < 1)
        return;

    auto* x = block.getChannelPointer (0);
    auto n = (int) block.getNumSamples();

    // prepare always stores at least 1 here. A zero means the scratch buffers were never sized, so
    // the input is only held in range.
    if (spec.maximumBlockSize == 0)
    {
        holdInRange (x, n);
        return;
    }

    jassert (n <= (int) spec.maximumBlockSize); // the processor cuts longer calls

    // While the presence and depth designs move, the pieces end where they are designed again.
    const auto designsMove = presence.isSmoothing() || depth.isSmoothing() || heldPresence != p.ampPresence || heldDepth != p.ampDepth;

    for (int start = 0; start < n;)
    {
        // While the designs move, pieces end at grid points. For example, with 10 samples to the
        // next point, a 64-sample grid and n = 100, the pieces are 10, 64 and 26.
        const auto length = designsMove ? std::min (n - start, designGrid.samplesToNextPoint()) : n - start;
        processPiece (x + start, length, p);
        start += length;
    }

    // After a restart the first settings and the first process set every target: from here on
    // the ramps glide again.
    if (settling)
        setRampsSettling (false);
}

GALDREN_DISPATCHED void AmpChain::processPiece (float* x, int n, const ParameterSnapshot& p) noexcept
{
    // Held per piece, before any stage keeps state from it.
    holdInRange (x, n);

    // A fade-out to the other channel that ends inside the piece hands over at its last sample,
    // so the silence between the channels does not last to the end of the host's block.
    auto done = 0;
    // The piece is split where a channel fade-out ends. With 300 fade steps left and n = 512, the
    // first 300 samples run on the old channel; updateChannelFade then hands over, and the
    // remaining 212 run on the new channel.
    do
    {
        updateChannelFade (p.channelSwitch);
        const auto fadeOutLeft = switching ? channelFade.getRemainingSteps() : 0;
        const auto length = fadeOutLeft > 0 ? std::min (n - done, fadeOutLeft) : n - done;
        processStages (x + done, length, p);
        done += length;
    } while (done < n);
}

void AmpChain::processStages (float* x, int n, const ParameterSnapshot& p) noexcept
{
    // The input gain is set in dB for each piece and glides inside RampedGain.
    inputGain.setGainDecibels (p.inputGain);
    inputGain.process (x, n);
    // The input high-pass runs before the gate, so the gate sees the filtered signal.
    processInputHighPass (x, n, p);

    gate.setThreshold (p.gateThreshold);
    // The third argument is 0.025 on the 7170 switch position and 0.05 otherwise.
    gate.process (x, n, p.channelSwitch ? 0.025f : 0.05f);

    // These three stages share scratchA only during their own calls; the amp region reuses it
    // afterwards.
    compressor.process (x, n, p, scratchA.data());
    overdrive.process (x, n, p, scratchA.data());
    boost.process (x, n, p, scratchA.data());

    processAmpRegion (x, n, p);
    // The channel fade is applied last, so it scales the output of the whole chain.
    applyChannelFade (x, n);
}

//==============================================================================
void AmpChain::updateChannelFade (bool requested7170) noexcept
{
    const uint8_t requested = requested7170 ? amp7170 : glean;

    // First call: the requested channel stands at full level, with no fade.
    if (! channelFadeInitialised)
    {
        channelFade.setCurrentAndTargetValue (1.0f);
        currentChannel = pendingChannel = requested;
        switching = false;
        channelFadeInitialised = true;
    }
    else if (switching)
    {
        // Flipped back mid-fade: the fade turns up again from wherever it stands.
        if (requested == currentChannel)
        {
            // Flipped back mid-fade: turn up again on the channel we never left.
            switching = false;
            pendingChannel = currentChannel;
            channelFade.setTargetValue (1.0f);
        }
        else
        {
            // A third change during a fade-out only retargets where the handover goes; the fade
            // itself continues.
            pendingChannel = requested;
        }
    }
    else if (requested != currentChannel)
    {
        // Fades down first; the channel is swapped only once the fade reaches silence.
        pendingChannel = requested;
        switching = true;
        channelFade.setTargetValue (0.0f);
    }

    // Handover happens once the fade has settled at silence. From then on currentChannel picks the
    // filters and the preamp, and the fade rises again.
    if (switching && channelFade.getCurrentValue() <= 1.0e-4f && ! channelFade.isSmoothing())
    {
        currentChannel = pendingChannel;
        switching = false;
        channelFade.setTargetValue (1.0f);
    }
}

void AmpChain::applyChannelFade (float* x, int n) noexcept
{
    // While gliding, each sample is scaled by the fade value. Values at or below 1e-5 become exact
    // silence, and values at 0.9999 or above leave the sample untouched; 0.5 halves it.
    if (channelFade.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            const auto v = channelFade.getNextValue();
            if (v <= 1.0e-5f)
                x[i] = 0.0f;
            else if (v < 0.9999f)
                x[i] *= v;
        }
    }
    else if (channelFade.getTargetValue() <= 0.5f)
    {
        // A fade settled at 0 gives silence for the whole length.
        std::fill (x, x + n, 0.0f);
    }
}

void AmpChain::processInputHighPass (float* x, int n, const ParameterSnapshot& p) noexcept
{
    // The 180 Hz switched filter reads the unfiltered x into scratchB. The block filter then runs
    // in place, and the ramp mixes towards the switched result, so the two run in parallel, not in
    // series. Both run on every piece, so their states stay current.
    inputHighPassSwitch.setTargetValue (switchValue (p.ampHPF));
    auto* switched = scratchB.data();

    const bool is7170 = currentChannel == amp7170;
    BlockOps::filter (is7170 ? inputHighPass7170Switched : inputHighPassGleanSwitched, x, switched, n);
    BlockOps::filter (is7170 ? inputHighPass7170Block : inputHighPassGleanBlock, x, n);
    BlockOps::mixTowards (x, switched, n, inputHighPassSwitch);
}

//==============================================================================
void AmpChain::processAmpRegion (float* x, int n, const ParameterSnapshot& p) noexcept
{
    // Bypassed and settled: only ampOn is advanced, and x keeps the front stages' output.
    ampOn.setTargetValue (switchValue (! p.tabBypassAmp));
    const bool fading = ampOn.isSmoothing();
    if (! fading && ampOn.getTargetValue() <= 0.5f)
    {
        ampOn.skip (n);
        return;
    }

    // Fading out: the region stops at the sample where the fade ends.
    if (const auto running = samplesBeforeOff (ampOn, n, 0.5f); running < n)
    {
        processAmpRegion (x, running, p);
        ampOn.skip (n - running);
        return;
    }

    // The dry signal is kept for the crossfade at the end of the region.
    if (fading)
        copy (x, ampBypassDry.data(), n);

    // Peak envelope of the region's input (1 ms attack, 80 ms release, set in resetStages), used
    // by the tanh stage biases and by the sag.
    ampEnvelope.process (0, x, envelope.data(), n);
    ampEnvelope.snapToZero();

    bass.setTargetValue (p.ampBass);
    mid.setTargetValue (p.ampMid);
    treble.setTargetValue (p.ampTreble);
    presence.setTargetValue (p.ampPresence);
    depth.setTargetValue (p.ampDepth);
    // A gliding bass, mid or treble switches the tone stacks to per-sample designs for this piece.
    const bool toneRamping = bass.isSmoothing() || mid.isSmoothing() || treble.isSmoothing();

    // Presence and depth are designed from their values every 64 samples, counted
    // from prepare, and held in between: the designs then move at the same samples however the
    // host cuts its blocks (process() ends its pieces there while they move).
    if (designGrid.atPoint() && n > 0)
    {
        // Because process ends its pieces at grid points, a point can only fall on a piece's first
        // sample. That value is held, and the ramps are advanced past the rest of the piece.
        heldPresence = presence.getNextValue();
        heldDepth = depth.getNextValue();
        presence.skip (n - 1);
        depth.skip (n - 1);
    }
    else
    {
        presence.skip (n);
        depth.skip (n);
    }
    designGrid.advance (n);
    const auto presenceValue = heldPresence;
    const auto depthValue = heldDepth;

    djent.setTargetValue (switchValue (p.ampDjent));
    auto* djentRamp = djentValues.data();
    // The djent ramp is written out per sample, so the preamp and the power stage read the same
    // values without stepping the ramp again.
    forEachRampValue (djent, n, [djentRamp] (int i, float v) { djentRamp[i] = v; });

    powerAmp6L6.setTargetValue (switchValue (p.ampPowerAmp6L6));

    bright.setTargetValue (switchValue (p.ampBright));
    auto* shelved = scratchA.data();
    // The bright shelf is filtered into scratchA and mixed in by the bright ramp, so switching
    // bright glides instead of swapping filters.
    BlockOps::filter (brightShelf, x, shelved, n);
    BlockOps::mixTowards (x, shelved, n, bright);

    if (currentChannel == amp7170)
        process7170Preamp (x, n, p, toneRamping);
    else
        processGleanPreamp (x, n, p, toneRamping);

    processPowerAmp (x, n, p, presenceValue, depthValue, toneRamping);
    processCabinets (x, n, p);
    processRoom (x, n, p);

    // While ampOn glides, the processed signal is crossfaded against the copy taken before the
    // region.
    if (fading)
        BlockOps::crossfade (x, ampBypassDry.data(), n, ampOn);
}

void AmpChain::processGleanPreamp (float* x, int n, const ParameterSnapshot& p, bool toneRamping) noexcept
{
    // Bloom knob 5 gives 12 dB.
    const auto bloomDb = 2.4f * p.ampVol2OrBloom;

    // Gain knob 0 gives -6 dB and knob 10 gives +12 dB.
    gleanStage1Gain.setGainDecibels (1.8f * p.ampVol1OrGain - 6.0f);
    gleanStage1Gain.process (x, n);
    runShaper (x, n, 0.8f);

    if (toneRamping)
    {
        for (int i = 0; i < n; ++i)
        {
            // toneStackA is designed at each sample from the next bass, mid and treble values.
            toneStackA.update (sampleRate, bass.getNextValue(), mid.getNextValue(), treble.getNextValue());
            x[i] = toneStackA.processSample (x[i]);
        }
    }
    else
    {
        toneStackA.update (sampleRate, bass.getCurrentValue(), mid.getCurrentValue(), treble.getCurrentValue());
        toneStackA.processBlock (x, n);
    }

    // 1.25 times the bloom: knob 5 gives 15 dB.
    gleanStage2Gain.setGainDecibels (1.25f * bloomDb);
    gleanStage2Gain.process (x, n);
    runShaper (x, n, 1.5f);
    // inverterGain is shared with the 7170 path, which sets it from the snapshot, so the glean
    // sets its own 1.6 on every call.
    inverterGain.setGainLinear (1.6f);
    RampedGain::processInTurn (gleanStage3Gain, inverterGain, x, n);

    runShaper (x, n, 1.0f);

    // Follows the 6L6 switch, sample by sample while it glides (the values the power stage
    // takes from it in this block).
    const auto design = [this] (float r) {
        // At 6L6 value 0: shelf at 140 Hz, +0.8 dB, and peak at 900 Hz, Q 0.8. At 1: shelf at 150
        // Hz, +1.5 dB, and peak at 1500 Hz, Q 0.5; the peak is always +2 dB.
        const auto f = std::clamp (r, 0.0f, 1.0f);
        if (gleanPowerCache.changed ({f}))
        {
            gleanPowerShelf.setCoefficients (BiquadDesign::lowShelf (sampleRate, 140.0f + 10.0f * f, 0.7f, decibelsToGain (0.8f + 0.7f * f)));
            gleanPowerPeak.setCoefficients (BiquadDesign::peak (sampleRate, 900.0f + 600.0f * f, 0.8f - 0.3f * f, decibelsToGain (2.0f)));
        }
    };

    if (! powerAmp6L6.isSmoothing())
    {
        design (powerAmp6L6.getCurrentValue());
        BiquadCascade::process ({&gleanPowerShelf, &gleanPowerPeak}, x, n);
        return;
    }

    // A copy steps through the glide, so the member ramp stays at the block start for
    // processPowerAmp.
    auto glide = powerAmp6L6;
    for (int i = 0; i < n; ++i)
    {
        design (glide.getNextValue());
        x[i] = gleanPowerPeak.processSample (gleanPowerShelf.processSample (x[i]));
    }
    gleanPowerShelf.snapToZero();
    gleanPowerPeak.snapToZero();
}

void AmpChain::process7170Preamp (float* x, int n, const ParameterSnapshot& p, bool toneRamping) noexcept
{
    using Waveshapers::biasedPadeCurve;
    using Waveshapers::padeCurve;

    const auto gainKnob = p.ampVol1OrGain;
    const auto bloomKnob = p.ampVol2OrBloom;
    const auto bloomDb = 2.4f * bloomKnob;
    const auto* env = envelope.data();
    const auto* djentRamp = djentValues.data();

    // A -7 dB pad whenever the amp tab is not bypassed; during a fade-out to bypass it is skipped.
    if (! p.tabBypassAmp)
        BlockOps::scale (x, n, 0.44668359f); // -7 dB

    // Tight's cut, then the pre-bloom gain.
    auto* cut = scratchB.data();
    BlockOps::filter (djentCut, x, cut, n);
    // The multiplier, clamped to 0.1..1, scales the bloom dB: bloom knob 10 gives 24 dB at
    // multiplier 1 and 2.4 dB at 0.1.
    preBloomGain.setGainDecibels (std::clamp (p.preBloomMult, 0.1f, 1.0f) * bloomDb);
    // Djent value 0 keeps the input, 1 takes the 320 Hz cut, and 0.5 sits halfway; the pre-bloom
    // gain follows.
    preBloomGain.forEachGain (n, [x, cut, djentRamp] (int i, float g) { x[i] = (x[i] + djentRamp[i] * (cut[i] - x[i])) * g; });

    // The stage drives and gains are clamped before any stage uses them.
    const auto s1 = std::clamp (p.s1Gain, 0.5f, 5.0f);
    const auto s2 = std::clamp (p.s2Gain, 0.5f, 5.0f);
    const auto s3 = std::clamp (p.s3Gain, 0.5f, 5.0f);
    const auto s4Gain = std::clamp (p.s4Gain, 0.5f, 4.0f);
    const auto s4Sat = std::clamp (p.s4Sat, 0.1f, 7.0f);
    const auto s0 = std::clamp (p.s0Gain, 0.0f, 100.0f);
    const auto postMult = std::clamp (p.postBloomMult, 0.1f, 1.0f);
    const auto midPosition = std::clamp (p.midPosition, 0, 4);
    const auto trebleMode = std::clamp (p.trebleMode, 0, 1);

    // Tight (djent) pulls the stage drives to fixed values, sample by sample as it glides, and
    // the stage gains towards theirs (the gains glide on their own).
    const auto tightDrive = [djentRamp] (float drive, float tight) {
        // The drive moves towards the tight value with the djent ramp: s1 = 3, tight 1.3 and djent
        // 0.5 give 2.15.
        return [djentRamp, drive, tight]<typename T> (int i) { return drive + Lanes::load<T> (djentRamp + i) * (tight - drive); };
    };
    // The target, not the glide, so g1 is the same over the whole piece.
    const auto j = djent.getTargetValue();

    // Settled tone: one design here. The ramping path designs the low and mid parts per sample
    // below.
    if (! toneRamping)
        toneStackB.update (sampleRate, bass.getCurrentValue(), mid.getCurrentValue(), treble.getCurrentValue(), trebleMode);


    brightDrive7170.setTargetValue (switchValue (p.ampBright));
    // The bright drive stage runs while it glides or is on; otherwise only its ramp is advanced.
    if (brightDrive7170.isSmoothing() || brightDrive7170.getTargetValue() > 1.0e-4f)
    {
        const auto a = 1.0f + 0.23f * s0;
        const auto c = std::clamp (bloomKnob, 0.0f, 10.0f);
        // Bloom up to 5 gives k = 10, and 10 gives 23. Bloom 7.5 gives k = 16.5, so the drive
        // amount is 1 + 0.11 * 16.5 = 2.815.
        const auto k = c <= 5.0f ? 10.0f : 10.0f + 13.0f * (c - 5.0f) / 5.0f;
        const auto driveAmount = 1.0f + 0.11f * k;

        auto* dry = scratchA.data();
        // scratchA holds the dry signal for the crossfade by the bright drive ramp.
        copy (x, dry, n);
        const auto newTriode = p.newTriode;
        forEachRampValue (brightDrive7170, n, [&] (int i, float v) {
            const auto u = a * x[i];
            const auto y = newTriode ? biasedPadeCurve (u, driveAmount) : padeCurve (driveAmount * u);
            x[i] = dry[i] + v * (y - dry[i]);
        });
    }
    else
    {
        brightDrive7170.skip (n);
    }

    // Gain knob 8 with djent on gives g1 = 6.8, so the stage gain is 1 + 0.5 * 6.8 = 4.4.
    const auto g1 = gainKnob * (1.0f - 0.15f * j);
    stage1Gain7170.setGainLinear (1.0f + 0.5f * g1);
    runBiasedTanhStage (x, n, stage1Gain7170, env, tightDrive (s1, 1.3f), 0.1f, 0.05f, false, tanhPairs.data());

    // The fixed 7170 cascade sits between stages 1 and 2.
    BiquadCascade::process ({&midBoost7170, &preampHighPass, &preampLowPass}, x, n);

    stage2Gain7170.setGainLinear (1.0f + 0.5f * g1);
    runBiasedTanhStage (x, n, stage2Gain7170, env, tightDrive (s2, 1.6f), 0.08f, -0.03f, false, tanhPairs.data());

    if (toneRamping)
    {
        // The ramps are saved as they stand at the piece start, so the later mid and post-power
        // filters replay the same values through followToneRamps.
        toneRampsAtPieceStart = {bass, mid, treble};
        toneTrebleMode = trebleMode;

        for (int i = 0; i < n; ++i)
        {
            const auto bassValue = bass.getNextValue(), midValue = mid.getNextValue();
            // Treble is stepped as well, to keep the three ramps in step, although only
            // toneStackB's low and mid parts are designed here.
            treble.getNextValue();
            toneStackB.updateLow (sampleRate, bassValue);
            x[i] = toneStackB.processLowSample (x[i]);
            // midPosition chooses where the mid filter sits: 0 here, 1 after stage 3, 2 after the
            // post-bloom tanh, 3 after the inverter, 4 after the power amp's post-power filters.
            if (midPosition == 0)
            {
                toneStackB.updateMid (sampleRate, midValue);
                x[i] = toneStackB.processMidSample (x[i]);
            }
        }
    }
    else
    {
        toneStackB.processLowBlock (x, n);
        if (midPosition == 0)
            toneStackB.processMidBlock (x, n);
    }

    stage3Gain7170.setGainLinear (1.0f + 0.6f * g1);
    // Stage 3 takes the power-law input (|u|^1.1 with u's sign) before its biased tanh.
    runBiasedTanhStage (x, n, stage3Gain7170, env, tightDrive (s3, 2.3f), 0.05f, 0.09f, true, tanhPairs.data());

    if (midPosition == 1)
        applyMidFilter (x, n, toneRamping);

    s4Stage.setTargetValue (switchValue (p.s4StageOn));
    if (s4Stage.isSmoothing() || s4Stage.getTargetValue() > 1.0e-4f)
    {
        auto* saturated = scratchA.data();
        Waveshapers::scaledTanhBlock (x, saturated, n, s4Sat * s4Gain);
        // The s4 blend is scaled by (1 - djent), so full djent removes the stage even when it is
        // switched on.
        forEachRampValue (s4Stage, n, [x, djentRamp, saturated] (int i, float v) { x[i] += v * (1.0f - djentRamp[i]) * (saturated[i] - x[i]); });
    }
    else
    {
        s4Stage.skip (n);
    }

    postBloomGain.setGainDecibels (postMult * bloomDb);
    // The post-bloom gain and the fixed post-bloom drive come before a plain tanh.
    postBloomGain.forEachGain (n, [x] (int i, float g) { x[i] = x[i] * g * Waveshapers::postBloomDrive; });
    fastTanhBlock (x, n);

    if (midPosition == 2)
        applyMidFilter (x, n, toneRamping);

    inverterGain.setGainLinear (std::clamp (p.inverterGain, 0.25f, 4.0f));
    const auto master = p.ampMaster;
    // Master 0 gives 1.1, master 5 gives 1.3 and master 10 gives 3.6; the slope is steeper above
    // 5.
    const auto inverterDrive = master <= 5.0f ? 1.1f + 0.2f * master / 5.0f : 1.3f + 2.3f * (master - 5.0f) / 5.0f;
    inverterGain.forEachGain (n, [x, inverterDrive, newTriode = p.newTriode] (int i, float g) {
        const auto u = x[i] * g;
        x[i] = newTriode ? biasedPadeCurve (u, inverterDrive) : padeCurve (inverterDrive * u);
    });

    if (midPosition == 3)
        applyMidFilter (x, n, toneRamping);
}

void AmpChain::applyMidFilter (float* x, int n, bool toneRamping) noexcept
{
    // Settled tone: the mid filter keeps its last design and runs as one block.
    if (! toneRamping)
    {
        toneStackB.processMidBlock (x, n);
        return;
    }

    const auto design = [this] (float, float midValue, float) { toneStackB.updateMid (sampleRate, midValue); };
    // Per sample, the mid filter is designed from the replayed mid ramp.
    followToneRamps (x, n, design, [this] (float v) { return toneStackB.processMidSample (v); });
}

template <typename Design, typename Filter>
void AmpChain::followToneRamps (float* x, int n, Design&& design, Filter&& filter) noexcept
{
    // Designs per block would make the sound depend on where the host cuts its blocks.
    auto ramps = toneRampsAtPieceStart;

    for (int i = 0; i < n; ++i)
    {
        // All three are stepped together even when the design uses only one of them.
        const auto bassValue = ramps[0].getNextValue(), midValue = ramps[1].getNextValue(), trebleValue = ramps[2].getNextValue();
        design (bassValue, midValue, trebleValue);
        x[i] = filter (x[i]);
    }
}

//==============================================================================
void AmpChain::processPowerAmp (float* x, int n, const ParameterSnapshot& p, float presenceValue, float depthValue, bool toneRamping) noexcept
{
    using namespace BiquadDesign;
    const auto fs = sampleRate;
    const bool is7170 = currentChannel == amp7170;

    auto* sagValues = scratchB.data();
    sagAmount.setTargetValue (std::clamp (p.sagAmount, 0.0f, 10.0f));
    bool sagActive = false;
    // sagActive turns true if any sample's sag value is above 0.01.
    forEachRampValue (sagAmount, n, [sagValues, &sagActive] (int i, float v) {
        sagValues[i] = v;
        sagActive = sagActive || v > 0.01f;
    });

    // The level the djent high-pass follows: the signal before the sag, except on the 7170 with
    // the 6L6, where it stays at its lowest.
    auto* levels = scratchA.data();
    // Zero levels hold the djent high-pass at its lowest, 40 Hz.
    if (is7170 && p.ampPowerAmp6L6)
        std::fill (levels, levels + n, 0.0f);
    else
        copy (x, levels, n);

    // The sag reads the region envelope and the per-sample amounts; the two channels use different
    // sag models.
    if (is7170)
        sag.process7170 (x, n, envelope.data(), sagValues, sagActive);
    else
        sag.processGlean (x, n, envelope.data(), sagValues);

    // Tight (djent): a level-dependent high-pass, 40 Hz when quiet up to 90 Hz when loud,
    // designed at each segment's start from the peak of the segment before.
    auto* highPassed = scratchB.data();
    // Each segment's design comes from the previous segment's peak. A peak of 0.01 (-40 dB) gives
    // 40 Hz, 0.1 (-20 dB) gives 65 Hz, and 1 (0 dB) gives 90 Hz.
    for (int done = 0; done < n;)
    {
        if (highPassLevel.atSegmentStart() && dynamicHighPassInputs.changed ({highPassLevel.previousPeak()}))
        {
            // The 1e-12 keeps the log finite: a zero peak gives about -240 dB, which clamps to 0.
            const auto level = std::clamp ((20.0f * std::log10 (highPassLevel.previousPeak() + 1.0e-12f) + 40.0f) / 40.0f, 0.0f, 1.0f);
            dynamicHighPass.setCoefficients (highPass (fs, 40.0f + 50.0f * level, 0.707f));
        }

        // A segment never crosses the level tracker's boundary, so each design starts exactly
        // there.
        const auto m = std::min (n - done, highPassLevel.remaining());
        highPassLevel.add (levels + done, m);
        // The high-passed signal goes to scratchB, overwriting the sag values, which have already
        // been used.
        dynamicHighPass.process (x + done, highPassed + done, m);
        done += m;
    }
    dynamicHighPass.snapToZero();

    const auto powerAmpGlide = powerAmp6L6; // the values the 6L6 switch takes in this block
    auto powerAmpValues = powerAmpGlide;
    forEachRampValue (powerAmpValues, n, [this, x, highPassed] (int i, float v) {
        const auto q = std::clamp (v, 0.0f, 1.0f);
        const auto d = djentValues[(size_t) i];
        const auto t = x[i] + (1.0f - q) * d * (highPassed[i] - x[i]);
        // q is the 6L6 value and d the djent value. q = 0 mixes the high-pass in by d, and q = 1
        // gives back x. With q = 0.5 and d = 1 the result is x + 0.25 * (hp - x).
        x[i] = t + q * d * (x[i] - t);
    });

    // Power stage: EL84 main path, 6L6 side path, crossfaded by the 6L6 switch.
    const auto depthDb = 1.1f * depthValue;
    // 1.1 dB per unit of depth at 50 Hz; the cache skips unchanged values.
    if (depthPeakCache.changed ({depthDb}))
        depthPeak.setCoefficients (peak (fs, 50.0f, 0.6f, decibelsToGain (depthDb)));

    // Master 10 gives 6 on the 7170 and 4 on the glean.
    const auto k = 1.0f + (is7170 ? 5.0f : 3.0f) * p.ampMaster / 10.0f;
    auto* side = scratchB.data();
    // The side path is written to scratchB before the main path is shaped in place; the 6L6 ramp
    // then mixes the two.
    Waveshapers::scaledTanhBlock (x, side, n, k);
    Waveshapers::tubeStageBlock (x, n, k);
    powerStageGain.process (x, n);
    BiquadCascade::process ({&sideTo6L6Peak, &depthPeak}, side, n);
    BlockOps::mixTowards (x, side, n, powerAmp6L6);

    // Presence up to 5 gives 0 dB, 7.5 gives 1 dB and 10 gives 2 dB.
    const auto highDb = presenceValue <= 5.0f ? 0.0f : 2.0f * (presenceValue - 5.0f) / 5.0f;
    if (highPeakCache.changed ({highDb}))
        highPeak.setCoefficients (peak (fs, 2500.0f, 0.5f, decibelsToGain (highDb)));

    // The 7170's two fixed peaks (the glean has none), then the power EQ.
    Biquad* const powerSeries[] = {&powerPeaks7170[0], &powerPeaks7170[1], &resonancePeak, &presencePeak, &cutPeak, &highPeak};
    constexpr int firstEqBand = 2, powerSeriesLength = 6;
    // The 7170 starts at index 0, taking the two fixed peaks; the glean starts at the first EQ
    // band.
    const auto firstPowerFilter = is7170 ? 0 : firstEqBand;
    // 6L6 value 0 gives -8 dB on the 7170 and -7 dB on the glean; value 1 lowers each by 0.7 dB.
    const auto trimDb = [is7170] (float r) { return (is7170 ? -8.0f : -7.0f) - 0.7f * r; };

    if (powerAmpGlide.isSmoothing())
    {
        // The fixed peaks run as one block: two on the 7170, none on the glean.
        BiquadCascade::process (powerSeries + firstPowerFilter, firstEqBand - firstPowerFilter, x, n);

        // Per sample while the 6L6 switch glides: designs per block would make the sound depend
        // on where the host cuts its blocks.
        auto glide = powerAmpGlide;
        for (int i = 0; i < n; ++i)
        {
            const auto r = std::clamp (glide.getNextValue(), 0.0f, 1.0f);
            // designPowerEq's cache skips samples whose inputs repeat.
            designPowerEq (r, presenceValue, depthValue, is7170);
            for (int band = firstEqBand; band < powerSeriesLength; ++band)
                x[i] = powerSeries[band]->processSample (x[i]);
            powerTrim.setGainDecibels (trimDb (r));
            powerTrim.process (x + i, 1);
        }
        for (int band = firstEqBand; band < powerSeriesLength; ++band)
            powerSeries[band]->snapToZero();
    }
    else
    {
        const auto r = std::clamp (powerAmp6L6.getCurrentValue(), 0.0f, 1.0f);
        designPowerEq (r, presenceValue, depthValue, is7170);
        // Settled: one design, then the whole series from the channel's first filter as one block.
        BiquadCascade::process (powerSeries + firstPowerFilter, powerSeriesLength - firstPowerFilter, x, n);
        powerTrim.setGainDecibels (trimDb (r));
        powerTrim.process (x, n);
    }

    if (is7170)
    {
        // The voicing and the tone stack's post-power filters as one series.
        const auto postPower = toneStackB.getPostPowerFilters();
        // The voicing filters come first, then the pointers to the tone stack's post-power
        // filters.
        std::array<Biquad*, std::tuple_size_v<decltype (powerVoicing7170)> + postPower.size()> series;
        const auto voicingEnd = std::transform (powerVoicing7170.begin(), powerVoicing7170.end(), series.begin(), [] (Biquad& f) { return &f; });
        std::copy (postPower.begin(), postPower.end(), voicingEnd);

        if (toneRamping)
        {
            // While the tone glides, the voicing runs as a block and only the post-power filters
            // follow the replayed bass and treble.
            BiquadCascade::process (series.data(), (int) powerVoicing7170.size(), x, n);
            const auto design = [this] (float bassValue, float, float trebleValue) { toneStackB.updatePostPower (sampleRate, bassValue, trebleValue, toneTrebleMode); };
            followToneRamps (x, n, design, [&postPower] (float v) {
                for (auto* filter : postPower)
                    v = filter->processSample (v);
                return v;
            });
            for (auto* filter : postPower)
                filter->snapToZero();
        }
        else
        {
            BiquadCascade::process (series.data(), (int) series.size(), x, n);
        }
        // midPosition 4 puts the mid filter after the post-power filters.
        if (std::clamp (p.midPosition, 0, 4) == 4)
            applyMidFilter (x, n, toneRamping);
    }

    // The channel's own output knob in dB, offset by -3.5 dB on the 7170 and -2 dB on the glean.
    ampOutput.setGainDecibels (is7170 ? p.amp7170Output - 3.5f : p.ampGleanOutput - 2.0f);
    ampOutput.process (x, n);
}

void AmpChain::designPowerEq (float r, float presenceValue, float depthValue, bool is7170) noexcept
{
    // Redesigns only when the 6L6 value, presence, depth or channel changed.
    if (! powerEqInputs.changed ({r, presenceValue, depthValue, is7170 ? 1.0f : 0.0f}))
        return;

    using namespace BiquadDesign;
    const auto resonanceLow = 1.2f * depthValue;
    // Depth 8 gives 9.6 dB at 6L6 value 0 but 6 dB at value 1; at depth 5 or below both ends
    // match.
    const auto resonanceHigh = depthValue <= 5.0f ? 1.2f * depthValue : 6.0f;
    resonancePeak.setCoefficients (peak (sampleRate, 123.0f - 30.0f * r, 0.5f + 0.1f * r, decibelsToGain (resonanceLow + r * (resonanceHigh - resonanceLow))));
    presencePeak.setCoefficients (peak (sampleRate, 5000.0f + 1750.0f * r, 0.7f - 0.1f * r, decibelsToGain ((is7170 ? 18.0f : 16.0f) * presenceValue / 10.0f)));
    // Presence 10 cuts 3 dB at 6L6 value 0 and 5 dB at value 1.
    cutPeak.setCoefficients (peak (sampleRate, 3800.0f + 1700.0f * r, 3.0f + 2.0f * r, decibelsToGain (-(0.3f + 0.2f * r) * presenceValue)));
}

//==============================================================================
void AmpChain::processCabinets (float* x, int n, const ParameterSnapshot& p) noexcept
{
    // First call: both cabs stand at their switches, with no fade in.
    if (! cabOnInitialised)
    {
        cab1On.setCurrentAndTargetValue (switchValue (p.cab1On));
        cab2On.setCurrentAndTargetValue (switchValue (p.cab2On));
        cabOnInitialised = true;
    }
    cabBypass.setTargetValue (switchValue (p.cabBypass));
    // Cab bypass drives both cab ramps to 0, so the mix falls back to the dry signal.
    cab1On.setTargetValue (p.cabBypass ? 0.0f : switchValue (p.cab1On));
    cab2On.setTargetValue (p.cabBypass ? 0.0f : switchValue (p.cab2On));

    cab1DelayMs.setTargetValue (std::clamp (p.cab1Delay, 0.0f, 2.0f));
    cab2DelayMs.setTargetValue (std::clamp (p.cab2Delay, 0.0f, 2.0f));
    // A phase flip glides from 1 to -1, passing through 0, instead of jumping.
    cab1Phase.setTargetValue (p.cab1PhaseFlip ? -1.0f : 1.0f);
    cab2Phase.setTargetValue (p.cab2PhaseFlip ? -1.0f : 1.0f);

    struct Cab
    {
        CabSlot& path;
        CabDelay& delay;
        LinearRamp &delayMs, &onRamp, &phase;
        RampedGain& level;
        std::vector<float>& buffer;
    };
    Cab cabs[] = {{cabSlot1, cab1Delay, cab1DelayMs, cab1On, cab1Phase, cab1Level, cab1Buffer},
                  {cabSlot2, cab2Delay, cab2DelayMs, cab2On, cab2Phase, cab2Level, cab2Buffer}};

    for (auto& cab : cabs)
    {
        auto* buffer = cab.buffer.data();
        // A cab runs while its ramp glides or is on.
        const bool active = cab.onRamp.isSmoothing() || cab.onRamp.getTargetValue() > 0.5f;

        // A cab switching off stops at the sample where its fade ends.
        const auto m = active ? samplesBeforeOff (cab.onRamp, n, 0.5f) : 0;
        // After a cab stops, its buffer is zero, so the mix reads silence from there (all of it
        // when m is 0).
        std::fill (buffer + m, buffer + n, 0.0f);
        if (m == 0)
        {
            // The delay ramp keeps time even while its cab is off.
            cab.delayMs.skip (n);
            continue;
        }

        copy (x, buffer, m);
        processMono (cab.path, buffer, m);
        runCabDelay (cab.delay, cab.delayMs, sampleRate, buffer, m);
        // The delay glide is advanced over the samples after the cab stopped.
        cab.delayMs.skip (n - m);
        cab.level.process (buffer, m);

        // A gliding phase is applied per sample; a settled flip is a single scale by -1.
        if (cab.phase.isSmoothing())
        {
            for (int i = 0; i < m; ++i)
                buffer[i] *= cab.phase.getNextValue();
        }
        else if (cab.phase.getTargetValue() != 1.0f)
        {
            BlockOps::scale (buffer, m, cab.phase.getTargetValue());
        }
    }

    const auto blendTarget = std::clamp (p.cabBlend, 0.0f, 1.0f);
    if (! cabBlendInitialised)
    {
        cabBlend.setCurrentAndTargetValue (blendTarget);
        cabBlendInitialised = true;
    }
    cabBlend.setTargetValue (blendTarget);

    const auto* c1 = cab1Buffer.data();
    const auto* c2 = cab2Buffer.data();
    // Weights are normalised while either cab is on. Both on with blend 0.25 gives 0.75 * cab1 +
    // 0.25 * cab2; both off gives the dry signal. The bypass factor then scales the result.
    const auto mixSample = [] (float dry, float cab1, float cab2, float onA, float onB, float blend, float bypass)
    {
        const auto on = std::clamp (onA + onB, 0.0f, 1.0f);
        const auto w1 = onA * (1.0f - blend);
        const auto w2 = onB * blend;
        const auto wt = w1 + w2;
        const auto f1 = wt > 1.0e-6f ? w1 / wt : 0.5f;
        const auto f2 = wt > 1.0e-6f ? w2 / wt : 0.5f;
        return (on * (f1 * cab1 + f2 * cab2) + (1.0f - on) * dry) * (1.0f + (cabBypassLevel - 1.0f) * bypass);
    };

    // Per-sample ramp values while any of the four glides; otherwise the targets are used for the
    // whole block.
    if (cabBlend.isSmoothing() || cab1On.isSmoothing() || cab2On.isSmoothing() || cabBypass.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
            x[i] = mixSample (x[i], c1[i], c2[i], cab1On.getNextValue(), cab2On.getNextValue(), cabBlend.getNextValue(), cabBypass.getNextValue());
    }
    else
    {
        const auto onA = cab1On.getTargetValue(), onB = cab2On.getTargetValue();
        const auto blend = cabBlend.getTargetValue(), bypass = cabBypass.getTargetValue();
        for (int i = 0; i < n; ++i)
            x[i] = mixSample (x[i], c1[i], c2[i], onA, onB, blend, bypass);
    }

    // Both post-cab filters run as one two-stage series, before the low-pass.
    PreciseBiquad::processInSeries<2> ({&postCabHighPass, &postCabLowPeak}, x, n);
    postCabHighPass.snapToZero();
    postCabLowPeak.snapToZero();
    postCabLowPass.process (x, n);
    postCabLowPass.snapToZero();
}

void AmpChain::processRoom (float* x, int n, const ParameterSnapshot& p) noexcept
{
    roomMix.setTargetValue (std::clamp (p.shortRoomMix, 0.0f, 1.0f));
    // The room is skipped while its mix is settled at zero.
    if (! (roomMix.isSmoothing() || roomMix.getTargetValue() > 1.0e-6f))
    {
        roomMix.skip (n);
        return;
    }

    // Fading out: the room stops at the sample where the fade ends.
    const auto m = samplesBeforeOff (roomMix, n, 1.0e-6f);
    // The room's wet signal is added on top of x, scaled by the mix ramp, so the dry level is not
    // reduced.
    auto* wet = roomWet.data();
    copy (x, wet, m);
    room.processMono (wet, m);
    forEachRampValue (roomMix, m, [x, wet] (int i, float v) { x[i] += v * wet[i]; });
}

void AmpChain::setFactoryIrs (const std::vector<CabSlot::FactoryIr>& irs)
{
    // Both slots receive the same factory list.
    cabSlot1.setFactoryIrs (irs);
    cabSlot2.setFactoryIrs (irs);
}

void AmpChain::setFactoryIrIndices (int cab1Index, int cab2Index) noexcept
{
    cabSlot1.setFactoryIndex (cab1Index);
    cabSlot2.setFactoryIndex (cab2Index);
}

void AmpChain::setUserIrBank (AmpCore::UserIRBank* bank) noexcept
{
    cabSlot1.setUserIrBank (bank);
    cabSlot2.setUserIrBank (bank);
}

int AmpChain::getUserIrIndex (int cab) const noexcept
{
    return getCabSlot (cab).getUserIndex();
}

void AmpChain::setUserIrIndex (int cab, int position) noexcept
{
    getCabSlot (cab).setUserIndex (position);
}

void AmpChain::clearUserIrIndex (int cab) noexcept
{
    getCabSlot (cab).clearUserIndex();
}

void AmpChain::updateCabSlots (CabSlot::Contention contention)
{
    // Both slots receive the same contention value.
    cabSlot1.update (contention);
    cabSlot2.update (contention);
}

void AmpChain::advanceCabHandOvers (int numSamples) noexcept
{
    // Both slots advance their hand-overs by the same number of samples.
    cabSlot1.advanceHandOver (numSamples);
    cabSlot2.advanceHandOver (numSamples);
}

void AmpChain::resetCabSlots (int cab1Index, int cab2Index)
{
    cabSlot1.resetToIndex (cab1Index);
    cabSlot2.resetToIndex (cab2Index);
}
