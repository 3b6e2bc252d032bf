#pragma once

#include "CachedParameters.h"
#include "HostProcessing.h"
#include "HostStateReceiver.h"
#include "ParameterSnapshot.h"
#include "PeakMeter.h"
#include "files/PresetDocument.h"
#include "MessageLockedEnd.h"
#include "ProcessTick.h"
#include "SignalEngine.h"
#include "TunerControl.h"
#include "UnloadedUserIrs.h"
#include "UnmudActivity.h"
#include "VoicingConstants.h"
#include "dsp/cab/UserIRBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

/** The plug-in's audio processor: buses, parameters, change tracking, state, the tuner, the
    meters and the editor's operations. A host call goes to HostProcessing, which takes up what it
    brings beside its samples (long calls, bypass, reset, transport start, the refresh the
    parameter changes ask for) and drives the SignalEngine beside it.

    Parameter changes arrive on any thread and only raise atomic dirty groups; the audio
    thread takes the groups once per host block and refreshes the snapshot from them. Work for
    the message thread is posted only from the message thread; other threads raise a flag that
    the process's 16 ms tick serves (ProcessTick: one tick for every instance and editor of the
    process). The editor reads the meters and the tuner result, writes the voicing constants (a
    public base that the engine reads) and calls the tuner, meter and user-IR operations on the
    message thread. Ended on another thread than the message thread, it goes under the
    MessageManagerLock (MessageLockedEnd): none of its callbacks runs meanwhile.
*/
class GaldrenAudioProcessor : private MessageLockedEnd,
                              public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::ChangeBroadcaster,
                              public juce::AsyncUpdater,
                              public HostStateReceiver,
                              public VoicingConstants
{
public:
    GaldrenAudioProcessor();
    ~GaldrenAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** Between prepareToPlay and releaseResources: audio can run. Any thread. */
    bool isPrepared() const noexcept { return prepared.load(); }
    /** Forgets every tail and plays on as after a long silence; from the next block on. Any thread. */
    void reset() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    /** The host's bypass: fades to the dry input and then passes it; processBlock fades back. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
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
    int getMaxStateBytes() const noexcept override;
    bool takeState (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Sorts a change into its dirty group (the value is not used). Any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    /** The processor's part of each process tick: the first call installs the presets, every one
        clears what a restart left to clear and takes up the async update that other threads asked for. It never changes a parameter: a
        new instance starts with the parameters' defaults (which the default preset file holds),
        so whatever a host restores, on whichever thread and however late, stays. Public so that
        tests can step it. */
    void runMessageThreadWork();

    /** Clears what a restart of the engine left to another thread (the spare rack); the process
        tick calls it. Any thread but the audio thread, one at a time. */
    void clearRestartLeftovers() noexcept { engine.clearRestartLeftovers(); }

    /** Raises eqDirty; the editor calls it after a state change. */
    void markEqDirty() noexcept;

    /** Sets stateChanged and, on its rising edge, asks for the async update. */
    void markStateChanged();

    //==============================================================================
    // Preset document: the loaded preset's path key and whether the state still matches it.

    juce::String createStateSnapshotText();
    void markPresetClean (const juce::String& path);
    juce::String getCurrentPresetPath() const { return presetDocument.getCurrentPath(); }
    bool isPresetModified() const noexcept { return presetDocument.isModified(); }
    void updatePresetModifiedFlag();

    /** Installs the factory presets and rewrites "Factory/Default.hux" from the parameters'
        default values, whatever the parameters hold. */
    void initialisePresetFolders();

    /** Raises every parameter group's dirty flag and forces full refreshes on the next 16 host blocks. */
    void markAllGroupsDirtyAndArmRefresh();

    /** Forces full refreshes on the next 16 host blocks. Any thread. */
    void armRefreshCountdown() noexcept;

    /** Takes one block from the countdown; false once it has run out. */
    bool consumeRefreshCountdown() noexcept;

    const ParameterSnapshot& getSnapshot() const noexcept { return engine.getSnapshot(); }
    const RackFxChain& getRack() const noexcept { return engine.getRack(); }

    /** Number of cached parameter pointers that the tree actually holds. */
    int countCachedParameters() const noexcept;

    //==============================================================================
    // Tuner, message thread.

    /** Clears the detection state and starts the analysis thread. */
    void startTuner() { tuner.start(); }
    void stopTuner() { tuner.stop(); }
    void setTunerFastMode (bool on) { tuner.setFastMode (on); }
    bool getTunerFastMode() const noexcept { return tuner.isFastMode(); }
    /** A4 in Hz, 390..470; lost when no engine exists yet. */
    void setTunerReferencePitch (float hz) { tuner.setReferencePitch (hz); }
    float getTunerReferencePitch() const { return tuner.getReferencePitch(); }
    bool isTunerRunning() const noexcept { return tuner.isRunning(); }
    const TunerResult& getTunerResult() const noexcept { return tuner.getResult(); }

    /** Samples the tuner's queue dropped since the tuner started (0 without a queue). */
    juce::int64 getTunerDroppedSamples() const noexcept { return tuner.getDroppedSamples(); }

    /** The tuner queue's size in samples, 0.45 s at the prepared rate (0 without a queue). */
    int getTunerFifoCapacity() const noexcept { return tuner.getFifoCapacity(); }

    //==============================================================================
    // Meters and cab-slot service, run by the editor's 16 ms tick.

    /** Loads newly selected cab responses and lets the meters fall while no audio arrives. */
    void decayMetersWhenIdle();

    //==============================================================================
    // User impulse responses, message thread. Cabinet 2 is 2; any other value means cabinet 1.

    juce::StringArray getUserIRPaths() const;
    juce::StringArray getUserIRNames() const;
    void setUserIRBank (AmpCore::UserIRBank::List&& irs);
    int getCabUserIRIndex (int cabinet) const noexcept;
    /** Both also end a cabinet's wait for a user IR file that did not load. */
    void selectCabFactoryIR (int cabinet);
    void selectCabUserIR (int cabinet, int position);

    /** Each cabinet's user IR position, and the user IR file it asks for but could not load. */
    PluginStateFormat::CabUserIrSelection getCabUserIrSelection() const;

    /** The cabinets that the last state restore sent to their first factory IR because their
        user IR file did not load, once: empty when there were none or they were taken. */
    std::vector<PluginStateFormat::UnloadedUserIr> takeUserIrFallBacksToTell() { return unloadedUserIrs.takeFallBacksToTell(); }

    //==============================================================================
    std::atomic<bool> tunerMutesOutput { false };
    juce::AudioProcessorValueTreeState valueTreeState;
    std::atomic<bool> stateChanged { false };

    // Dirty groups: raised by parameterChanged, state loads and the editor; taken by the audio block.
    std::atomic<bool> generalDirty { false };
    std::atomic<bool> toneStackDirty { false };
    std::atomic<bool> presenceDepthDirty { false };
    std::atomic<bool> cabDirty { false };
    std::atomic<bool> eqDirty { false };
    std::atomic<bool> rackDirty { false };
    std::atomic<bool> voicingDirty { false };

    // The developer card's switch beside the voicing constants (the public base); the sound does not read it.
    std::atomic<bool> hideCabEqText { true }; // the cab EQ card hides its text

    // What the editor shows: the input meter adds the input gain to the raw bus peak.
    PeakMeter inputMeter, outputMeter;
    UnmudActivity unmudActivity;

    /** Samples processed since prepare; the editor's idle test watches it. */
    std::atomic<juce::int64> processedSampleCount { 0 };

private:
    void prepareToPlayInternal (double sampleRate, int maximumBlockSize);

    /** Asks for handleAsyncUpdate: posted at once on the message thread; from any other thread
        (a host's audio or automation thread, where posting would allocate and lock) a flag
        that the next process tick serves. */
    void requestAsyncUpdate();

    /** The part of setStateInformation that depends on the block's contents; false when the
        block holds no state. */
    bool restoreState (const void* data, int sizeInBytes);

    HostProcessing::Call hostCall (bool bypassed) noexcept;

    using Param = CachedParameters;

    const CachedParameters cachedParameters { valueTreeState };
    float cachedValue (Param::Index index, float fallback) const noexcept { return cachedParameters.value (index, fallback); }

    std::atomic<bool> asyncUpdateRequested { false };
    std::atomic<bool> presetFoldersInitialised { false };
    PresetDocument presetDocument;

    AmpCore::UserIRBank userIrBank;
    UnloadedUserIrs unloadedUserIrs;

    std::atomic<bool> prepared { false };

    TunerControl tuner;

    juce::int64 lastSeenSampleCount = 0;
    int idleTicks = 0;

    std::atomic<int> refreshCountdown { 0 };

    SignalEngine engine { { valueTreeState, cachedParameters, *this, eqDirty, refreshCountdown, asyncUpdateRequested, userIrBank },
                          { tuner, tunerMutesOutput, inputMeter, outputMeter, unmudActivity, processedSampleCount } };
    HostProcessing host { engine, { { &generalDirty, &toneStackDirty, &presenceDepthDirty, &voicingDirty }, &cabDirty, &rackDirty, &refreshCountdown } };

    std::optional<ProcessTick::Subscription> tick; // from the end of construction to the start of destruction

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GaldrenAudioProcessor)
};
