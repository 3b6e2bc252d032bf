#pragma once

#include "dsp/rack/DualChorus.h"
#include "dsp/rack/RackDelayLine.h"
#include "dsp/shared/Biquad.h"
#include "dsp/shared/LastInputs.h"
#include "dsp/shared/LinearRamp.h"

#include <array>
#include <juce_dsp/juce_dsp.h>
#include <limits>

/** The rack's chorus: two slightly detuned chorus engines (one per channel) give a fully wet
    signal that is darkened by a high shelf, widened on the right and mixed with the dry signal
    by an equal-power crossfade.

    It runs before the reverb ("Pre") or after it ("Post") and moves between the two without a
    click: fade out, reset, switch, wait for the lines to refill, fade in. Audio thread only
    after prepare().
*/
class RackChorus
{
public:
    /** Engine rates (Hz) and depths (0..1) for the rate (0..10) and depth (0..1) parameters. */
    struct EngineSettings
    {
        float leftRate, leftDepth, rightRate, rightDepth;
    };

    static EngineSettings engineSettings (float rate, float depth) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    /** While settling, every ramp takes each new target at once, as after a long silence. The
        next process call ends it before its first sample. */
    void setSettling (bool shouldSettle) noexcept;

    void setLevels (float rate, float depth, float mix) noexcept;
    void setEnabled (bool on) noexcept;

    /** post: after the reverb. An audible chorus fades out first; the switch completes in
        finishPositionSwitch(). */
    void requestPosition (bool post) noexcept;

    /** Completes a requested switch once faded out; call before deciding the block order. */
    void finishPositionSwitch() noexcept;

    /** Samples until a requested switch can complete (the rest of the fade-out); a large number
        while none is pending. The rack ends its block there, so that the switch lands on the
        same sample however the host cuts its blocks. */
    int samplesToPositionSwitch() const noexcept;

    /** Runs the engines without output until their lines have filled, then fades in. */
    void beginWarmUp() noexcept;
    void beginFadeOut() noexcept { fadingOut = true; }

    /** Power-on: cancels a fade-out and warms up, keeping the state. */
    void start() noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    bool isActive() const noexcept;
    bool isPost() const noexcept { return position; }
    float getWidthTarget() const noexcept { return width.getTargetValue(); }

private:
    static constexpr float centreDelayMs = 25.0f;
    static constexpr float chorusFeedback = 0.25f;

    void switchNow (bool post) noexcept;
    void clearWetState() noexcept;
    int samplesForMs (float ms) const noexcept;

    /** No ramp moves and the wet part is (and stays) inaudible. */
    bool restsSilent() const noexcept;

    /** Fills the ramp rows (the width and the mix angle) for samples from..to, in which no count
        ends, and sums the input image; true when the mix angle moved. */
    bool runRamps (int from, int to) noexcept;

    uint32_t maximumBlockSize = 0;
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> dryBlock, wetBlock;
    std::array<Biquad, 2> wetShelf;
    DualChorus engines;
    RackDelayLine widthLine;
    int widthDelay = 1;

    LinearRamp mix, enable, positionFade, width;
    bool settling = false; // see setSettling: a start then skips the warm-up
    bool levelsKnown = false; // the engines took levels since the last reset
    int switchWait = 0;
    bool switchWaiting = false;
    bool position = false, switchPending = false, pendingPosition = false, positionKnown = false;
    bool fadingOut = false, enabled = false, warmingUp = false;
    int warmUpLeft = 0;

    // The equal-power gains while their ramps hold, worked out when the mix angle changes.
    LastInputs<1> steadyAngle;
    float steadyDryGain = 1.0f, steadyWetGain = 0.0f;

    // The input image (mono or stereo) is judged on stretches counted from the reset.
    int imageLeft = 0;
    float imageDifference = 0.0f, imageSum = 0.0f;
};

// Inline: the rack asks these at every call.
inline void RackChorus::setEnabled (bool on) noexcept
{
    if (on)
    {
        enabled = true;

        // During a warm-up the enable ramp rises when the warm-up ends.
        if (! warmingUp && warmUpLeft <= 0)
            enable.setTargetValue (1.0f);

        return;
    }

    enabled = warmingUp = false;
    warmUpLeft = 0;
    enable.setTargetValue (0.0f);
}

inline int RackChorus::samplesToPositionSwitch() const noexcept
{
    return switchPending ? positionFade.getRemainingSteps() : std::numeric_limits<int>::max();
}

inline bool RackChorus::isActive() const noexcept
{
    // A mix glide alone is not heard while the chorus is off: it waits for the next start,
    // rather than running the engines from whenever the settings came.
    return fadingOut || warmingUp || warmUpLeft > 0 || enabled
           || enable.isSmoothing() || positionFade.isSmoothing()
           || enable.getTargetValue() > 1.0e-4f;
}
