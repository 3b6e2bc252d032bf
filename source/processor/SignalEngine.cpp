/*
 * Runs the plug-in's audio path on each piece of a host block. The input feeds the tuner, then one
 * or two amp chains with their cabinet slots, the cabinet EQ, the unmud processors, the rack
 * effects, the output gain, the output limiter and the tuner mute; finishPiece then updates the
 * output meter. All settings live in one ParameterSnapshot filled from cached parameters, either
 * fully or, for the rack fields, only when the rack readings change. prepare must run before any
 * processing. startFromParameters, restartAfterSilence and forgetTails each reset a different
 * amount of state, and refresh runs between pieces with what the host side found changed.
 */
#include "SignalEngine.h"

#include "FactoryIRs.h"
#include "dsp/amp/BlockOps.h"
#include "dsp/shared/ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>

namespace
{
// The output gain ramps over 23 ms and the tuner mute fades over 30 ms.
constexpr double gainRampSeconds = 0.023;
constexpr double tunerMuteSeconds = 0.03;

// The fallbacks of every snapshot field.
const ParameterSnapshot snapshotDefaults;

float decibelsToGain (float db) noexcept
{
    // At or below -100 dB the gain is exactly 0. For example, -6 dB gives about 0.501 and 0 dB
    // gives 1.
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

std::vector<CabSlot::FactoryIr> factoryIrsForCabSlots()
{
    std::vector<CabSlot::FactoryIr> irs;

    for (const auto& ir : getFactoryIRs())
        irs.push_back ({ ir.data, ir.size });

    return irs;
}

/** A one-channel view of channel `channel` of a buffer. */
juce::AudioBuffer<float> channelView (juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept
{
    // The buffer points at the existing channel pointer from channel onward, so no samples are
    // copied and nothing is allocated.
    return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers() + channel, 1, numSamples);
}

juce::dsp::ProcessContextReplacing<float> monoContext (juce::AudioBuffer<float>& buffer, int channel, int numSamples, juce::dsp::AudioBlock<float>& block) noexcept
{
    // The block is handed back through the caller's variable because the context keeps a reference
    // to it; a block local to this function would be gone once it returned.
    block = juce::dsp::AudioBlock<float> (buffer).getSingleChannelBlock ((size_t) channel).getSubBlock (0, (size_t) numSamples);
    return juce::dsp::ProcessContextReplacing<float> (block);
}
} // namespace

SignalEngine::SignalEngine (const Sources& sourcesToRead, const Taps& tapsToFeed)
    : sources (sourcesToRead), taps (tapsToFeed)
{
    const auto factoryIrs = factoryIrsForCabSlots();
    // Both chains get the same factory IR list and share the one cabTransforms.
    forEachChain ([this, &factoryIrs] (AmpChain& chain) {
        chain.setFactoryIrs (factoryIrs);
        chain.shareCabTransformsThrough (&cabTransforms);
    });

    // The EQ reads its filter and band values straight from the cached parameters, and eqDirty
    // tells it when to recompute. Band i reads the parameter i places after eq60, so the band
    // parameters must stay consecutive in Param.
    CabinetEq::ParameterSource eqParameters { cached (Param::cabEqHPF), cached (Param::cabEqLPF), {}, &sources.eqDirty };
    for (size_t band = 0; band < CabinetEq::numBands; ++band)
        eqParameters.bandDb[band] = cached ((Param::Index) (Param::eq60 + band));
    cabinetEq.setParameterSource (eqParameters);
}

void SignalEngine::prepare (double sampleRate, int maximumBlockSize, int numInputs, int numOutputs)
{
    preparedSampleRate = sampleRate;
    // The block size is raised to at least 1, so the specs and scratch buffers are never empty.
    preparedBlockSize = juce::jmax (1, maximumBlockSize);
    inputChannels = numInputs;
    outputChannels = numOutputs;

    monoSpec = { sampleRate, (juce::uint32) preparedBlockSize, 1 };
    forEachChain ([this] (AmpChain& chain) {
        chain.setUserIrBank (&sources.userIrs);
        chain.prepare (monoSpec);
    });

    rackSpec = { sampleRate, (juce::uint32) preparedBlockSize, 2 };
    racks.forBoth ([this] (RackFxChain& rack) { rack.prepare (rackSpec); });

    outputGainStage.prepare (rackSpec);
    outputGainStage.setRampDurationSeconds (gainRampSeconds);

    // The scratch buffers are sized only here, so a piece must not be longer than
    // preparedBlockSize.
    chainBuffer.setSize (1, preparedBlockSize);
    stereoBuffer.setSize (2, preparedBlockSize);
    auxBuffer.setSize (1, preparedBlockSize);
    for (auto* buffer : { &chainBuffer, &stereoBuffer, &auxBuffer })
        buffer->clear();

    tunerMute.prepare (sampleRate, tunerMuteSeconds);

    // startFromParameters fills the snapshot, so the factory cabinet indices below come from the
    // current parameters.
    startFromParameters();

    forEachChain ([this] (AmpChain& chain) {
        chain.setFactoryIrIndices (snapshot.cab1Index, snapshot.cab2Index);
        chain.resetCabSlots (snapshot.cab1Index, snapshot.cab2Index);
    });
}

void SignalEngine::release()
{
    forEachChain ([] (AmpChain& chain) { chain.reset(); });
    racks.forBoth ([] (RackFxChain& rack) { rack.reset(); });
    outputLimiter.release();
    preparedSampleRate = 0.0;
    cabinetEq.release();
    unmudLeft.reset();
    unmudRight.reset();
    // The tempo falls back to the default until the host reports one again.
    lastHostBpm = defaultBpm;
}

//==============================================================================
void SignalEngine::updateCabSlots()
{
    forEachChain ([] (AmpChain& chain) { chain.updateCabSlots(); });
}

void SignalEngine::setFactoryIrIndices (int cab1, int cab2)
{
    forEachChain ([cab1, cab2] (AmpChain& chain) { chain.setFactoryIrIndices (cab1, cab2); });
}

void SignalEngine::clearUserIrIndex (int cabinet)
{
    forEachChain ([cabinet] (AmpChain& chain) { chain.clearUserIrIndex (cabinet); });
}

void SignalEngine::setUserIrIndex (int cabinet, int position)
{
    forEachChain ([cabinet, position] (AmpChain& chain) { chain.setUserIrIndex (cabinet, position); });
}

//==============================================================================
void SignalEngine::startFromParameters()
{
    // From silence, as after construction: the gain set below rises over the ramp.
    outputGainStage.setGainLinear (0.0f);
    outputGainStage.reset();

    // With eqDirty set, the EQ recomputes from the parameters on its next update.
    sources.eqDirty = true;
    cabinetEq.prepare (preparedSampleRate, preparedBlockSize, ! (cachedSwitch (Param::tabBypassCab) || cachedSwitch (Param::cabEqBypass)));

    // Passing true also recomputes the cabinet EQ once, right after it has been prepared at the
    // current rate.
    refreshSettingsFromParameters (true);

    // The limiter is prepared after the snapshot, so it starts with the current safe-mode setting.
    outputLimiter.prepare (preparedSampleRate, outputChannels, preparedBlockSize, snapshot.safeMode);
    // Both chains run from here; a path with one chain sets this flag again on its first piece.
    rightChainStopped = false;

    forEachChain ([this] (AmpChain& chain) { chain.setParameters (snapshot, preparedSampleRate); });
    rack().updateSettings (snapshot, rackSpec);
    updateOutputGainTargets();

    for (auto* unmud : { &unmudLeft, &unmudRight })
        unmud->prepare (preparedSampleRate);
    setUnmudTargets();
    taps.unmudActivity.clear();

    HostProcessing::armCountdown (sources.refreshCountdown);
}

void SignalEngine::restartAfterSilence() noexcept
{
    // Nothing is resized here. The chains and the active racks restart, and the rack settles, so
    // its first settings are taken as targets; processPiece ends the settling after the first
    // piece.
    forEachChain ([] (AmpChain& chain) { chain.restartAfterSilence(); });
    racks.resetActive();
    rack().setSettling (true);
    rackSettling = true;
    startFromParameters();

    // As after a long silence: the output gain stands at its target.
    outputGainStage.reset();
}

void SignalEngine::forgetTails() noexcept
{
    forEachChain ([this] (AmpChain& chain) {
        // Each chain drops its tails and then gets the snapshot again, so its settings stand as
        // before. The snapshot and the output gain stay as they are.
        chain.forgetTails();
        chain.setParameters (snapshot, preparedSampleRate);
    });
    cabinetEq.release();
    for (auto* unmud : { &unmudLeft, &unmudRight })
        unmud->reset();
    racks.resetActive();
    outputLimiter.resetGains();
}

void SignalEngine::processPiece (juce::AudioBuffer<float>& buffer, const HostProcessing::Piece& piece) noexcept
{
    ScopedFlushDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    const auto ins = inputChannels;
    const auto outs = outputChannels;
    const auto inputGainDb = cachedValue (Param::inputGain, 0.0f);

    if (taps.tuner.isListening() && n > 0)
    {
        // The tuner hears the input gain; the signal itself gets it at the head of each chain.
        if (tunerGainDb.changed ({ inputGainDb }))
            tunerGain = decibelsToGain (inputGainDb);

        // The dB-to-gain conversion is redone only when the input gain changes; for example, +6 dB
        // gives about 1.995.
        const auto gain = tunerGain;

        // Within 1e-6 of unity the input is pushed as it is, which saves the copy. chainBuffer is
        // free to use here because any path that uses it later fills it first.
        if (std::abs (gain - 1.0f) > 1.0e-6f)
        {
            chainBuffer.copyFrom (0, 0, buffer, 0, 0, n);
            chainBuffer.applyGain (0, 0, n, gain);
            taps.tuner.push (chainBuffer.getReadPointer (0), n);
        }
        else
        {
            taps.tuner.push (buffer.getReadPointer (0), n);
        }
    }

    // Output channels beyond the inputs start silent; with 1 input and 2 outputs,
    // processOneChainStereo then fills both.
    for (int channel = ins; channel < outs; ++channel)
        buffer.clear (channel, 0, n);

    setUnmudTargets();

    // The cabinet delays are read on every piece, not only on refreshes, and kept between 0 and 2.
    // A value that cannot be read keeps the previous one.
    snapshot.cab1Delay = std::clamp (cachedValue (Param::cab1Delay, snapshot.cab1Delay), 0.0f, 2.0f);
    snapshot.cab2Delay = std::clamp (cachedValue (Param::cab2Delay, snapshot.cab2Delay), 0.0f, 2.0f);

    taps.inputMeter.update (buffer, n, preparedSampleRate, inputGainDb);

    const auto rackActive = rack().isActive (snapshot);

    // This runs only on a piece that starts a host block, with the rack active and no full or rack
    // refresh already done for that block.
    if (piece.hostBlockLength > 0 && rackActive && ! blockRefresh.full && ! blockRefresh.rack)
    {
        // Fields that read as before are those the rack was last given.
        if (updateRackSettings())
            rack().updateSettings (snapshot, rackSpec);
        else
            rack().followSettings (snapshot, rackSpec);
    }

    const auto twoChains = runSignalPath (buffer, n, rackActive);

    // The first settings and the first piece after a restart set the rack's targets: from here
    // on its ramps glide again, whether it ran or not.
    if (rackSettling)
    {
        rack().setSettling (false);
        rackSettling = false;
    }
    // The limiter runs after the output gain, over all output channels.
    outputLimiter.process (buffer, outs, n, snapshot.safeMode);

    // The old sound went through the limiter as it stood before the start: this one never sees
    // it, and plays on as it would without it once it has faded.
    if (piece.tail != nullptr && piece.tail->addTo (buffer, outs, n) && snapshot.safeMode)
        OutputLimiter::holdUnderClip (buffer, outs, n);

    // twoChains decides whether the right unmud's reading counts as well.
    updateUnmudActivity (n, twoChains);
    // The mute closes only while the tuner runs and is set to mute the output.
    tunerMute.process (buffer, n, taps.tuner.isRunning() && taps.tunerMutesOutput);
}

void SignalEngine::finishPiece (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();
    taps.outputMeter.update (buffer, n, preparedSampleRate, 0.0f);

    // Only this thread writes it while blocks run: no locked add.
    taps.processedSampleCount.store (taps.processedSampleCount.load (std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

bool SignalEngine::runSignalPath (juce::AudioBuffer<float>& buffer, int numSamples, bool rackActive) noexcept
{
    const auto ins = inputChannels;
    const auto outs = outputChannels;
    // Two chains run only with stereo input and output and the mode parameter at or below 0.5. An
    // unreadable parameter reads 0, which means two chains.
    const auto twoChains = ins >= 2 && outs >= 2 && cachedValue (Param::monoStereoMode, 0.0f) <= 0.5f;
    // The EQ follows the bypass switches on every piece, so a bypass takes effect without waiting
    // for a refresh.
    cabinetEq.setEnabled (! (cachedSwitch (Param::tabBypassCab) || cachedSwitch (Param::cabEqBypass)));

    // Examples: 1 in and 2 out goes to processOneChainStereo, as does 2 in and 2 out in mono mode;
    // 2 in and 1 out goes to processMonoOutput.
    if (outs < 2)
        processMonoOutput (buffer, numSamples, rackActive);
    else if (! twoChains)
        processOneChainStereo (buffer, numSamples, ins, rackActive);
    else
        processTwoChains (buffer, numSamples, rackActive);

    return twoChains;
}

void SignalEngine::processChainBufferThroughEqAndUnmud (int numSamples) noexcept
{
    // Only the left chain processes here. The right chain still advances its cabinet hand-overs by
    // numSamples, and the flag makes processTwoChains rejoin it from the left.
    rightChainStopped = true;
    chainRight.advanceCabHandOvers (numSamples);
    juce::dsp::AudioBlock<float> block;
    chainLeft.process (monoContext (chainBuffer, 0, numSamples, block), snapshot);
    cabinetEq.process (chainBuffer, numSamples, 1);

    // Unmud also runs while it is still active after being switched off, with its amount target at
    // 0.
    if (cachedSwitch (Param::unmudOn) || unmudLeft.isActive())
        processUnmud (numSamples, unmudLeft, chainBuffer, 0);
}

void SignalEngine::processMonoOutput (juce::AudioBuffer<float>& buffer, int numSamples, bool rackActive) noexcept
{
    chainBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
    processChainBufferThroughEqAndUnmud (numSamples);

    juce::dsp::AudioBlock<float> block;

    if (rackActive)
    {
        // The rack works in stereo, so the mono chain output goes into both channels. The rack's
        // result is then folded back to mono by averaging, 0.5 each, before the output gain.
        for (int channel = 0; channel < 2; ++channel)
            stereoBuffer.copyFrom (channel, 0, chainBuffer, 0, 0, numSamples);

        juce::dsp::AudioBlock<float> stereoBlock (stereoBuffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
        rack().process (juce::dsp::ProcessContextReplacing<float> (stereoBlock), rackSpec, snapshot);

        auxBuffer.clear (0, 0, numSamples);
        auxBuffer.addFrom (0, 0, stereoBuffer, 0, 0, numSamples, 0.5f);
        auxBuffer.addFrom (0, 0, stereoBuffer, 1, 0, numSamples, 0.5f);
        applyOutputGain (monoContext (auxBuffer, 0, numSamples, block));
        buffer.copyFrom (0, 0, auxBuffer, 0, 0, numSamples);
        return;
    }

    applyOutputGain (monoContext (chainBuffer, 0, numSamples, block));
    buffer.copyFrom (0, 0, chainBuffer, 0, 0, numSamples);
}

void SignalEngine::processOneChainStereo (juce::AudioBuffer<float>& buffer, int numSamples, int numInputs, bool rackActive) noexcept
{
    chainBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);

    // Stereo input feeding one chain is summed to mono at half level; for example, 0.4 and 0.2
    // give 0.3.
    if (numInputs >= 2)
    {
        chainBuffer.addFrom (0, 0, buffer, 1, 0, numSamples);
        chainBuffer.applyGain (0, 0, numSamples, 0.5f);
    }

    processChainBufferThroughEqAndUnmud (numSamples);

    if (rackActive)
    {
        for (int channel = 0; channel < 2; ++channel)
            stereoBuffer.copyFrom (channel, 0, chainBuffer, 0, 0, numSamples);

        juce::dsp::AudioBlock<float> stereoBlock (stereoBuffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
        rack().process (juce::dsp::ProcessContextReplacing<float> (stereoBlock), rackSpec, snapshot);
        // The output gain runs on the rack's stereo block before that block is copied to the host
        // buffer.
        applyOutputGain (juce::dsp::ProcessContextReplacing<float> (stereoBlock));

        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, stereoBuffer, channel, 0, numSamples);
        return;
    }

    juce::dsp::AudioBlock<float> block;
    applyOutputGain (monoContext (chainBuffer, 0, numSamples, block));

    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, chainBuffer, 0, 0, numSamples);
}

void SignalEngine::rejoinRightChain() noexcept
{
    // The right chain, the EQ's second channel and the right unmud copy the left's state, so the
    // right channel resumes from the same sound.
    chainRight.takeOverFrom (chainLeft);
    cabinetEq.alignSecondChannel();
    unmudRight = unmudLeft;
    rightChainStopped = false;
}

void SignalEngine::processTwoChains (juce::AudioBuffer<float>& buffer, int numSamples, bool rackActive) noexcept
{
    if (rightChainStopped)
        rejoinRightChain();

    juce::dsp::AudioBlock<float> block;
    chainLeft.process (monoContext (buffer, 0, numSamples, block), snapshot);
    chainRight.process (monoContext (buffer, 1, numSamples, block), snapshot);

    cabinetEq.process (buffer, numSamples, 2);

    // Both unmuds run whenever either one needs to, so the two channels are treated alike.
    if (cachedSwitch (Param::unmudOn) || unmudLeft.isActive() || unmudRight.isActive())
    {
        processUnmud (numSamples, unmudLeft, buffer, 0);
        processUnmud (numSamples, unmudRight, buffer, 1);
    }

    juce::dsp::AudioBlock<float> stereoBlock (buffer.getArrayOfWritePointers(), 2, (size_t) numSamples);

    if (rackActive)
    {
        // The rack gets every channel of the buffer, while the output gain below covers only the
        // first two.
        juce::dsp::AudioBlock<float> allChannels (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(), (size_t) numSamples);
        rack().process (juce::dsp::ProcessContextReplacing<float> (allChannels), rackSpec, snapshot);
    }

    applyOutputGain (juce::dsp::ProcessContextReplacing<float> (stereoBlock));
}

void SignalEngine::processUnmud (int numSamples, UnmudProcessor& unmud, juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    auto view = channelView (buffer, channel, numSamples);
    unmud.process (view);
}

void SignalEngine::updateUnmudActivity (int numSamples, bool twoChains) noexcept
{
    auto cutDb = UnmudActivity::cutFromReading (unmudLeft.lastBlockGainDb);

    if (twoChains)
        cutDb = std::max (cutDb, UnmudActivity::cutFromReading (unmudRight.lastBlockGainDb));

    // With unmud off, the activity meter is driven toward no cut, whatever the processors still
    // report.
    taps.unmudActivity.update (cachedSwitch (Param::unmudOn) ? cutDb : 0.0f, numSamples, preparedSampleRate);
}

void SignalEngine::setUnmudTargets() noexcept
{
    // The threshold is kept between -24 and 0 dB, and is -6 when the parameter cannot be read.
    // Range and link are fixed, and the on switch maps to an amount of 1 or 0.
    const auto threshold = std::clamp (cachedValue (Param::unmudThresh, -6.0f), -24.0f, 0.0f);
    const auto amount = cachedSwitch (Param::unmudOn) ? 1.0f : 0.0f;

    for (auto* unmud : { &unmudLeft, &unmudRight })
    {
        unmud->thresholdTarget = threshold;
        unmud->rangeTarget = 12.0f;
        unmud->linkTarget = 0.0f;
        unmud->amountTarget = amount;
    }
}

void SignalEngine::applyOutputGain (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (outputGainStage.isSmoothing())
    {
        outputGainStage.process (context);
        return;
    }

    // A gain that holds: the same products, without the stage's list of a gain for every sample
    // and, inline, without a library call for each channel.
    const auto& block = context.getOutputBlock();
    // This gain is the stage's current value, which its target reaches once smoothing ends.
    const auto gain = outputGainStage.getGainLinear();

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        BlockOps::scale (block.getChannelPointer (channel), (int) block.getNumSamples(), gain);
}

void SignalEngine::updateOutputGainTargets() noexcept
{
    const auto gain = decibelsToGain (snapshot.outputGain);
    outputGainStage.setGainLinear (gain);
}

void SignalEngine::updateRackAndUnmud() noexcept
{
    rack().updateSettings (snapshot, rackSpec);

    // Only the threshold and range are reset here; the amount follows the switch through
    // setUnmudTargets on the next piece.
    if (auto* threshold = cached (Param::unmudThresh))
    {
        for (auto* unmud : { &unmudLeft, &unmudRight })
        {
            unmud->thresholdTarget = std::clamp (threshold->load(), -24.0f, 0.0f);
            unmud->rangeTarget = 12.0f;
        }
    }
}

void SignalEngine::refresh (const HostProcessing::Refresh& refreshed) noexcept
{
    // blockRefresh is kept so that processPiece knows whether the rack settings were already read
    // for this block.
    blockRefresh = refreshed;
    // A full refresh may change the cabinet indices through the snapshot; comparing with the old
    // ones sends such a change to the chains even without the cab flag.
    const auto previousCab1Index = snapshot.cab1Index;
    const auto previousCab2Index = snapshot.cab2Index;

    if (refreshed.full)
    {
        refreshSettingsFromParameters (false);
        forEachChain ([this] (AmpChain& chain) { chain.setParameters (snapshot, preparedSampleRate); });
        updateOutputGainTargets();
    }
    else if (refreshed.rack)
    {
        updateRackSettings();
    }

    if (refreshed.cab || snapshot.cab1Index != previousCab1Index || snapshot.cab2Index != previousCab2Index)
    {
        forEachChain ([this] (AmpChain& chain) { chain.setFactoryIrIndices (snapshot.cab1Index, snapshot.cab2Index); });
        sources.asyncUpdateRequested.store (true); // even on the message thread: a post would allocate here
    }

    // A synced delay takes the host tempo on each refresh. The rack gets it here only when neither
    // a full nor a rack refresh ran.
    if (snapshot.delayRackSync && snapshot.delayRackOn)
    {
        readHostTempo (refreshed.playHead);
        snapshot.hostBpm = lastHostBpm;

        if (! refreshed.full && ! refreshed.rack)
            rack().updateSettings (snapshot, rackSpec);
    }

    // A rack refresh or a countdown passes the snapshot to the rack and resets the unmud threshold
    // and range.
    if (refreshed.rack || refreshed.countdown)
        updateRackAndUnmud();
}

void SignalEngine::loadCabSelections()
{
    // This passes CabSlot::Contention::wait, where updateCabSlots passes no contention argument.
    forEachChain ([] (AmpChain& chain) { chain.updateCabSlots (CabSlot::Contention::wait); });
}

void SignalEngine::refreshSettingsFromParameters (bool recomputeCabEq) noexcept
{
    auto& s = snapshot;
    const auto& v = sources.voicing;
    s.update (sources.tree);
    // After invalidate, the next updateRackSettings reads the rack fields whatever the readings
    // hold.
    lastRackReadings.invalidate();

    s.s1Gain = v.s1Gain;
    s.s2Gain = v.s2Gain;
    s.s3Gain = v.s3Gain;
    s.s4StageOn = v.s4StageOn;
    s.s4Gain = v.s4Gain;
    s.s4Sat = v.s4Sat;
    s.s0Gain = v.s0Gain;
    s.inverterGain = v.inverterGain;
    s.preBloomMult = v.preBloomMult;
    s.postBloomMult = v.postBloomMult;
    s.newTriode = v.newTriode;
    s.midPosition = v.midPosition;
    s.trebleMode = v.trebleMode;

    // channelSwitch picks which amp's HPF, bright and sag parameters apply. Sag is 6 or 0 on 7170,
    // and 7 or 4 on the other channel, depending on its switch.
    const auto amp7170 = s.channelSwitch;
    s.ampHPF = cachedSwitch (amp7170 ? Param::amp7170HPF : Param::gleanHPF);
    s.ampBright = cachedSwitch (amp7170 ? Param::amp7170Bright : Param::gleanBright);

    if (amp7170)
        s.sagAmount = cachedSwitch (Param::amp7170SagOn) ? 6.0f : 0.0f;
    else
        s.sagAmount = cachedSwitch (Param::gleanSagOn) ? 7.0f : 4.0f;

    s.ampGleanOutput = cachedValue (Param::ampGleanOutput, 0.0f);
    s.amp7170Output = cachedValue (Param::amp7170Output, 0.0f);

    if (amp7170)
    {
        // On the other channel, the preamp filter frequencies keep what the snapshot update set.
        s.preampHighPassFreq = std::clamp (v.hpfAfterS1.load(), 20.0f, 20000.0f);
        s.preampLowPassFreq = std::clamp (v.lpfAfterS1.load(), 20.0f, 20000.0f);
    }

    if (s.tabBypassPedals)
        s.tsDriveMode = s.dynaCompMode = s.galOn = false;

    // The overrides come last, so the tab bypasses win over everything read above.
    applyRackOverrides();

    s.hostBpm = lastHostBpm;

    if (recomputeCabEq)
        cabinetEq.update (1, true);
}

bool SignalEngine::updateRackSettings() noexcept
{
    auto& s = snapshot;
    s.hostBpm = lastHostBpm;

    // When no rack reading changed, this returns false and leaves the rack fields as they are;
    // processPiece then calls followSettings.
    if (! lastRackReadings.changed (sources.parameters.rackReadings()))
        return false;

    // A field whose parameter cannot be read falls back to a default-constructed snapshot's value,
    // not to its current one.
    const auto& d = snapshotDefaults;
    const auto on = [this] (Param::Index index, bool fallback) { return ParameterSnapshot::readSwitch (cached (index), fallback); };

    s.delayRackSync = on (Param::delayRackSync, d.delayRackSync);
    s.delayRackTime = cachedValue (Param::delayRackTime, d.delayRackTime);
    s.delayRackDivision = ParameterSnapshot::readIndex (cached (Param::delayRackDivision), d.delayRackDivision);
    s.delayRackFeedback = cachedValue (Param::delayRackFeedback, d.delayRackFeedback);
    s.delayRackModMode = on (Param::delayRackModMode, d.delayRackModMode);
    s.delayRackModDepth = cachedValue (Param::delayRackModDepth, d.delayRackModDepth);
    s.delayRackStereoMode = on (Param::delayRackStereoMode, d.delayRackStereoMode);
    s.delayRackMix = cachedValue (Param::delayRackMix, d.delayRackMix);
    s.delayRackLevel = cachedValue (Param::delayRackLevel, d.delayRackLevel);
    s.delayRackOn = on (Param::delayRackOn, d.delayRackOn);

    s.reverbRackPredelay = cachedValue (Param::reverbRackPredelay, d.reverbRackPredelay);
    s.reverbRackDecay = cachedValue (Param::reverbRackDecay, d.reverbRackDecay);
    s.reverbRackShimmer = cachedValue (Param::reverbRackShimmer, d.reverbRackShimmer);
    s.reverbRackHpf = cachedValue (Param::reverbRackHpf, d.reverbRackHpf);
    s.reverbRackLpf = cachedValue (Param::reverbRackLpf, d.reverbRackLpf);
    s.reverbRackMix = cachedValue (Param::reverbRackMix, d.reverbRackMix);
    s.reverbRackOn = on (Param::reverbRackOn, d.reverbRackOn);

    // The developer reverb fields are reached through the member pointers in
    // developerReverbFields, matched by index with sources.parameters.developerReverb (i).
    for (size_t i = 0; i < ParameterSnapshot::developerReverbFields.size(); ++i)
    {
        const auto field = ParameterSnapshot::developerReverbFields[i].field;
        s.*field = ParameterSnapshot::readValue (sources.parameters.developerReverb (i), d.*field);
    }

    s.reverbRackDevAudibleLengthDebug = on (Param::reverbRackDevAudibleLengthDebug, d.reverbRackDevAudibleLengthDebug);

    s.chorusRackRate = cachedValue (Param::chorusRackRate, d.chorusRackRate);
    s.chorusRackDepth = cachedValue (Param::chorusRackDepth, d.chorusRackDepth);
    s.chorusRackMix = cachedValue (Param::chorusRackMix, d.chorusRackMix);
    s.chorusRackPrePost = on (Param::chorusRackPrePost, d.chorusRackPrePost);
    s.chorusRackOn = on (Param::chorusRackOn, d.chorusRackOn);

    s.tabBypassPedals = on (Param::tabBypassPedals, d.tabBypassPedals);
    s.tabBypassAmp = on (Param::tabBypassAmp, d.tabBypassAmp);
    s.tabBypassCab = on (Param::tabBypassCab, d.tabBypassCab);
    s.tabBypassSfx = on (Param::tabBypassSfx, d.tabBypassSfx);

    applyRackOverrides();
    return true;
}

void SignalEngine::applyRackOverrides() noexcept
{
    auto& s = snapshot;

    // A mono-in, mono-out instance has nowhere to put a stereo delay.
    if (inputChannels == 1 && outputChannels == 1)
        s.delayRackStereoMode = false;

    // The tab only forces cabBypass on and never clears it; once the tab is off, cabBypass comes
    // from the next read of the snapshot.
    if (s.tabBypassCab)
        s.cabBypass = true;

    if (s.tabBypassSfx)
        s.delayRackOn = s.reverbRackOn = s.chorusRackOn = false;
}

void SignalEngine::readHostTempo (juce::AudioPlayHead* playHead) noexcept
{
    // The tempo changes only for a finite value above 1 BPM. With no playhead, no position or no
    // tempo, the last good tempo stays.
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                if (const auto tempo = static_cast<float> (*bpm); tempo > 1.0f && std::isfinite (tempo))
                    lastHostBpm = tempo;
}
