#include "GaldrenAudioProcessor.h"

#include "FactoryIRs.h"
#include "files/FactoryPresetInstaller.h"
#include "ParameterIds.h"
#include "ParameterLayout.h"
#include "PluginStateFormat.h"
#include "PresetFolders.h"
#include "TailLength.h"
#include "dsp/amp/BlockOps.h"
#include "dsp/shared/ScopedFlushDenormals.h"
#include "editor/GaldrenAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace ids = ParameterIds;

constexpr int refreshBlocksAfterLoad = 16;
constexpr float defaultBpm = 120.0f;
constexpr double gainRampSeconds = 0.023;
constexpr double tunerMuteSeconds = 0.03;

// The fallbacks of every snapshot field.
const ParameterSnapshot snapshotDefaults;

// Plain comparisons: parameterChanged may run on a host's audio thread, so nothing here allocates.
bool isOneOf (const juce::String& id, std::initializer_list<const char*> candidates) noexcept
{
    return std::any_of (candidates.begin(), candidates.end(), [&id] (const char* candidate) { return id == candidate; });
}

float decibelsToGain (float db) noexcept
{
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
    return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers() + channel, 1, numSamples);
}

juce::dsp::ProcessContextReplacing<float> monoContext (juce::AudioBuffer<float>& buffer, int channel, int numSamples, juce::dsp::AudioBlock<float>& block) noexcept
{
    block = juce::dsp::AudioBlock<float> (buffer).getSingleChannelBlock ((size_t) channel).getSubBlock (0, (size_t) numSamples);
    return juce::dsp::ProcessContextReplacing<float> (block);
}
} // namespace

GaldrenAudioProcessor::GaldrenAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, PluginStateFormat::stateType, createParameterLayout())
{
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            valueTreeState.addParameterListener (ranged->getParameterID(), this);

    cacheParameterPointers();

    const auto factoryIrs = factoryIrsForCabSlots();
    forEachChain ([this, &factoryIrs] (AmpChain& chain) {
        chain.setFactoryIrs (factoryIrs);
        chain.shareCabTransformsThrough (&cabTransforms);
    });

    CabinetEq::ParameterSource eqParameters { cached (Param::cabEqHPF), cached (Param::cabEqLPF), {}, &eqDirty };
    for (size_t band = 0; band < CabinetEq::numBands; ++band)
        eqParameters.bandDb[band] = cached ((Param::Index) (Param::eq60 + band));
    cabinetEq.setParameterSource (eqParameters);

    markPresetClean (PresetDocument::defaultPath);
    tick.emplace ([this] { runMessageThreadWork(); });
}

GaldrenAudioProcessor::~GaldrenAudioProcessor()
{
    // On any thread: none of this instance's callbacks runs on the message thread from here to
    // the end (MessageLockedEnd), and none begins again.
    lockForTheEnd();
    tick.reset();
    cancelPendingUpdate();

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            valueTreeState.removeParameterListener (ranged->getParameterID(), this);
}

const juce::String GaldrenAudioProcessor::getName() const
{
    return "GALDREN";
}

const juce::String GaldrenAudioProcessor::getProgramName (int)
{
    // JUCE's VST3 wrapper publishes the single program as a program list, and VST3 hosts
    // reject a program without a name.
    return "Default";
}

//==============================================================================
void GaldrenAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    prepareToPlayInternal (sampleRate, maximumExpectedSamplesPerBlock);
    prepared = true;
}

void GaldrenAudioProcessor::prepareToPlayInternal (double sampleRate, int maximumBlockSize)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, maximumBlockSize);
    processedSampleCount = 0;
    lastSeenSampleCount = 0;
    idleTicks = 0;

    monoSpec = { sampleRate, (juce::uint32) preparedBlockSize, 1 };
    forEachChain ([this] (AmpChain& chain) {
        chain.setUserIrBank (&userIrBank);
        chain.prepare (monoSpec);
    });

    rackSpec = { sampleRate, (juce::uint32) preparedBlockSize, 2 };
    racks.forBoth ([this] (RackFxChain& rack) { rack.prepare (rackSpec); });

    outputGainStage.prepare (rackSpec);
    outputGainStage.setRampDurationSeconds (gainRampSeconds);

    chainBuffer.setSize (1, preparedBlockSize);
    stereoBuffer.setSize (2, preparedBlockSize);
    auxBuffer.setSize (1, preparedBlockSize);
    for (auto* buffer : { &chainBuffer, &stereoBuffer, &auxBuffer })
        buffer->clear();

    tuner.prepare (sampleRate);
    tunerMute.prepare (sampleRate, tunerMuteSeconds);
    host.prepare (sampleRate, preparedBlockSize, std::max (getTotalNumInputChannels(), getTotalNumOutputChannels()));

    startFromParameters();

    forEachChain ([this] (AmpChain& chain) {
        chain.setFactoryIrIndices (snapshot.cab1Index, snapshot.cab2Index);
        chain.resetCabSlots (snapshot.cab1Index, snapshot.cab2Index);
    });
    requestAsyncUpdate();
}

void GaldrenAudioProcessor::startFromParameters()
{
    // From silence, as after construction: the gain set below rises over the ramp.
    outputGainStage.setGainLinear (0.0f);
    outputGainStage.reset();

    eqDirty = true;
    cabinetEq.prepare (preparedSampleRate, preparedBlockSize, ! (cachedSwitch (Param::tabBypassCab) || cachedSwitch (Param::cabEqBypass)));

    refreshSettingsFromParameters (true);

    outputLimiter.prepare (preparedSampleRate, getTotalNumOutputChannels(), preparedBlockSize, snapshot.safeMode);
    rightChainStopped = false;

    forEachChain ([this] (AmpChain& chain) { chain.setParameters (snapshot, preparedSampleRate); });
    rack().updateSettings (snapshot, rackSpec);
    updateOutputGainTargets();

    for (auto* unmud : { &unmudLeft, &unmudRight })
        unmud->prepare (preparedSampleRate);
    setUnmudTargets();
    unmudActivity.clear();

    armRefreshCountdown();
}

void GaldrenAudioProcessor::reset()
{
    // Hosts call it on any thread, a block may be under way: the audio thread takes it up.
    host.requestReset();
}

void GaldrenAudioProcessor::restartAfterSilence() noexcept
{
    forEachChain ([] (AmpChain& chain) { chain.restartAfterSilence(); });
    racks.resetActive();
    rack().setSettling (true);
    rackSettling = true;
    startFromParameters();

    // As after a long silence: the output gain stands at its target.
    outputGainStage.reset();
}

void GaldrenAudioProcessor::releaseResources()
{
    prepared = false;
    host.release();
    tuner.release();

    forEachChain ([] (AmpChain& chain) { chain.reset(); });
    racks.forBoth ([] (RackFxChain& rack) { rack.reset(); });
    outputLimiter.release();
    preparedSampleRate = 0.0;
    cabinetEq.release();
    unmudLeft.reset();
    unmudRight.reset();

    lastHostBpm = defaultBpm;
    processedSampleCount = 0;
    lastSeenSampleCount = 0;
    idleTicks = 0;
    refreshCountdown = 0;
}

//==============================================================================
void GaldrenAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    host.process (buffer, hostCall (false));
}

void GaldrenAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    host.process (buffer, hostCall (true));
}

HostProcessing::Call GaldrenAudioProcessor::hostCall (bool bypassed) noexcept
{
    return { bypassed, getTotalNumInputChannels(), getTotalNumOutputChannels(), isNonRealtime(), getPlayHead() };
}

void GaldrenAudioProcessor::forgetTails() noexcept
{
    forEachChain ([this] (AmpChain& chain) {
        chain.forgetTails();
        chain.setParameters (snapshot, preparedSampleRate);
    });
    cabinetEq.release();
    for (auto* unmud : { &unmudLeft, &unmudRight })
        unmud->reset();
    racks.resetActive();
    outputLimiter.resetGains();
}

void GaldrenAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, const HostProcessing::Piece& piece) noexcept
{
    ScopedFlushDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto inputGainDb = cachedValue (Param::inputGain, 0.0f);

    if (tuner.isListening() && n > 0)
    {
        // The tuner hears the input gain; the signal itself gets it at the head of each chain.
        if (tunerGainDb.changed ({ inputGainDb }))
            tunerGain = decibelsToGain (inputGainDb);

        const auto gain = tunerGain;

        if (std::abs (gain - 1.0f) > 1.0e-6f)
        {
            chainBuffer.copyFrom (0, 0, buffer, 0, 0, n);
            chainBuffer.applyGain (0, 0, n, gain);
            tuner.push (chainBuffer.getReadPointer (0), n);
        }
        else
        {
            tuner.push (buffer.getReadPointer (0), n);
        }
    }

    for (int channel = ins; channel < outs; ++channel)
        buffer.clear (channel, 0, n);

    setUnmudTargets();

    snapshot.cab1Delay = std::clamp (cachedValue (Param::cab1Delay, snapshot.cab1Delay), 0.0f, 2.0f);
    snapshot.cab2Delay = std::clamp (cachedValue (Param::cab2Delay, snapshot.cab2Delay), 0.0f, 2.0f);

    inputMeter.update (buffer, n, getSampleRate(), inputGainDb);

    const auto rackActive = rack().isActive (snapshot);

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
    outputLimiter.process (buffer, outs, n, snapshot.safeMode);

    // The old sound went through the limiter as it stood before the start: this one never sees
    // it, and plays on as it would without it once it has faded.
    if (piece.tail != nullptr && piece.tail->addTo (buffer, outs, n) && snapshot.safeMode)
        OutputLimiter::holdUnderClip (buffer, outs, n);

    updateUnmudActivity (n, twoChains);
    tunerMute.process (buffer, n, tuner.isRunning() && tunerMutesOutput);
}

void GaldrenAudioProcessor::finishPiece (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();
    outputMeter.update (buffer, n, getSampleRate(), 0.0f);

    // Only this thread writes it while blocks run: no locked add.
    processedSampleCount.store (processedSampleCount.load (std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

bool GaldrenAudioProcessor::runSignalPath (juce::AudioBuffer<float>& buffer, int numSamples, bool rackActive) noexcept
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto twoChains = ins >= 2 && outs >= 2 && cachedValue (Param::monoStereoMode, 0.0f) <= 0.5f;
    cabinetEq.setEnabled (! (cachedSwitch (Param::tabBypassCab) || cachedSwitch (Param::cabEqBypass)));

    if (outs < 2)
        processMonoOutput (buffer, numSamples, rackActive);
    else if (! twoChains)
        processOneChainStereo (buffer, numSamples, ins, rackActive);
    else
        processTwoChains (buffer, numSamples, rackActive);

    return twoChains;
}

void GaldrenAudioProcessor::processChainBufferThroughEqAndUnmud (int numSamples) noexcept
{
    rightChainStopped = true;
    chainRight.advanceCabHandOvers (numSamples);
    juce::dsp::AudioBlock<float> block;
    chainLeft.process (monoContext (chainBuffer, 0, numSamples, block), snapshot);
    cabinetEq.process (chainBuffer, numSamples, 1);

    if (cachedSwitch (Param::unmudOn) || unmudLeft.isActive())
        processUnmud (numSamples, unmudLeft, chainBuffer, 0);
}

void GaldrenAudioProcessor::processMonoOutput (juce::AudioBuffer<float>& buffer, int numSamples, bool rackActive) noexcept
{
    chainBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
    processChainBufferThroughEqAndUnmud (numSamples);

    juce::dsp::AudioBlock<float> block;

    if (rackActive)
    {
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

void GaldrenAudioProcessor::processOneChainStereo (juce::AudioBuffer<float>& buffer, int numSamples, int numInputs, bool rackActive) noexcept
{
    chainBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);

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

void GaldrenAudioProcessor::rejoinRightChain() noexcept
{
    chainRight.takeOverFrom (chainLeft);
    cabinetEq.alignSecondChannel();
    unmudRight = unmudLeft;
    rightChainStopped = false;
}

void GaldrenAudioProcessor::processTwoChains (juce::AudioBuffer<float>& buffer, int numSamples, bool rackActive) noexcept
{
    if (rightChainStopped)
        rejoinRightChain();

    juce::dsp::AudioBlock<float> block;
    chainLeft.process (monoContext (buffer, 0, numSamples, block), snapshot);
    chainRight.process (monoContext (buffer, 1, numSamples, block), snapshot);

    cabinetEq.process (buffer, numSamples, 2);

    if (cachedSwitch (Param::unmudOn) || unmudLeft.isActive() || unmudRight.isActive())
    {
        processUnmud (numSamples, unmudLeft, buffer, 0);
        processUnmud (numSamples, unmudRight, buffer, 1);
    }

    juce::dsp::AudioBlock<float> stereoBlock (buffer.getArrayOfWritePointers(), 2, (size_t) numSamples);

    if (rackActive)
    {
        juce::dsp::AudioBlock<float> allChannels (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(), (size_t) numSamples);
        rack().process (juce::dsp::ProcessContextReplacing<float> (allChannels), rackSpec, snapshot);
    }

    applyOutputGain (juce::dsp::ProcessContextReplacing<float> (stereoBlock));
}

void GaldrenAudioProcessor::processUnmud (int numSamples, UnmudProcessor& unmud, juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    auto view = channelView (buffer, channel, numSamples);
    unmud.process (view);
}

void GaldrenAudioProcessor::updateUnmudActivity (int numSamples, bool twoChains) noexcept
{
    auto cutDb = UnmudActivity::cutFromReading (unmudLeft.lastBlockGainDb);

    if (twoChains)
        cutDb = std::max (cutDb, UnmudActivity::cutFromReading (unmudRight.lastBlockGainDb));

    unmudActivity.update (cachedSwitch (Param::unmudOn) ? cutDb : 0.0f, numSamples, getSampleRate());
}

void GaldrenAudioProcessor::setUnmudTargets() noexcept
{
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

void GaldrenAudioProcessor::applyOutputGain (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (outputGainStage.isSmoothing())
    {
        outputGainStage.process (context);
        return;
    }

    // A gain that holds: the same products, without the stage's list of a gain for every sample
    // and, inline, without a library call for each channel.
    const auto& block = context.getOutputBlock();
    const auto gain = outputGainStage.getGainLinear();

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        BlockOps::scale (block.getChannelPointer (channel), (int) block.getNumSamples(), gain);
}

void GaldrenAudioProcessor::updateOutputGainTargets() noexcept
{
    const auto gain = decibelsToGain (snapshot.outputGain);
    outputGainStage.setGainLinear (gain);
}

void GaldrenAudioProcessor::updateRackAndUnmud() noexcept
{
    rack().updateSettings (snapshot, rackSpec);

    if (auto* threshold = cached (Param::unmudThresh))
    {
        for (auto* unmud : { &unmudLeft, &unmudRight })
        {
            unmud->thresholdTarget = std::clamp (threshold->load(), -24.0f, 0.0f);
            unmud->rangeTarget = 12.0f;
        }
    }
}

//==============================================================================
double GaldrenAudioProcessor::getTailLengthSeconds() const
{
    return tailLengthSeconds (valueTreeState);
}

bool GaldrenAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return in == out || (in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo());
}

juce::AudioProcessorEditor* GaldrenAudioProcessor::createEditor()
{
    return new GaldrenAudioProcessorEditor (*this);
}

//==============================================================================
void GaldrenAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = PluginStateFormat::createStrippedStateXml (valueTreeState, getUserIRPaths(), getCabUserIrSelection());

    if (xml == nullptr)
        return;

    PluginStateFormat::writePresetDocument (*xml, presetDocument.getContents());
    xml->setAttribute (PluginStateFormat::tunerFastModeAttribute, tuner.isFastMode() ? 1 : 0);
    copyXmlToBinary (*xml, destData);
}

void GaldrenAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    takeState (data, sizeInBytes);
}

int GaldrenAudioProcessor::getMaxStateBytes() const noexcept
{
    return PluginStateFormat::maxBlockBytes;
}

bool GaldrenAudioProcessor::takeState (const void* data, int sizeInBytes)
{
    const auto taken = restoreState (data, sizeInBytes);

    markAllGroupsDirtyAndArmRefresh();
    markStateChanged();
    requestAsyncUpdate();
    return taken;
}

bool GaldrenAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    auto restored = PluginStateFormat::readState (valueTreeState, data, sizeInBytes);

    if (! restored.has_value())
    {
        markPresetClean (PresetDocument::defaultPath);
        return false;
    }

    valueTreeState.replaceState (restored->tree);
    PluginStateFormat::settleParametersOnTree (valueTreeState);
    setUserIRBank (std::move (restored->userIrs.irs));

    for (int cab = 1; cab <= 2; ++cab)
    {
        if (const auto position = restored->cabUserPositions[(size_t) cab - 1]; position > 0)
            selectCabUserIR (cab, position);
        else
            selectCabFactoryIR (cab);
    }

    unloadedUserIrs.restored (restored->unloadedUserIrs);

    if (restored->tunerFastMode.has_value())
        setTunerFastMode (*restored->tunerFastMode);

    const auto& document = restored->document;

    if (document.cleanSnapshotValid && document.cleanSnapshot.isNotEmpty())
        presetDocument.restore (document.path, document.cleanSnapshot);
    else
        markPresetClean (document.path);

    return true;
}

juce::String GaldrenAudioProcessor::createStateSnapshotText()
{
    const auto xml = PluginStateFormat::createStrippedStateXml (valueTreeState, getUserIRPaths(), getCabUserIrSelection());
    return xml != nullptr ? PluginStateFormat::toSnapshotText (*xml) : juce::String();
}

void GaldrenAudioProcessor::markPresetClean (const juce::String& path)
{
    if (presetDocument.markClean (path, createStateSnapshotText()))
        requestAsyncUpdate();
}

void GaldrenAudioProcessor::updatePresetModifiedFlag()
{
    presetDocument.updateModified ([this] { return createStateSnapshotText(); });
}

void GaldrenAudioProcessor::initialisePresetFolders()
{
    const auto root = PresetFolders::presetRootFolder();
    const auto stateType = juce::String (PluginStateFormat::stateType);
    FactoryPresetInstaller::installEmbeddedPresets (root, stateType, FactoryPresetInstaller::listFactoryPresets (stateType));

    const auto factory = root.getChildFile (PresetFolders::factoryFolder);

    if (! PresetFolders::ensureFolder (factory))
        return;

    const auto block = PluginStateFormat::toStateBlock (*PluginStateFormat::createDefaultStateXml (valueTreeState));
    FactoryPresetInstaller::writeIfDifferent (factory.getChildFile (PresetFolders::defaultPresetFileName), block.getData(), block.getSize());
}

void GaldrenAudioProcessor::markAllGroupsDirtyAndArmRefresh()
{
    for (auto* flag : { &generalDirty, &toneStackDirty, &presenceDepthDirty, &cabDirty, &eqDirty, &rackDirty })
        flag->store (true);

    armRefreshCountdown();
}

//==============================================================================
void GaldrenAudioProcessor::parameterChanged (const juce::String& id, float)
{
    if (id.startsWithIgnoreCase ("cabEq") || id.startsWithIgnoreCase ("eq") || id == ids::unmudThresh)
    {
        eqDirty = true;
    }
    else if (id.startsWithIgnoreCase ("delayRack") || id.startsWithIgnoreCase ("reverbRack") || id.startsWithIgnoreCase ("chorusRack"))
    {
        rackDirty = true;
    }
    else
    {
        if (isOneOf (id, { ids::gleanBass, ids::gleanMid, ids::gleanTreble, ids::amp7170Bass, ids::amp7170Mid, ids::amp7170Treble }))
            toneStackDirty = true;
        else if (isOneOf (id, { ids::gleanPresence, ids::gleanDepth, ids::amp7170Presence, ids::amp7170Depth }))
            presenceDepthDirty = true;
        else if (id.startsWithIgnoreCase ("cab") || id.containsIgnoreCase ("Room"))
            cabDirty = true;
        else
            generalDirty = true;

        if (isOneOf (id, { ids::tabBypassPedals, ids::tabBypassAmp, ids::tabBypassCab, ids::tabBypassSfx }))
            generalDirty = true;

        // The rack takes its tab's bypass on its own refresh, in the block where it comes.
        if (id == ids::tabBypassSfx)
            rackDirty = true;

        // A new cab selection starts loading on the message thread without waiting for audio.
        if (id == ids::cab1Index || id == ids::cab2Index)
        {
            const auto cab1 = (int) cachedValue (Param::cab1Index, 1.0f);
            const auto cab2 = (int) cachedValue (Param::cab2Index, 1.0f);
            forEachChain ([cab1, cab2] (AmpChain& chain) { chain.setFactoryIrIndices (cab1, cab2); });
            requestAsyncUpdate();
        }
    }

    if (! ids::isDeveloperParameter (id))
        markStateChanged();
}

void GaldrenAudioProcessor::markEqDirty() noexcept
{
    eqDirty = true;
}

void GaldrenAudioProcessor::markStateChanged()
{
    if (! stateChanged.exchange (true))
        requestAsyncUpdate();
}

void GaldrenAudioProcessor::handleAsyncUpdate()
{
    forEachChain ([] (AmpChain& chain) { chain.updateCabSlots(); });

    if (stateChanged.exchange (false))
        updatePresetModifiedFlag();

    if (presetDocument.takeChangeNotification())
        sendChangeMessage();
}

void GaldrenAudioProcessor::requestAsyncUpdate()
{
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating(); messageManager != nullptr && messageManager->isThisTheMessageThread())
        triggerAsyncUpdate();
    else
        asyncUpdateRequested.store (true);
}

void GaldrenAudioProcessor::runMessageThreadWork()
{
    clearRestartLeftovers();

    if (! presetFoldersInitialised.exchange (true))
        initialisePresetFolders();

    if (asyncUpdateRequested.exchange (false))
        handleAsyncUpdate();
}

//==============================================================================
void GaldrenAudioProcessor::armRefreshCountdown() noexcept
{
    refreshCountdown = refreshBlocksAfterLoad;
}

bool GaldrenAudioProcessor::consumeRefreshCountdown() noexcept
{
    return HostProcessing::consumeCountdown (refreshCountdown);
}

void GaldrenAudioProcessor::cacheParameterPointers()
{
    cachedParameters.bind (valueTreeState);
}

int GaldrenAudioProcessor::countCachedParameters() const noexcept
{
    return cachedParameters.countBound();
}

void GaldrenAudioProcessor::refresh (const HostProcessing::Refresh& refreshed) noexcept
{
    blockRefresh = refreshed;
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
        asyncUpdateRequested.store (true); // even on the message thread: a post would allocate here
    }

    if (snapshot.delayRackSync && snapshot.delayRackOn)
    {
        readHostTempo();
        snapshot.hostBpm = lastHostBpm;

        if (! refreshed.full && ! refreshed.rack)
            rack().updateSettings (snapshot, rackSpec);
    }

    if (refreshed.rack || refreshed.countdown)
        updateRackAndUnmud();
}

void GaldrenAudioProcessor::loadCabSelections()
{
    forEachChain ([] (AmpChain& chain) { chain.updateCabSlots (CabSlot::Contention::wait); });
}

void GaldrenAudioProcessor::refreshSettingsFromParameters (bool recomputeCabEq) noexcept
{
    auto& s = snapshot;
    s.update (valueTreeState);
    lastRackReadings.invalidate();

    s.s1Gain = s1Gain;
    s.s2Gain = s2Gain;
    s.s3Gain = s3Gain;
    s.s4StageOn = s4StageOn;
    s.s4Gain = s4Gain;
    s.s4Sat = s4Sat;
    s.s0Gain = s0Gain;
    s.inverterGain = inverterGain;
    s.preBloomMult = preBloomMult;
    s.postBloomMult = postBloomMult;
    s.newTriode = newTriode;
    s.midPosition = midPosition;
    s.trebleMode = trebleMode;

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
        s.preampHighPassFreq = std::clamp (hpfAfterS1.load(), 20.0f, 20000.0f);
        s.preampLowPassFreq = std::clamp (lpfAfterS1.load(), 20.0f, 20000.0f);
    }

    if (s.tabBypassPedals)
        s.tsDriveMode = s.dynaCompMode = s.galOn = false;

    applyRackOverrides();

    s.hostBpm = lastHostBpm;

    if (recomputeCabEq)
        cabinetEq.update (1, true);
}

bool GaldrenAudioProcessor::updateRackSettings() noexcept
{
    auto& s = snapshot;
    s.hostBpm = lastHostBpm;

    if (! lastRackReadings.changed (cachedParameters.rackReadings()))
        return false;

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

    for (size_t i = 0; i < ParameterSnapshot::developerReverbFields.size(); ++i)
    {
        const auto field = ParameterSnapshot::developerReverbFields[i].field;
        s.*field = ParameterSnapshot::readValue (cachedParameters.developerReverb (i), d.*field);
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

void GaldrenAudioProcessor::applyRackOverrides() noexcept
{
    auto& s = snapshot;

    // A mono-in, mono-out instance has nowhere to put a stereo delay.
    if (getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 1)
        s.delayRackStereoMode = false;

    if (s.tabBypassCab)
        s.cabBypass = true;

    if (s.tabBypassSfx)
        s.delayRackOn = s.reverbRackOn = s.chorusRackOn = false;
}

void GaldrenAudioProcessor::readHostTempo() noexcept
{
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                if (const auto tempo = static_cast<float> (*bpm); tempo > 1.0f && std::isfinite (tempo))
                    lastHostBpm = tempo;
}

//==============================================================================
void GaldrenAudioProcessor::decayMetersWhenIdle()
{
    const auto now = processedSampleCount.load();
    const auto previous = lastSeenSampleCount;
    lastSeenSampleCount = now;

    forEachChain ([] (AmpChain& chain) { chain.updateCabSlots(); });

    if (now != previous)
    {
        idleTicks = 0;
        return;
    }

    if (++idleTicks < 2)
        return;

    // A 120 ms time constant at the editor's 16 ms tick.
    const auto factor = (float) std::exp (-0.13333333333333333);
    inputMeter.decay (factor);
    outputMeter.decay (factor);
    unmudActivity.decay (factor);

    if (inputMeter.peak() < 1.0e-5f && outputMeter.peak() < 1.0e-5f)
    {
        inputMeter.clear();
        outputMeter.clear();
        unmudActivity.clear();
    }
}

//==============================================================================
juce::StringArray GaldrenAudioProcessor::getUserIRPaths() const
{
    return AmpCore::listUserIrPaths (userIrBank);
}

juce::StringArray GaldrenAudioProcessor::getUserIRNames() const
{
    return AmpCore::listUserIrNames (userIrBank);
}

void GaldrenAudioProcessor::setUserIRBank (AmpCore::UserIRBank::List&& irs)
{
    AmpCore::publishUserIrBank (userIrBank, std::move (irs));
    requestAsyncUpdate();
    markStateChanged();
}

int GaldrenAudioProcessor::getCabUserIRIndex (int cabinet) const noexcept
{
    return chainLeft.getUserIrIndex (cabinet);
}

void GaldrenAudioProcessor::selectCabFactoryIR (int cabinet)
{
    forEachChain ([cabinet] (AmpChain& chain) { chain.clearUserIrIndex (cabinet); });
    unloadedUserIrs.forget (cabinet);
    requestAsyncUpdate();
    markStateChanged();
}

void GaldrenAudioProcessor::selectCabUserIR (int cabinet, int position)
{
    forEachChain ([cabinet, position] (AmpChain& chain) { chain.setUserIrIndex (cabinet, position); });
    unloadedUserIrs.forget (cabinet);
    requestAsyncUpdate();
    markStateChanged();
}

PluginStateFormat::CabUserIrSelection GaldrenAudioProcessor::getCabUserIrSelection() const
{
    return { getCabUserIRIndex (1), getCabUserIRIndex (2), unloadedUserIrs.getPaths() };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GaldrenAudioProcessor();
}
