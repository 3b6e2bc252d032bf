#pragma once

#include "../shared/BallisticsEnvelope.h"
#include "../shared/Biquad.h"
#include "../shared/LinearRamp.h"
#include "../cab/CabDelay.h"
#include "../cab/CabSlot.h"
#include "../reverb/CombAllpassReverb.h"
#include "BoostPedal.h"
#include "CompressorPedal.h"
#include "DesignCache.h"
#include "NoiseGate.h"
#include "OverdrivePedal.h"
#include "PowerSag.h"
#include "RampedGain.h"
#include "ToneStackA.h"
#include "ToneStackB.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

struct ParameterSnapshot;

/** The guitar path of one audio channel: input gain and high-pass, gate, compressor,
    overdrive and boost pedals, the glean or 7170 preamp with its tone stack, the power amp
    with sag, presence and depth, two cabinets with delay, level, phase and blend, a short
    room, and the click-free fades between channels and bypass states.

    Mono and in place. prepare() and reset() run while no audio is processed; setParameters()
    and process() on the audio thread, which never allocates or locks. Switches and levels
    move through ramps, so no parameter change is heard as a step. */
class AmpChain
{
public:
    AmpChain();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    /** Once per full parameter refresh: targets, designs, room; the first call after prepare
        or reset jumps the gate mix, tone, amp-on, cab-bypass and room ramps. */
    void setParameters (const ParameterSnapshot& p, double sampleRate) noexcept;

    /** One channel. Non-finite input samples are treated as silence and samples beyond
        +60 dBFS are held there; blocks longer than prepared are taken in turns. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context, const ParameterSnapshot& p) noexcept;

    //==============================================================================
    // Cab selection and loading; cab is 1 or 2 (anything but 2 means cab 1).

    /** The factory responses both slots load from; before prepare, once. */
    void setFactoryIrs (const std::vector<CabSlot::FactoryIr>& irs);

    /** Selects factory responses; any thread. */
    void setFactoryIrIndices (int cab1Index, int cab2Index) noexcept;

    void setUserIrBank (AmpCore::UserIRBank* bank) noexcept;
    /** Both slots share transforms through shared (see CabConvolver); before prepare. */
    void shareCabTransformsThrough (CabConvolver::SharedTransforms* shared) noexcept
    {
        cabSlot1.shareTransformsThrough (shared);
        cabSlot2.shareTransformsThrough (shared);
    }
    int getUserIrIndex (int cab) const noexcept;
    void setUserIrIndex (int cab, int position) noexcept;
    void clearUserIrIndex (int cab) noexcept;

    /** Loads changed selections into the standby engines; message thread. */
    void updateCabSlots();

    /** Loads the selected responses into both engines of each slot and fades them in; while no block runs. */
    void resetCabSlots (int cab1Index, int cab2Index);

    CabSlot& getCabSlot (int cab) noexcept { return cab == 2 ? cabSlot2 : cabSlot1; }
    const CabSlot& getCabSlot (int cab) const noexcept { return cab == 2 ? cabSlot2 : cabSlot1; }

private:
    friend struct AmpChainTestAccess;

    enum Channel : uint8_t
    {
        glean = 0,
        amp7170 = 1
    };

    //==============================================================================
    // Input stage
    Biquad inputHighPassGleanBlock, inputHighPassGleanSwitched, inputHighPass7170Block, inputHighPass7170Switched;
    DesignCache<1> inputHighPass7170BlockCache, inputHighPass7170SwitchedCache;
    RampedGain inputGain;
    NoiseGate gate;
    CompressorPedal compressor;
    OverdrivePedal overdrive;
    BoostPedal boost;

    // Amp region entry and channel fade
    LinearRamp ampOn;
    bool ampOnInitialised = false;
    std::vector<float> ampBypassDry;
    LinearRamp channelFade;
    bool channelFadeInitialised = false;
    uint8_t currentChannel = glean;
    bool switching = false;
    uint8_t pendingChannel = glean;

    // Cab switches
    LinearRamp cabBypass, cab1On, cab2On, cabBlend;
    bool cabBypassInitialised = false, cabOnInitialised = false, cabBlendInitialised = false;

    // Preamps
    RampedGain gleanStage1Gain, gleanStage2Gain, gleanStage3Gain;
    Biquad brightShelf;
    ToneStackA toneStackA;
    Biquad djentCut, midBoost7170;
    DesignCache<1> midBoost7170Cache;
    RampedGain stage1Gain7170, stage2Gain7170, stage3Gain7170;
    Biquad preampHighPass, preampLowPass;
    DesignCache<1> preampHighPassCache, preampLowPassCache;
    RampedGain preBloomGain, postBloomGain;
    ToneStackB toneStackB;
    RampedGain inverterGain;

    // Power amp
    BallisticsEnvelope ampEnvelope;
    RampedGain powerStageGain;
    Biquad gleanPowerShelf, gleanPowerPeak;
    DesignCache<1> gleanPowerCache;
    Biquad resonancePeak, presencePeak, cutPeak, highPeak, dynamicHighPass;
    DesignCache<1> highPeakCache, depthPeakCache;
    PowerSag sag;
    RampedGain powerTrim;
    LinearRamp bright, brightDrive7170, s4Stage, inputHighPassSwitch, djent, sagAmount, powerAmp6L6;
    LinearRamp bass, mid, treble, presence, depth;
    bool toneInitialised = false;
    Biquad sideTo6L6Peak, depthPeak;
    std::array<Biquad, 2> powerPeaks7170;
    std::array<Biquad, 9> powerVoicing7170;
    RampedGain ampOutput;

    // Cabinets and room
    CabSlot cabSlot1, cabSlot2;
    CabDelay cab1Delay, cab2Delay;
    LinearRamp cab1DelayMs, cab2DelayMs, cab1Phase, cab2Phase;
    RampedGain cab1Level, cab2Level;
    std::vector<float> cab1Buffer, cab2Buffer;
    Biquad postCabLowPeak, postCabHighPass, postCabLowPass;
    std::vector<float> scratchA, scratchB, envelope, djentValues;
    CombAllpassReverb room;
    std::vector<float> roomWet;
    LinearRamp roomMix;
    bool roomMixInitialised = false;

    juce::dsp::ProcessSpec spec{0.0, 0, 0};
    double sampleRate = 0.0;
    bool rateChanged = false;

    //==============================================================================
    void processPiece (float* x, int n, const ParameterSnapshot& p) noexcept;
    /** Every stage from the input gain to the channel fade, on the channel that runs. */
    void processStages (float* x, int n, const ParameterSnapshot& p) noexcept;

    void updateChannelFade (bool requested7170) noexcept;
    void applyChannelFade (float* x, int n) noexcept;
    void processInputHighPass (float* x, int n, const ParameterSnapshot& p) noexcept;

    void processAmpRegion (float* x, int n, const ParameterSnapshot& p) noexcept;
    void processGleanPreamp (float* x, int n, const ParameterSnapshot& p, bool toneRamping) noexcept;
    void process7170Preamp (float* x, int n, const ParameterSnapshot& p, bool toneRamping) noexcept;
    void processPowerAmp (float* x, int n, const ParameterSnapshot& p, float presenceValue, float depthValue, bool toneRamping) noexcept;
    void processCabinets (float* x, int n, const ParameterSnapshot& p) noexcept;
    void processRoom (float* x, int n, const ParameterSnapshot& p) noexcept;

    void updateVoicingFilters (const ParameterSnapshot& p) noexcept;
    void designFixedFilters() noexcept;
    void clearFilterStates() noexcept;
    void clearInitialisedFlags() noexcept;
    void invalidateCaches() noexcept;
    void applyMidFilter (float* x, int n, bool toneRamping) noexcept;
    /** The resonance, presence and cut peaks for the 6L6 blend r (0 EL84 .. 1 6L6). */
    void designPowerEq (float r, float presenceValue, float depthValue, bool is7170) noexcept;
};
