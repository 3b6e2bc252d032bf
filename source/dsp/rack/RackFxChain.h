#pragma once

#include "dsp/rack/RackChorus.h"
#include "dsp/rack/RackDelay.h"
#include "dsp/rack/RackReverb.h"
#include "dsp/shared/LastInputs.h"
#include "dsp/shared/LinearRamp.h"
#include "processor/ParameterSnapshot.h"

#include <juce_dsp/juce_dsp.h>

/** The rack of time effects on the stereo signal after the amp chains: delay, chorus (pre),
    reverb, chorus (post).

    Turns the parameter snapshot into the settings of each block, detects power-on, power-off
    and transport-start edges, converts a synced delay division into milliseconds and fades
    between the untouched input and the processed output when the effects tab is bypassed.
    Audio thread only after prepare(); nothing allocates after it.
*/
class RackFxChain
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    /** Pushes every setting; detects the power and transport edges since the previous call. */
    void updateSettings (const ParameterSnapshot& snapshot, const juce::dsp::ProcessSpec& spec) noexcept;

    /** Processes one block in place. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context, const juce::dsp::ProcessSpec& spec, const ParameterSnapshot& snapshot) noexcept;

    /** False when the rack can be skipped: the block would pass unchanged. */
    bool isActive (const ParameterSnapshot& snapshot) const noexcept;

    /** Delay time for the snapshot: the synced division at the host tempo (or the last valid
        tempo), or the free time; 20..2000 ms. Remembers a valid host tempo. */
    double delayTimeMs (const ParameterSnapshot& snapshot) noexcept;

    const RackDelay& getDelay() const noexcept { return delay; }
    const RackChorus& getChorus() const noexcept { return chorus; }

private:
    double sampleRate = 0.0;
    uint32_t maximumBlockSize = 0;
    LinearRamp bypassMix;
    juce::AudioBuffer<float> dryBuffer;
    bool previousDelayOn = false, previousReverbOn = false, previousChorusOn = false;
    bool previousModMode = false, previousStereoMode = false;
    int previousDivision = 0;
    bool previousSync = false;
    double tempoBpm = 120.0;
    LastInputs<1> delayLevelDb; // the delay's level gain, worked out when the level moves
    float delayLevelGain = 1.0f;

    RackDelay delay;
    RackReverb reverb;
    RackChorus chorus;
};
