#pragma once

#include "dsp/rack/RackDelayLine.h"
#include "dsp/rack/ShimmerVoice.h"
#include "dsp/reverb/CombAllpassReverb.h"
#include "dsp/reverb/LiteReverbCore.h"
#include "dsp/shared/FixedGrid.h"
#include "dsp/shared/LastInputs.h"
#include "dsp/shared/LinearRamp.h"
#include "processor/ParameterSnapshot.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>

/** The reverb of the rack: LiteReverbCore with a predelay that changes length by crossfading
    between two read heads, a shimmer (two octave-up voices into the core plus a comb-and-allpass bloom
    behind it), a tone stage whose cut-offs follow the decay, power and mix ramps, a
    mute-and-recover guard against non-finite wet samples, and an equal-power dry/wet mix.

    Stereo (or mono) in place. prepare() allocates; everything else runs on the audio thread
    without allocating.
*/
class RackReverb
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    /** While settling, every ramp (the core's and the bloom's too) and the predelay take each new
        target at once, as after a long silence. The next process call ends it after the grid
        point at its first sample. */
    void setSettling (bool shouldSettle) noexcept;

    /** Predelay, tone, decay and the developer values; once per block. */
    void updateSettings (const ParameterSnapshot& snapshot) noexcept;

    void setShimmer (float amount) noexcept { shimmerAmount.setTargetValue (amount); }
    void setMix (float newMix) noexcept { mix.setTargetValue (newMix); }
    void setEnabled (bool on) noexcept { power.setTargetValue (on ? 1.0f : 0.0f); }

    /** Switched off: the wet part closes and the reverb resets itself once silent. */
    void beginTail() noexcept;

    /** Switched on (after setEnabled (true)): shimmer and bloom start from silence, the voices
        tuned at once for the tone settings' targets. */
    void start() noexcept;

    /** The sample rate is the one of prepare(); spec is the chain's block spec. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context, const juce::dsp::ProcessSpec& spec) noexcept;

    bool isActive() const noexcept;

private:
    /** The settings go to the core, and the shimmer's decisions are taken, at the points of a
        grid counted from prepare, from the ramps' values there; a call runs in pieces that end
        on them, so that neither depends on how the host cuts its blocks. */
    static constexpr int gridInterval = 64;

    /** The shimmer voices' filters for the tone stage's cut-offs. */
    struct ShimmerCuts
    {
        float low = 0.0f, high = 0.0f;

        static ShimmerCuts of (float highPassHz, float lowPassHz) noexcept;
    };

    /** What the decay (0..1) does besides setting the core's decay: the power that opens the
        tone range, and the fade of the tail extension below a tenth and its two curves. */
    struct DecayShape
    {
        float tone = 0.0f, fade = 1.0f, tailSend = 1.0f, tailMix = 1.0f;

        static DecayShape of (float decay) noexcept;
    };

    /** The core as prepare leaves it once restarted. */
    void setCoreAsPrepared() noexcept;
    /** The ramps' values as prepare leaves them. */
    void setRampsAsPrepared() noexcept;
    /** Clears what the reverb has heard: the lines, filters, modulation, shimmer and grid. */
    void clearRunningState() noexcept;
    /** True once the switched-off reverb has faded out and been reset. */
    bool finishTail() noexcept;
    /** The work at a grid point: the core's settings, the tone filters, the shimmer's retune
        and rest. */
    void updateAtGridPoint() noexcept;
    /** Up to gridInterval samples from offset, within one grid segment. */
    void processPiece (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output, int offset, int numSamples,
                       int numChannels) noexcept;
    void runPredelay (int numSamples, int numChannels) noexcept;
    void retuneShimmer (ShimmerCuts cuts, bool active) noexcept;
    /** Retunes the cleared voices for the tone settings' targets at once. */
    void startShimmerAfresh() noexcept;
    /** Clears the bloom and the voices. */
    void silenceShimmer() noexcept;
    /** The wet signal through the bloom into bloomBuffer; sends holds the shimmer send per sample. */
    void runBloom (const float* sends, int numSamples, int numChannels) noexcept;
    void clearAfterFault() noexcept;
    float headDelay (bool headA) const noexcept { return headA ? delayA : delayB; }

    uint32_t maximumBlockSize = 0, channelCount = 0;
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> wetBuffer, dryBuffer, bloomBuffer, shimmerBuffer;

    // One line per channel, read by heads A and B; the incoming head is read only while the
    // crossfade runs.
    std::array<RackDelayLine, 2> predelayLines;
    int maximumPredelay = 1;

    LiteReverbCore core;
    LiteReverbSettings coreSettings;
    LiteReverbSettings developerSettings; // clamped developer values, in the core's fields
    bool audibleLengthDebug = false;

    CombAllpassReverb bloom;
    CombAllpassReverb::Parameters bloomParameters;
    std::array<ShimmerVoice, 2> shimmer;
    bool voicesResting = false;
    bool sendOn = false; // the shimmer may send somewhere in this grid segment
    int bloomRingLength = 1, bloomQuietSamples = 1; // samples of silence that show the bloom rang out

    LinearRamp shimmerAmount, power, mix, highPassHz, lowPassHz, decayAmount, wetGate, shimmerGain;

    // Powers, cosines and sines of the settings, worked out when those change.
    LastInputs<1> decayShapeInputs, steadyMixAngle;
    DecayShape decayShape;
    float steadyDryGain = 1.0f, steadyWetGain = 0.0f;

    float predelayMsSetting = 22.0f;
    float requestedDelay = 0.0f, lastRequestedDelay = 0.0f;
    int predelayFadeLength = 1, predelayFadeCountdown = 0;
    bool activeHeadIsA = true;
    bool lineSwitchRequested = false;
    float delayA = 0.0f, delayB = 0.0f;

    FixedGrid<gridInterval> grid;
    int retuneHoldLength = 1, retuneHoldCountdown = 0;

    float appliedWindowMs = -1.0f, seenWindowMs = -1.0f;
    ShimmerCuts appliedCuts { -1.0f, -1.0f }, seenCuts { -1.0f, -1.0f };

    // The tone filters' coefficients, worked out again when their cutoffs move by more than 4 Hz
    // and 8 Hz.
    LastInputs<1> highPassCutoff { 4.0f }, lowPassCutoff { 8.0f };
    float highPassCoef = 0.0f, lowPassCoef = 1.0f;
    std::array<float, 2> highPassIn {}, highPassOut {}, lowPassState {};

    std::array<float, 2> lastGoodWet {};
    int recoveryLength = 1, recoveryCountdown = 0;
    bool faultInSegment = false; // a non-finite wet sample since the last grid point
    bool tailRunning = false;
    bool settling = false; // see setSettling()

    friend struct RackReverbProbe; // tests reach the bloom to plant a fault
};
