#pragma once

#include "dsp/rack/RackChorus.h"
#include "dsp/rack/RackDelay.h"
#include "dsp/rack/RackReverb.h"
#include "dsp/shared/FixedGrid.h"
#include "dsp/shared/LastInputs.h"
#include "dsp/shared/LinearRamp.h"
#include "processor/ParameterSnapshot.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The rack of time effects on the stereo signal after the amp chains: delay, chorus (pre),
    reverb, chorus (post).

    Turns the parameter snapshot into the settings of each block, detects power-on and
    power-off edges, converts a synced delay division into milliseconds (gliding to a
    new host tempo) and fades between the untouched input and the processed output when the
    effects tab is bypassed. The bypass fade runs per sample, a chorus position switch lands on
    the sample where the chorus has faded out and the tempo glide is read on a grid counted from
    its start, so none of them depends on how the host cuts its blocks. Audio thread only after
    prepare(); nothing allocates after it.
*/
class RackFxChain
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    /** While settling, the effects' ramps and the bypass mix take each new target at once, as
        after a long silence. */
    void setSettling (bool shouldSettle) noexcept;

    /** Pushes every setting; detects the power edges since the previous call. */
    void updateSettings (const ParameterSnapshot& snapshot, const juce::dsp::ProcessSpec& spec) noexcept;

    /** updateSettings for a snapshot whose settings are those of the previous call (the host's
        tempo may differ): the settings pushed then stand and are not pushed again,
        unless a reset came since. (An effect that has stopped and cleared itself runs again only
        after a call that switches it on, which pushes them.) */
    void followSettings (const ParameterSnapshot& snapshot, const juce::dsp::ProcessSpec& spec) noexcept;

    /** Processes one block in place, at most the prepared block size. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context, const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& snapshot) noexcept;

    /** False when the rack can be skipped: the block would pass unchanged. */
    bool isActive (const ParameterSnapshot& snapshot) const noexcept;

    /** Delay time for the snapshot: the synced division at the host tempo (or the last valid
        tempo), or the free time; 20..2000 ms. Remembers a valid host tempo. */
    double delayTimeMs (const ParameterSnapshot& snapshot) noexcept;

    const RackDelay& getDelay() const noexcept { return delay; }
    const RackChorus& getChorus() const noexcept { return chorus; }

private:
    /** Remembers a valid host tempo of the snapshot; returns the tempo the host asks for. */
    double hostTempo (const ParameterSnapshot& snapshot) noexcept;
    static double delayTimeMsAt (double bpm, const ParameterSnapshot& snapshot) noexcept;
    void setDelayParameters (const ParameterSnapshot& snapshot) noexcept;
    void resetTempo() noexcept;
    void forgetPowerStates() noexcept;
    bool tempoGliding() const noexcept;
    void applySettings (const ParameterSnapshot& snapshot, const juce::dsp::ProcessSpec& spec, bool push) noexcept;

    /** The effects in their order, on a part of the block in which the chorus stays put. */
    void processEffects (juce::dsp::AudioBlock<float> block, const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& snapshot) noexcept;
    /** The delay, in pieces that end on the tempo glide's grid while it glides. */
    void processDelay (juce::dsp::AudioBlock<float> block, const ParameterSnapshot& snapshot) noexcept;

    double sampleRate = 0.0;
    uint32_t maximumBlockSize = 0;
    LinearRamp bypassMix;
    juce::AudioBuffer<float> dryBuffer;
    std::vector<float> bypassValues;
    bool previousDelayOn = false, previousReverbOn = false, previousChorusOn = false;
    bool previousModMode = false, previousStereoMode = false;
    int previousDivision = 0;
    bool previousSync = false;
    double tempoBpm = 120.0;
    // A new host tempo glides in; the delay takes the glide's value on a grid counted from its
    // start. The glide steps at the grid points, by the samples it owes since the last one.
    LinearRamp tempoGlide;
    float glidedBpm = 120.0f;
    float delayParametersBpm = 0.0f; // the glided tempo the delay's settings were last pushed at
    // The delay takes the glide's value every 128 samples, counted from the glide's start: its
    // own time ramp glides in between.
    FixedGrid<128> tempoGrid;
    int tempoStepsOwed = 0;
    bool tempoKnown = false;
    LastInputs<1> delayLevelDb; // the delay's level gain, worked out when the level moves
    bool settingsPushed = false; // since the last reset
    float delayLevelGain = 1.0f;

    RackDelay delay;
    RackReverb reverb;
    RackChorus chorus;
};
