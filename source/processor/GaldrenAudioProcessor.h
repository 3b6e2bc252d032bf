#pragma once

#include "ParameterSnapshot.h"
#include "dsp/shared/LinearRamp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The plug-in's audio processor: buses, parameters, change tracking and the per-block
    parameter snapshot.

    Parameter changes arrive on any thread and only raise atomic dirty groups; the audio
    thread takes the groups once per host block and refreshes the snapshot from them.
*/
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

    /** Sorts a change into its dirty group (the value is not used). Any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    /** Raises eqDirty; the editor calls it after a state change. */
    void markEqDirty() noexcept;

    /** Sets stateChanged and, on its rising edge, triggers the async update. */
    void markStateChanged();

    /** Forces full refreshes on the next 16 host blocks. Any thread. */
    void armRefreshCountdown() noexcept;

    /** Takes one block from the countdown; false once it has run out. Audio thread. */
    bool consumeRefreshCountdown() noexcept;

    /** Takes the host's tempo (ignoring values of 1 or below and non-finite ones) as the
        smoother's target. Audio thread. */
    void readHostTempo() noexcept;

    /** Advances the tempo smoother over a host block; returns the tempo at its first sample. */
    float advanceTempoSmoother (int numSamples) noexcept;

    const ParameterSnapshot& getSnapshot() const noexcept { return snapshot; }

    /** Number of cached parameter pointers that the tree actually holds. */
    int countCachedParameters() const noexcept;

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

    // Voicing constants of the 7170 channel. The editor's developer card writes them on the
    // message thread and then raises voicingDirty; the audio thread's full refresh reads them.
    std::atomic<float> s1Gain { 2.3f };
    std::atomic<float> s2Gain { 1.3f };
    std::atomic<float> s3Gain { 2.0f };
    std::atomic<bool> s4StageOn { true };
    std::atomic<float> s4Gain { 0.9f };
    std::atomic<float> s4Sat { 2.3f };
    std::atomic<float> s0Gain { 0.0f };
    std::atomic<float> hpfAfterS1 { 150.0f };
    std::atomic<float> lpfAfterS1 { 7500.0f };
    std::atomic<float> inverterGain { 1.1f };
    std::atomic<float> preBloomMult { 0.3f };
    std::atomic<float> postBloomMult { 0.3f };
    std::atomic<bool> newTriode { true };
    std::atomic<bool> showCabEqText { true };
    std::atomic<int> midPosition { 4 };
    std::atomic<int> trebleMode { 0 };

private:
    /** Indices into cachedParameterPointers. */
    enum CachedParameter : int
    {
        cachedInputGain,
        cachedTabBypassPedals,
        cachedTabBypassAmp,
        cachedTabBypassCab,
        cachedTabBypassSfx,
        cachedUnmudOn,
        cachedUnmudThresh,
        cachedMonoStereoMode,
        cachedCabEqBypass,
        cachedCabEqHPF,
        cachedCabEqLPF,
        cachedEq60,
        cachedEq125,
        cachedEq250,
        cachedEq500,
        cachedEq1k,
        cachedEq2k,
        cachedEq4k,
        cachedEq8k,
        cachedGleanSagOn,
        cachedAmp7170SagOn,
        cachedGleanHPF,
        cachedAmp7170HPF,
        cachedGleanBright,
        cachedAmp7170Bright,
        cachedAmpGleanOutput,
        cachedAmp7170Output,
        cachedCab1Index,
        cachedCab2Index,
        cachedCab1Delay,
        cachedCab2Delay,
        cachedDelayRackSync,
        cachedDelayRackTime,
        cachedDelayRackDivision,
        cachedDelayRackFeedback,
        cachedDelayRackModMode,
        cachedDelayRackModDepth,
        cachedDelayRackStereoMode,
        cachedDelayRackMix,
        cachedDelayRackLevel,
        cachedDelayRackOn,
        cachedReverbRackPredelay,
        cachedReverbRackDecay,
        cachedReverbRackShimmer,
        cachedReverbRackHpf,
        cachedReverbRackLpf,
        cachedReverbRackMix,
        cachedReverbRackOn,
        cachedFirstDeveloperReverb,
        cachedReverbRackDevAudibleLengthDebug = cachedFirstDeveloperReverb + ParameterSnapshot::numDeveloperReverbFields,
        cachedChorusRackRate,
        cachedChorusRackDepth,
        cachedChorusRackMix,
        cachedChorusRackPrePost,
        cachedChorusRackOn,
        numCachedParameters
    };

    void prepareToPlayInternal (double sampleRate, int maximumBlockSize);

    void cacheParameterPointers();
    const std::atomic<float>* cached (CachedParameter index) const noexcept { return cachedParameterPointers[(size_t) index]; }

    /** Takes the dirty groups and the countdown and runs the refreshes they call for. First piece of a host block only. */
    void refreshForHostBlock (int hostBlockLength) noexcept;

    /** Full snapshot refresh: parameters, voicing constants, computed fields, overrides, transport. */
    void refreshSettingsFromParameters() noexcept;

    /** Rewrites only the rack and tab bypass fields of the snapshot. */
    void updateRackSettings() noexcept;

    /** The overrides that the rack fields get in both refreshes. */
    void applyRackOverrides() noexcept;

    void resetTempoSmoother (double sampleRate) noexcept;

    ParameterSnapshot snapshot;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    std::array<const std::atomic<float>*, numCachedParameters> cachedParameterPointers {};

    float lastHostBpm = 120.0f;
    bool wasPlaying = false;
    LinearRamp tempoSmoother;
    bool tempoSmootherReady = false;

    std::atomic<int> refreshCountdown { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GaldrenAudioProcessor)
};
