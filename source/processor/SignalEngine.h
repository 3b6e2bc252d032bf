#pragma once

#include "CachedParameters.h"
#include "HostProcessing.h"
#include "ParameterSnapshot.h"
#include "PeakMeter.h"
#include "TunerControl.h"
#include "UnmudActivity.h"
#include "VoicingConstants.h"
#include "dsp/amp/AmpChain.h"
#include "dsp/cab/UserIRBank.h"
#include "dsp/output/CabinetEq.h"
#include "dsp/output/MuteFade.h"
#include "dsp/output/OutputLimiter.h"
#include "dsp/output/UnmudProcessor.h"
#include "dsp/rack/RackFxChain.h"
#include "dsp/shared/ClearedSpare.h"
#include "dsp/shared/LastInputs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The signal engine: both amp chains with their cabs, the cabinet EQ, UNMUD, the rack, the
    output gain and the limiter, with the parameter snapshot and the buffers they share; also the
    tuner's feed and mute and the meters' readings along the path. HostProcessing drives it on the
    audio thread; prepare() and release() run while no call does. The cab selection calls run on
    the message thread. */
class SignalEngine : public HostProcessing::Engine
{
public:
    /** What the engine reads beside its samples. */
    struct Sources
    {
        juce::AudioProcessorValueTreeState& tree;
        const CachedParameters& parameters;
        const VoicingConstants& voicing;
        std::atomic<bool>& eqDirty; // the cabinet EQ takes it
        std::atomic<int>& refreshCountdown; // armed when the engine starts from the parameters
        std::atomic<bool>& asyncUpdateRequested; // raised on a new cab selection, for the message thread to load
        AmpCore::UserIRBank& userIrs;
    };

    /** What the engine feeds along the path, for the editor to read. */
    struct Taps
    {
        TunerControl& tuner;
        const std::atomic<bool>& tunerMutesOutput;
        PeakMeter& inputMeter;
        PeakMeter& outputMeter;
        UnmudActivity& unmudActivity;
        std::atomic<juce::int64>& processedSampleCount;
    };

    SignalEngine (const Sources& sourcesToRead, const Taps& tapsToFeed);

    /** Sizes every stage for the layout and starts it from the parameters as a new instance does. */
    void prepare (double sampleRate, int maximumBlockSize, int numInputs, int numOutputs);
    void release();

    /** Clears what a restart left to another thread (the spare rack). Any thread but the audio
        thread, one at a time. */
    void clearRestartLeftovers() noexcept { racks.clearSpare(); }

    const ParameterSnapshot& getSnapshot() const noexcept { return snapshot; }
    const RackFxChain& getRack() const noexcept { return racks.active(); }

    //==============================================================================
    // Cab selections, message thread. Cabinet 2 is 2; any other value means cabinet 1.

    /** Loads newly selected cab responses. */
    void updateCabSlots();
    void setFactoryIrIndices (int cab1, int cab2);
    int getUserIrIndex (int cabinet) const noexcept { return chainLeft.getUserIrIndex (cabinet); }
    void clearUserIrIndex (int cabinet);
    void setUserIrIndex (int cabinet, int position);

    //==============================================================================
    // HostProcessing's side, audio thread.

    /** Takes the host's tempo, and the rack its settings, as the refresh asks. */
    void refresh (const HostProcessing::Refresh& refreshed) noexcept override;
    void loadCabSelections() override;
    /** From the tuner feed and the input meter through the signal path, the limiter and the tuner's mute. */
    void processPiece (juce::AudioBuffer<float>& buffer, const HostProcessing::Piece& piece) noexcept override;
    void finishPiece (const juce::AudioBuffer<float>& buffer) noexcept override;
    /** Every stage cleared and started again from the parameters as a long silence leaves it:
        every ramp at its target, nothing fading in; no allocation. */
    void restartAfterSilence() noexcept override;
    /** Clears every stage's running state (no allocation): the signal path starts afresh. */
    void forgetTails() noexcept override;

private:
    using Param = CachedParameters;

    const std::atomic<float>* cached (Param::Index index) const noexcept { return sources.parameters.get (index); }
    float cachedValue (Param::Index index, float fallback) const noexcept { return sources.parameters.value (index, fallback); }
    bool cachedSwitch (Param::Index index) const noexcept { return sources.parameters.on (index); }

    /** What prepare sets up from the parameters: the settings, every ramp and follower from the
        start, the refreshes after a load. With the sizes prepare gave the cab EQ and the limiter
        it allocates nothing, as the host's reset needs on the audio thread. */
    void startFromParameters();

    /** The chains, cab EQ, UNMUD, rack and output gain over a piece; true for the two-chain layout. */
    bool runSignalPath (juce::AudioBuffer<float>& buffer, int numSamples, bool rackActive) noexcept;

    /** Takes the host's tempo, ignoring values of 1 or below and non-finite ones. */
    void readHostTempo (juce::AudioPlayHead* playHead) noexcept;

    /** Full snapshot refresh: parameters, voicing constants, computed fields, overrides; also
        redesigns the cabinet EQ when asked. */
    void refreshSettingsFromParameters (bool recomputeCabEq) noexcept;

    /** Rewrites only the rack and tab bypass fields of the snapshot; when the parameters read as
        last time, the fields already hold what they give, and it returns false. */
    bool updateRackSettings() noexcept;

    /** The overrides that the rack fields get in both refreshes. */
    void applyRackOverrides() noexcept;

    void updateRackAndUnmud() noexcept;
    void updateOutputGainTargets() noexcept;
    /** The output gain stage over a piece. */
    void applyOutputGain (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void setUnmudTargets() noexcept;

    // Signal paths of one piece.
    void processMonoOutput (juce::AudioBuffer<float>& buffer, int numSamples, bool rackActive) noexcept;
    void processOneChainStereo (juce::AudioBuffer<float>& buffer, int numSamples, int numInputs, bool rackActive) noexcept;
    void processTwoChains (juce::AudioBuffer<float>& buffer, int numSamples, bool rackActive) noexcept;
    /** The right side after a one-chain layout: its chain, EQ and UNMUD take over the left side's
        state and go on from where the left side is. */
    void rejoinRightChain() noexcept;
    void processChainBufferThroughEqAndUnmud (int numSamples) noexcept;
    void processUnmud (int numSamples, UnmudProcessor& unmud, juce::AudioBuffer<float>& buffer, int channel) noexcept;
    void updateUnmudActivity (int numSamples, bool twoChains) noexcept;

    template <typename Fn>
    void forEachChain (Fn&& fn)
    {
        fn (chainLeft);
        fn (chainRight);
    }

    const Sources sources;
    const Taps taps;

    // Transforms shared by the cab slots of both chains: a chain's two cabs hear the same signal,
    // and so do the two chains while both sides of the input are the same.
    CabConvolver::SharedTransforms cabTransforms;
    AmpChain chainLeft, chainRight;
    bool rightChainStopped = false; // a one-chain layout ran since the right chain last did
    // A restart swaps in the spare rack that the process tick cleared: its lines are too long to
    // clear within one call.
    ClearedSpare<RackFxChain> racks;
    RackFxChain& rack() noexcept { return racks.active(); }
    bool rackSettling = false; // from a restart to the end of the next piece
    ParameterSnapshot snapshot;

    OutputLimiter outputLimiter;
    MuteFade tunerMute;
    // One stage for every path: a path switch (the rack going on or ringing out) must not swap
    // to a stage whose ramp stood still meanwhile.
    juce::dsp::Gain<float> outputGainStage;

    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    int inputChannels = 0, outputChannels = 0;
    juce::dsp::ProcessSpec monoSpec {}, rackSpec {};
    juce::AudioBuffer<float> chainBuffer, stereoBuffer, auxBuffer;

    LastInputs<1> tunerGainDb; // the input gain the tuner's gain was worked out from
    float tunerGain = 1.0f;

    CabinetEq cabinetEq;
    UnmudProcessor unmudLeft, unmudRight;

    // The raw values the rack fields were last read from; forgotten when a full refresh rewrites them.
    LastInputs<Param::numRackReadings> lastRackReadings;

    static constexpr float defaultBpm = 120.0f;
    float lastHostBpm = defaultBpm;
    HostProcessing::Refresh blockRefresh; // what the current host block's first piece refreshed

    JUCE_DECLARE_NON_COPYABLE (SignalEngine)
};
