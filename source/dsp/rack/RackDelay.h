#pragma once

#include "dsp/rack/RackDelayLine.h"
#include "dsp/shared/Biquad.h"
#include "dsp/shared/LastInputs.h"
#include "dsp/shared/LinearRamp.h"
#include "dsp/shared/PreciseBiquad.h"
#include "dsp/shared/TptStateVariableFilter.h"

#include <array>
#include <juce_dsp/juce_dsp.h>
#include <vector>

/** The rack's stereo modulated delay.

    Feedback runs through a high-pass, a soft saturator and a low-pass; dry and wet meet in an
    equal-power mix, and the level scales the whole output. Tempo-synced division changes and
    modulation or stereo changes jump between read positions with a 50 ms crossfade. Times are
    milliseconds at the interface and samples inside. Audio thread only after prepare().
*/
class RackDelay
{
public:
    /** Length of each delay division choice in quarter-note beats. */
    static constexpr std::array<double, 14> delayDivisionBeats {
        4.0, 3.0, 2.0, 4.0 / 3.0, 1.5, 1.0, 2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0, 0.375, 0.25, 1.0 / 6.0, 0.125
    };

    /** Delay times the delay plays, in milliseconds. */
    static constexpr double minTimeMs = 20.0, maxTimeMs = 2000.0;

    /** What the feedback loop does to each echo on its way round: the level it writes back and
        the drive into the saturator. Feedback above 1 drives the loop past unity. */
    struct Regeneration
    {
        float gain = 0.0f;
        float drive = 1.0f;

        /** The level an echo comes back at, for echoes small enough to pass the saturator
            unchanged; at 1 or above the echoes never die away. */
        float echoGain() const noexcept { return gain * drive; }
    };

    static Regeneration regenerationFor (float feedback) noexcept
    {
        const auto f = juce::jlimit (0.0f, 1.5f, feedback);

        if (f <= 1.0f)
            return { f * 0.98f, 1.0f };

        const auto e = juce::jlimit (0.0f, 1.0f, (f - 1.0f) * 2.0f);
        return { 0.98f + 0.014999986f * e, std::min (1.0f + 2.0f * e, 1.5f) };
    }

    /** Kinds of requested time jumps. */
    enum TimeChange
    {
        divisionChange = 0,
        modulationChange = 1,
        stereoChange = 2
    };

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    /** While settling, every ramp takes each new target at once, as after a long silence. */
    void setSettling (bool shouldSettle) noexcept;

    /** Values arrive clamped: time 20..2000 ms, mix 0..1, feedback 0..1.5, linear level gain,
        modulation depth 0..1. */
    void setParameters (float timeMs, float mix, float feedback, float levelGain, float modDepth, bool synced) noexcept;

    /** Asks for a crossfaded jump to delaySamples; a request waits for a running crossfade. */
    void requestTime (float delaySamples, int kind) noexcept;

    /** Keeps the feedback low-pass at its lower cutoff for numSamples (with a synced division change). */
    void holdLowPass (int numSamples) noexcept { lowPassHold = numSamples; }

    void beginFadeOut() noexcept { fadingOut = true; }

    /** Power-on: empty lines, wet part muted until the first echo arrives. */
    void start() noexcept;

    void setEnabled (bool on) noexcept;

    /** vibrato: "Vibrato" modulation (else "Chorus"); stereo: "Stereo" voicing (else "Mono"). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context, bool vibrato, bool stereo) noexcept;

    bool isActive() const noexcept;

    float getTargetDelay() const noexcept { return targetDelay; }
    float getTimeMsTarget() const noexcept { return timeMs.getTargetValue(); }
    bool isCrossfading() const noexcept { return fadeCountdown > 0; }

private:
    /** What holds through a call without a crossfade, a duck, a gate or a moving ramp. */
    struct SteadyCall
    {
        std::array<const float*, 5> sines; // as process() fills them
        float spread, wanderSamples, delay, maxDelay;
        std::array<float, 2> amplitudes;
        Regeneration feedbackLoop;
        float writeGain, echoGain, haasShare, dryGain, wetMixGain;
    };

    /** The per-sample loop of such a call, in chunks: the read taps of a chunk first, as
        batches, then the loop through the lines, then the wet path. */
    template <int numChannels>
    void processSteadily (const SteadyCall& call, const std::array<float*, 2>& channel, int n, std::array<PreciseBiquad, 2>& highPasses,
                          std::array<float, 2>& limiterGains) noexcept;

    /** The feedback low-pass of one channel's sample; a non-finite result resets it and gives 0. */
    float lowPassed (int channel, float sample) noexcept;
    void setLowPassCutoff (float hz) noexcept;

    void clearState() noexcept;
    void skipRamps (int numSamples) noexcept;
    int samplesFor (double seconds) const noexcept;

    uint32_t maximumBlockSize = 0;
    std::array<RackDelayLine, 2> lines;
    std::array<PreciseBiquad, 2> feedbackHighPass; // 60 Hz: in double (PreciseBiquad)
    RackDelayLine haasLine;
    int haasDelay = 1;
    TptStateVariableFilter feedbackLowPass;
    float lowPassCutoff = 7000.0f;

    std::array<float, 2> lfoPhase {}, wanderPhase {};
    std::vector<float> sineRows; // the block's LFO and wander sines, a row of samples each
    std::vector<float> rampRows; // the ramps' values at each sample of the block, a row each

    LinearRamp timeMs, power, mix, feedback, levelGain, modDepth, stereoSpread, lfoRateHz;
    LinearRamp echoFadeIn, fastChangeDuck, syncFadeDuck, divisionFadeDuck, zeroCrossGate, changeActivity;
    LinearRamp haasMix, feedbackHold;

    bool synced = false;
    bool previousStereoMode = false;
    int previousChannels = 0;
    bool fadingOut = false;
    bool awaitingEcho = false;

    float baseDelay = 0.0f, clampedBase = 0.0f, targetDelay = 0.0f, fadeFrom = 0.0f, fadeTo = 0.0f;
    int fadeLength = 1, fadeCountdown = 0, holdCountdown = 0, holdExtra = 1;
    bool pending = false;
    float pendingDelay = 0.0f;
    int pendingKind = 0, fadeKind = 0;
    int lowPassHold = 0, fastChangeHold = 0;
    std::array<bool, 2> gateWaiting {};
    std::array<int, 2> gateWaitCountdown {};
    std::array<float, 2> previousWet {};

    LastInputs<1> steadyMix; // the mix times the power at the start of the last call
    float steadyDryGain = 1.0f, steadyWetGain = 0.0f;

    double sampleRate = 44100.0;
    float limiterRelease = 0.0f;
    std::array<float, 2> limiterGain { 1.0f, 1.0f };
};

// Inline: the rack asks these at every call.
inline void RackDelay::setEnabled (bool on) noexcept
{
    power.setTargetValue (on ? 1.0f : 0.0f);
    feedbackHold.setTargetValue (on && ! fadingOut ? 1.0f : 0.0f);
}

inline bool RackDelay::isActive() const noexcept
{
    return fadingOut || power.isSmoothing() || power.getTargetValue() > 1.0e-4f;
}
