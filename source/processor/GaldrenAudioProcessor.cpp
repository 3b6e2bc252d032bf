/*
 * The plugin's AudioProcessor owns the parameter tree and hands each audio block to host, with the
 * bypass state, channel counts and play head. Every parameter change is sorted into a dirty flag
 * for its group. Changes that need message-thread work go through requestAsyncUpdate, which
 * triggers directly on the message thread and otherwise sets a flag that the tick's
 * runMessageThreadWork picks up. Saved state is built and read by PluginStateFormat.
 * presetDocument compares snapshot text of the current state with its last clean snapshot to tell
 * whether the preset is modified.
 */
#include "GaldrenAudioProcessor.h"

#include "files/FactoryPresetInstaller.h"
#include "ParameterIds.h"
#include "ParameterLayout.h"
#include "PluginStateFormat.h"
#include "PresetFolders.h"
#include "TailLength.h"
#include "editor/GaldrenAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace ids = ParameterIds;

// Plain comparisons: parameterChanged may run on a host's audio thread, so nothing here allocates.
bool isOneOf (const juce::String& id, std::initializer_list<const char*> candidates) noexcept
{
    return std::any_of (candidates.begin(), candidates.end(), [&id] (const char* candidate) { return id == candidate; });
}
} // namespace

GaldrenAudioProcessor::GaldrenAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, PluginStateFormat::stateType, createParameterLayout())
{
    // Every ranged parameter reports to parameterChanged, and the destructor removes the same
    // listeners.
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            valueTreeState.addParameterListener (ranged->getParameterID(), this);

    // A new instance starts with its own state as the clean default preset, so it does not show as
    // modified.
    markPresetClean (PresetDocument::defaultPath);
    // Kept in an optional so the destructor can destroy it before the members its callback uses.
    tick.emplace ([this] { runMessageThreadWork(); });
}

GaldrenAudioProcessor::~GaldrenAudioProcessor()
{
    // On any thread: none of this instance's callbacks runs on the message thread from here to
    // the end (MessageLockedEnd), and none begins again.
    lockForTheEnd();
    // Both message-thread paths reach the engine and the preset document, so they are stopped
    // before the listeners are removed.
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
    // Set only after every part is prepared.
    prepared = true;
}

void GaldrenAudioProcessor::prepareToPlayInternal (double sampleRate, int maximumBlockSize)
{
    // A host passing 0 or a negative size still gets a one-sample block.
    const auto samplesPerBlock = juce::jmax (1, maximumBlockSize);
    // Zeroed so that decayMetersWhenIdle starts comparing from a fresh count.
    processedSampleCount = 0;
    lastSeenSampleCount = 0;
    idleTicks = 0;

    tuner.prepare (sampleRate);
    engine.prepare (sampleRate, samplesPerBlock, getTotalNumInputChannels(), getTotalNumOutputChannels());
    // host gets the wider side: mono in and stereo out gives 2 channels.
    host.prepare (sampleRate, samplesPerBlock, std::max (getTotalNumInputChannels(), getTotalNumOutputChannels()));
    // The queued update runs engine.updateCabSlots on the message thread.
    requestAsyncUpdate();
}

void GaldrenAudioProcessor::reset()
{
    // Hosts call it on any thread, a block may be under way: the audio thread takes it up.
    host.requestReset();
}

void GaldrenAudioProcessor::releaseResources()
{
    prepared = false;
    host.release();
    tuner.release();
    engine.release();

    processedSampleCount = 0;
    lastSeenSampleCount = 0;
    idleTicks = 0;
    // Dropping the countdown keeps an armed refresh from carrying into the next prepare.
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
    // Read fresh on each block rather than cached.
    return { bypassed, getTotalNumInputChannels(), getTotalNumOutputChannels(), isNonRealtime(), getPlayHead() };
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

    // Accepted layouts are mono to mono, stereo to stereo and mono to stereo; stereo to mono fails
    // the test below.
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

    // With no XML, destData is left as it came.
    if (xml == nullptr)
        return;

    // The preset document and the tuner's fast mode ride on the stripped state as extra data.
    PluginStateFormat::writePresetDocument (*xml, presetDocument.getContents());
    xml->setAttribute (PluginStateFormat::tunerFastModeAttribute, tuner.isFastMode() ? 1 : 0);
    copyXmlToBinary (*xml, destData);
}

void GaldrenAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The host API returns nothing, so takeState's success flag is dropped.
    takeState (data, sizeInBytes);
}

int GaldrenAudioProcessor::getMaxStateBytes() const noexcept
{
    return PluginStateFormat::maxBlockBytes;
}

bool GaldrenAudioProcessor::takeState (const void* data, int sizeInBytes)
{
    const auto taken = restoreState (data, sizeInBytes);

    // Runs even when reading failed: every group is flagged, a refresh is armed and the modified
    // flag is checked again.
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
        // The tree keeps its values, and the preset document restarts at the default path with the
        // current state as clean.
        markPresetClean (PresetDocument::defaultPath);
        return false;
    }

    valueTreeState.replaceState (restored->tree);
    PluginStateFormat::settleParametersOnTree (valueTreeState);
    setUserIRBank (std::move (restored->userIrs.irs));

    for (int cab = 1; cab <= 2; ++cab)
    {
        // A position of 1 or more selects that user IR; 0 or less returns the cab to its factory
        // IR.
        if (const auto position = restored->cabUserPositions[(size_t) cab - 1]; position > 0)
            selectCabUserIR (cab, position);
        else
            selectCabFactoryIR (cab);
    }

    // Placed after the loop because each select call forgets that cabinet's unloaded entry and
    // would erase what is restored here.
    unloadedUserIrs.restored (restored->unloadedUserIrs);

    if (restored->tunerFastMode.has_value())
        setTunerFastMode (*restored->tunerFastMode);

    const auto& document = restored->document;

    // A saved clean snapshot restores the modified state as it was. Without one, the state just
    // loaded becomes the clean reference at the saved path.
    if (document.cleanSnapshotValid && document.cleanSnapshot.isNotEmpty())
        presetDocument.restore (document.path, document.cleanSnapshot);
    else
        markPresetClean (document.path);

    return true;
}

juce::String GaldrenAudioProcessor::createStateSnapshotText()
{
    const auto xml = PluginStateFormat::createStrippedStateXml (valueTreeState, getUserIRPaths(), getCabUserIrSelection());
    // No XML gives an empty snapshot.
    return xml != nullptr ? PluginStateFormat::toSnapshotText (*xml) : juce::String();
}

void GaldrenAudioProcessor::markPresetClean (const juce::String& path)
{
    // A notification is queued only when markClean reports a change.
    if (presetDocument.markClean (path, createStateSnapshotText()))
        requestAsyncUpdate();
}

void GaldrenAudioProcessor::updatePresetModifiedFlag()
{
    // The snapshot is passed as a callback, so it is built only when updateModified calls it.
    presetDocument.updateModified ([this] { return createStateSnapshotText(); });
}

void GaldrenAudioProcessor::initialisePresetFolders()
{
    const auto root = PresetFolders::presetRootFolder();
    const auto stateType = juce::String (PluginStateFormat::stateType);
    // Embedded factory presets are installed before the default preset below.
    FactoryPresetInstaller::installEmbeddedPresets (root, stateType, FactoryPresetInstaller::listFactoryPresets (stateType));

    const auto factory = root.getChildFile (PresetFolders::factoryFolder);

    // If the factory folder cannot be made, the default preset is not written.
    if (! PresetFolders::ensureFolder (factory))
        return;

    const auto block = PluginStateFormat::toStateBlock (*PluginStateFormat::createDefaultStateXml (valueTreeState));
    FactoryPresetInstaller::writeIfDifferent (factory.getChildFile (PresetFolders::defaultPresetFileName), block.getData(), block.getSize());
}

void GaldrenAudioProcessor::markAllGroupsDirtyAndArmRefresh()
{
    // Every group is flagged at once, since after a state load nothing is known to be unchanged.
    for (auto* flag : { &generalDirty, &toneStackDirty, &presenceDepthDirty, &cabDirty, &eqDirty, &rackDirty })
        flag->store (true);

    armRefreshCountdown();
}

//==============================================================================
void GaldrenAudioProcessor::parameterChanged (const juce::String& id, float)
{
    // Order matters: ids starting with "cabEq" are caught here before the "cab" test below could
    // send them to cabDirty. The tests ignore case, so an id starting "EQ" counts too.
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

        // Tab bypass ids set generalDirty even when a test above put them in another group.
        if (isOneOf (id, { ids::tabBypassPedals, ids::tabBypassAmp, ids::tabBypassCab, ids::tabBypassSfx }))
            generalDirty = true;

        // The rack takes its tab's bypass on its own refresh, in the block where it comes.
        if (id == ids::tabBypassSfx)
            rackDirty = true;

        // A new cab selection starts loading on the message thread without waiting for audio.
        if (id == ids::cab1Index || id == ids::cab2Index)
        {
            // Both are read from the cache with 1, the first factory IR position, as fallback, and
            // handed on together.
            const auto cab1 = (int) cachedValue (Param::cab1Index, 1.0f);
            const auto cab2 = (int) cachedValue (Param::cab2Index, 1.0f);
            engine.setFactoryIrIndices (cab1, cab2);
            requestAsyncUpdate();
        }
    }

    // Developer parameters skip markStateChanged, so moving one alone queues no modified-flag
    // check.
    if (! ids::isDeveloperParameter (id))
        markStateChanged();
}

void GaldrenAudioProcessor::markEqDirty() noexcept
{
    eqDirty = true;
}

void GaldrenAudioProcessor::markStateChanged()
{
    // exchange lets any number of changes before the next update queue just one request.
    if (! stateChanged.exchange (true))
        requestAsyncUpdate();
}

void GaldrenAudioProcessor::handleAsyncUpdate()
{
    // Cab slots come first, then the modified flag if anything changed, then listeners hear of a
    // document change.
    engine.updateCabSlots();

    if (stateChanged.exchange (false))
        updatePresetModifiedFlag();

    if (presetDocument.takeChangeNotification())
        sendChangeMessage();
}

void GaldrenAudioProcessor::requestAsyncUpdate()
{
    // triggerAsyncUpdate is only called from the message thread. Any other thread, audio included,
    // sets a flag that the tick reads.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating(); messageManager != nullptr && messageManager->isThisTheMessageThread())
        triggerAsyncUpdate();
    else
        asyncUpdateRequested.store (true);
}

void GaldrenAudioProcessor::runMessageThreadWork()
{
    clearRestartLeftovers();

    // Runs once per instance, on the first tick, on the message thread rather than in the
    // constructor.
    if (! presetFoldersInitialised.exchange (true))
        initialisePresetFolders();

    // Requests made from other threads are served here.
    if (asyncUpdateRequested.exchange (false))
        handleAsyncUpdate();
}

//==============================================================================
void GaldrenAudioProcessor::armRefreshCountdown() noexcept
{
    HostProcessing::armCountdown (refreshCountdown);
}

bool GaldrenAudioProcessor::consumeRefreshCountdown() noexcept
{
    return HostProcessing::consumeCountdown (refreshCountdown);
}

int GaldrenAudioProcessor::countCachedParameters() const noexcept
{
    return cachedParameters.countBound();
}







//==============================================================================
void GaldrenAudioProcessor::decayMetersWhenIdle()
{
    // An unchanged count between two ticks is taken as no audio.
    const auto now = processedSampleCount.load();
    const auto previous = lastSeenSampleCount;
    lastSeenSampleCount = now;

    // Runs on every tick, idle or not.
    engine.updateCabSlots();

    if (now != previous)
    {
        idleTicks = 0;
        return;
    }

    // Decay starts on the second idle tick in a row.
    if (++idleTicks < 2)
        return;

    // A 120 ms time constant at the editor's 16 ms tick.
    const auto factor = (float) std::exp (-0.13333333333333333);
    inputMeter.decay (factor);
    outputMeter.decay (factor);
    unmudActivity.decay (factor);

    // 1e-5 is -100 dB. When both meters fall below it, all three readings are cleared to exactly
    // zero.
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
    // After publishing, an update is queued and the state is marked changed, which rechecks the
    // modified flag.
    AmpCore::publishUserIrBank (userIrBank, std::move (irs));
    requestAsyncUpdate();
    markStateChanged();
}

int GaldrenAudioProcessor::getCabUserIRIndex (int cabinet) const noexcept
{
    return engine.getUserIrIndex (cabinet);
}

void GaldrenAudioProcessor::selectCabFactoryIR (int cabinet)
{
    // The unloaded user IR for this cabinet is forgotten, since the new selection replaces it.
    engine.clearUserIrIndex (cabinet);
    unloadedUserIrs.forget (cabinet);
    requestAsyncUpdate();
    markStateChanged();
}

void GaldrenAudioProcessor::selectCabUserIR (int cabinet, int position)
{
    // The unloaded user IR for this cabinet is forgotten, since the new selection replaces it.
    engine.setUserIrIndex (cabinet, position);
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
    // JUCE's plugin wrappers call this to make each instance.
    return new GaldrenAudioProcessor();
}
