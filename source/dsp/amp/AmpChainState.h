#pragma once

#include "../cab/CabDelay.h"
#include "../reverb/CombAllpassReverb.h"
#include "../shared/BallisticsEnvelope.h"
#include "../shared/Biquad.h"
#include "../shared/FixedGrid.h"
#include "../shared/LastInputs.h"
#include "../shared/LinearRamp.h"
#include "../shared/PreciseBiquad.h"
#include "BoostPedal.h"
#include "CompressorPedal.h"
#include "NoiseGate.h"
#include "OverdrivePedal.h"
#include "PowerSag.h"
#include "RampedGain.h"
#include "SegmentPeak.h"
#include "ToneStackA.h"
#include "ToneStackB.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

/** What an AmpChain carries from one sample to the next, apart from its cab slots: every
    stage's settings and state, the ramps, the caches and the channel it plays. Plain values, but
    for the vectors of the room's lines, the cab delays' lines and the amp envelope's states,
    which prepare() sizes alike in both chains. So when the right chain rejoins the left after
    mono, it takes over the left one's whole state by assignment (AmpChain::takeOverFrom): the
    lines' samples are copied into vectors of their own size, without allocating. */
struct AmpChainState
{
    enum Channel : uint8_t
    {
        glean = 0,
        amp7170 = 1
    };

    // Input stage
    Biquad inputHighPassGleanBlock, inputHighPassGleanSwitched, inputHighPass7170Block, inputHighPass7170Switched;
    DesignInputs<1> inputHighPass7170BlockCache, inputHighPass7170SwitchedCache;
    RampedGain inputGain;
    NoiseGate gate;
    CompressorPedal compressor;
    OverdrivePedal overdrive;
    BoostPedal boost;

    // Amp region entry and channel fade
    LinearRamp ampOn;
    bool ampOnInitialised = false;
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
    DesignInputs<1> midBoost7170Cache;
    RampedGain stage1Gain7170, stage2Gain7170, stage3Gain7170;
    Biquad preampHighPass, preampLowPass;
    DesignInputs<1> preampHighPassCache, preampLowPassCache;
    RampedGain preBloomGain, postBloomGain;
    ToneStackB toneStackB;
    RampedGain inverterGain;

    // Power amp
    BallisticsEnvelope ampEnvelope;
    RampedGain powerStageGain;
    Biquad gleanPowerShelf, gleanPowerPeak;
    DesignInputs<1> gleanPowerCache;
    Biquad resonancePeak, presencePeak, cutPeak, highPeak, dynamicHighPass;
    DesignInputs<1> highPeakCache, depthPeakCache;
    LastInputs<4> powerEqInputs;
    LastInputs<1> dynamicHighPassInputs;
    SegmentPeak highPassLevel;
    PowerSag sag;
    RampedGain powerTrim;
    LinearRamp bright, brightDrive7170, s4Stage, inputHighPassSwitch, djent, sagAmount, powerAmp6L6;
    LinearRamp bass, mid, treble, presence, depth;
    // The tone ramps as the piece found them, and the 7170's treble mode: the 7170 filters after
    // its low part follow the same designs sample by sample.
    std::array<LinearRamp, 3> toneRampsAtPieceStart;
    int toneTrebleMode = 0;
    // Presence and depth as designed: taken from their ramps at the grid's points.
    FixedGrid<64> designGrid;
    float heldPresence = 0.0f, heldDepth = 0.0f;
    bool toneInitialised = false;
    Biquad sideTo6L6Peak, depthPeak;
    std::array<Biquad, 2> powerPeaks7170;
    std::array<Biquad, 9> powerVoicing7170;
    RampedGain ampOutput;

    // Cabinets and room
    CabDelay cab1Delay, cab2Delay;
    LinearRamp cab1DelayMs, cab2DelayMs, cab1Phase, cab2Phase;
    RampedGain cab1Level, cab2Level;
    // The 25 Hz high-pass and the 80 Hz peak in double: they follow the cabs' convolution, whose
    // rounding depends on how the host cuts its blocks, and in single precision would turn that
    // into a noise of their own (PreciseBiquad).
    PreciseBiquad postCabHighPass, postCabLowPeak;
    Biquad postCabLowPass;
    CombAllpassReverb room;
    LinearRamp roomMix;
    bool roomMixInitialised = false;
    bool settling = false; // the ramps take their targets at once (see AmpChain::restartAfterSilence)

    juce::dsp::ProcessSpec spec{0.0, 0, 0};
    double sampleRate = 0.0;
    bool rateChanged = false;
};
