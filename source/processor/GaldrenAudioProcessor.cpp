#include "GaldrenAudioProcessor.h"

#include "FactoryPresetInstaller.h"
#include "ParameterIds.h"
#include "ParameterLayout.h"
#include "PluginStateFormat.h"
#include "PresetFolders.h"
#include "editor/GaldrenAudioProcessorEditor.h"

GaldrenAudioProcessor::GaldrenAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "GaldrenParameters", createParameterLayout())
{
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            valueTreeState.addParameterListener (ranged->getParameterID(), this);

    markPresetClean (PresetDocument::defaultPath);
    startTimer (16);
}

GaldrenAudioProcessor::~GaldrenAudioProcessor()
{
    stopTimer();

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

void GaldrenAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    prepareToPlayInternal (sampleRate, maximumExpectedSamplesPerBlock);
}

void GaldrenAudioProcessor::prepareToPlayInternal (double sampleRate, int maximumBlockSize)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, maximumBlockSize);
}

void GaldrenAudioProcessor::releaseResources()
{
    preparedSampleRate = 0.0;
}

void GaldrenAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (preparedSampleRate <= 0.0)
    {
        buffer.clear();
        return;
    }

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.copyFrom (channel, 0, buffer, 0, 0, buffer.getNumSamples());
}

double GaldrenAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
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

void GaldrenAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = PluginStateFormat::createStrippedStateXml (valueTreeState, getUserIRPaths(), { getCabUserIRIndex (1), getCabUserIRIndex (2) });

    if (xml == nullptr)
        return;

    PluginStateFormat::writePresetDocument (*xml, presetDocument.getContents());
    xml->setAttribute (PluginStateFormat::tunerFastModeAttribute, tunerFastMode ? 1 : 0);
    copyXmlToBinary (*xml, destData);
}

void GaldrenAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    hostStateRestored = true;
    restoreState (data, sizeInBytes);

    markAllGroupsDirtyAndArmRefresh();
    markStateChanged();
    triggerAsyncUpdate();
}

void GaldrenAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    auto restored = PluginStateFormat::readState (valueTreeState, data, sizeInBytes);

    if (! restored.has_value())
    {
        markPresetClean (PresetDocument::defaultPath);
        return;
    }

    valueTreeState.replaceState (restored->tree);
    publishUserIrFiles (std::move (restored->userIrs.irs));

    for (int cab = 1; cab <= 2; ++cab)
    {
        if (const auto position = restored->cabUserPositions[(size_t) cab - 1]; position > 0)
            selectCabUserIR (cab, position);
        else
            selectCabFactoryIR (cab);
    }

    if (restored->tunerFastMode.has_value())
        setTunerFastMode (*restored->tunerFastMode);

    const auto& document = restored->document;

    if (document.cleanSnapshotValid && document.cleanSnapshot.isNotEmpty())
        presetDocument.restore (document.path, document.cleanSnapshot);
    else
        markPresetClean (document.path);
}

juce::String GaldrenAudioProcessor::createStateSnapshotText()
{
    const auto xml = PluginStateFormat::createStrippedStateXml (valueTreeState, getUserIRPaths(), { getCabUserIRIndex (1), getCabUserIRIndex (2) });
    return xml != nullptr ? PluginStateFormat::toSnapshotText (*xml) : juce::String();
}

void GaldrenAudioProcessor::markPresetClean (const juce::String& path)
{
    if (presetDocument.markClean (path, createStateSnapshotText()))
        triggerAsyncUpdate();
}

void GaldrenAudioProcessor::updatePresetModifiedFlag()
{
    presetDocument.updateModified ([this] { return createStateSnapshotText(); });
}

void GaldrenAudioProcessor::markStateChanged()
{
    if (! stateChanged.exchange (true))
        triggerAsyncUpdate();
}

void GaldrenAudioProcessor::initialisePresetFolders()
{
    const auto root = PresetFolders::presetRootFolder();
    const auto stateType = valueTreeState.state.getType().toString();
    FactoryPresetInstaller::installEmbeddedPresets (root, stateType, FactoryPresetInstaller::listFactoryPresets (stateType));

    auto xml = valueTreeState.copyState().createXml();
    const auto factory = root.getChildFile (PresetFolders::factoryFolder);

    if (xml == nullptr || ! PresetFolders::ensureFolder (factory))
        return;

    PluginStateFormat::removeChildrenTagged (*xml, PluginStateFormat::userIrTag);
    PluginStateFormat::removeChildrenTagged (*xml, PluginStateFormat::legacyUserIrTag);
    const auto block = PluginStateFormat::toStateBlock (*xml);
    factory.getChildFile (PresetFolders::defaultPresetFileName).replaceWithData (block.getData(), block.getSize());
}

bool GaldrenAudioProcessor::loadDefaultPresetFile()
{
    const auto file = PresetFolders::presetRootFolder()
                          .getChildFile (PresetFolders::factoryFolder)
                          .getChildFile (PresetFolders::defaultPresetFileName);
    juce::MemoryBlock bytes;

    if (! file.existsAsFile() || ! file.loadFileAsData (bytes) || bytes.isEmpty())
        return false;

    const auto stateType = valueTreeState.state.getType();
    const auto xml = PluginStateFormat::parseStateBlock (bytes.getData(), (int) bytes.getSize(), stateType.toString());

    if (xml == nullptr)
        return false;

    valueTreeState.replaceState (PluginStateFormat::toParameterTree (*xml, stateType));

    markAllGroupsDirtyAndArmRefresh();
    triggerAsyncUpdate();
    return true;
}

void GaldrenAudioProcessor::markAllGroupsDirtyAndArmRefresh()
{
    armRefreshCountdown();
}

void GaldrenAudioProcessor::armRefreshCountdown() noexcept
{
    refreshCountdown = 16;
}

bool GaldrenAudioProcessor::consumeRefreshCountdown() noexcept
{
    auto remaining = refreshCountdown.load();

    while (remaining > 0)
        if (refreshCountdown.compare_exchange_weak (remaining, remaining - 1))
            return true;

    return false;
}

juce::StringArray GaldrenAudioProcessor::getUserIRPaths() const
{
    juce::StringArray paths;

    for (const auto& ir : *std::atomic_load (&userIrFiles))
        paths.add (ir.path);

    return paths;
}

int GaldrenAudioProcessor::getCabUserIRIndex (int cabinet) const noexcept
{
    return cabUserIndices[cabinet == 2 ? 1 : 0].load();
}

void GaldrenAudioProcessor::selectCabFactoryIR (int cabinet)
{
    selectCabUserIR (cabinet, 0);
}

void GaldrenAudioProcessor::selectCabUserIR (int cabinet, int position)
{
    cabUserIndices[cabinet == 2 ? 1 : 0] = position;
    triggerAsyncUpdate();
    markStateChanged();
}

void GaldrenAudioProcessor::publishUserIrFiles (std::vector<UserIrFile>&& files)
{
    std::atomic_store (&userIrFiles, std::make_shared<const std::vector<UserIrFile>> (std::move (files)));
    triggerAsyncUpdate();
    markStateChanged();
}

void GaldrenAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (! ParameterIds::isDeveloperParameter (parameterID))
        markStateChanged();
}

void GaldrenAudioProcessor::handleAsyncUpdate()
{
    if (stateChanged.exchange (false))
        updatePresetModifiedFlag();

    if (presetDocument.takeChangeNotification())
        sendChangeMessage();
}

void GaldrenAudioProcessor::timerCallback()
{
    if (! presetFoldersInitialised.exchange (true))
        initialisePresetFolders();

    if (! hostStateRestored && ! defaultPresetApplied.exchange (true))
        loadDefaultPresetFile();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GaldrenAudioProcessor();
}
