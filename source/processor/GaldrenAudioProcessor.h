#pragma once

#include "PresetDocument.h"
#include "UserIrFileLoader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

/** The plug-in's audio processor: parameters, state, and the orchestration of one audio block. */
class GaldrenAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::ChangeBroadcaster,
                              public juce::AsyncUpdater,
                              public juce::Timer
{
public:
    GaldrenAudioProcessor();
    ~GaldrenAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    /** Preset document: the loaded preset's path key and whether the state still matches it. */
    juce::String createStateSnapshotText();
    void markPresetClean (const juce::String& path);
    juce::String getCurrentPresetPath() const { return presetDocument.getCurrentPath(); }
    bool isPresetModified() const noexcept { return presetDocument.isModified(); }
    void updatePresetModifiedFlag();

    /** Sets stateChanged and, on its rising edge, triggers the async update. */
    void markStateChanged();

    /** Installs the factory presets and rewrites "Factory/Default.hux" from the parameter tree. */
    void initialisePresetFolders();

    /** Loads "Factory/Default.hux" into the parameter tree; false when it is missing or foreign. */
    bool loadDefaultPresetFile();

    /** Raises every parameter group's dirty flag and forces full refreshes on the next 16 host blocks. */
    void markAllGroupsDirtyAndArmRefresh();

    /** Forces full refreshes on the next 16 host blocks. Any thread. */
    void armRefreshCountdown() noexcept;

    /** Takes one block from the countdown; false once it has run out. Audio thread. */
    bool consumeRefreshCountdown() noexcept;

    /** User impulse responses: the bank's paths and each cabinet's selection (1-based bank position, 0 = factory IR). */
    juce::StringArray getUserIRPaths() const;
    int getCabUserIRIndex (int cabinet) const noexcept;
    void selectCabFactoryIR (int cabinet);
    void selectCabUserIR (int cabinet, int position);

    void setTunerFastMode (bool on) noexcept { tunerFastMode = on; }

    std::atomic<bool> tunerMutesOutput { false };
    juce::AudioProcessorValueTreeState valueTreeState;
    std::atomic<bool> stateChanged { false };
    std::atomic<bool> tunerFastMode { true };

private:
    void prepareToPlayInternal (double sampleRate, int maximumBlockSize);

    /** The part of setStateInformation that depends on the block's contents. */
    void restoreState (const void* data, int sizeInBytes);

    /** Hands a restored list of user IRs to the cabinets' shared bank. */
    void publishUserIrFiles (std::vector<UserIrFile>&& files);

    std::atomic<bool> hostStateRestored { false };
    std::atomic<bool> presetFoldersInitialised { false };
    std::atomic<bool> defaultPresetApplied { false };
    PresetDocument presetDocument;

    std::shared_ptr<const std::vector<UserIrFile>> userIrFiles = std::make_shared<const std::vector<UserIrFile>>();
    std::array<std::atomic<int>, 2> cabUserIndices {};

    std::atomic<int> refreshCountdown { 0 };

    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GaldrenAudioProcessor)
};
