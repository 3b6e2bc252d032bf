#pragma once

#include "../shared/LastInputs.h"
#include "../shared/LinearRamp.h"

/** Downward noise gate on a mean-square envelope, with hold and a 0.1 ms attack.

    A threshold knob T (dB, on below -0.05) opens the gate when the envelope exceeds
    (-100 - T) dB and closes it 6 dB lower after a 20 ms hold. The mix ramp fades the gate in
    and out when it is switched. Mono, audio thread. */
class NoiseGate
{
public:
    /** Sizes the mix ramp and the time constants; ends in reset(). */
    void prepare (double sampleRate) noexcept;

    /** Hold, envelope and attack constants for the sample rate. */
    void setTimeConstants (double sampleRate) noexcept;

    /** Open, unity gain, empty envelope; the mix returns to 0 and snaps on the next setThreshold(). */
    void reset() noexcept;
    /** While settling, the mix takes each new target at once, and a threshold set then leaves
        the gate as a long silence does: closed when it is on. */
    void setSettling (bool shouldSettle) noexcept;

    /** The first call after reset jumps the mix to the switch state, later calls glide. */
    void setThreshold (float thresholdDb) noexcept;

    void process (float* x, int n, float releaseSeconds) noexcept;

    float getGain() const noexcept { return gain; }
    bool isOpen() const noexcept { return open; }
    const LinearRamp& getMix() const noexcept { return mix; }

private:
    double rate = 48000.0;
    float threshold = 0.0f;
    float envelope = 0.0f, gain = 1.0f, gainTarget = 1.0f;
    int holdCounter = 0;
    bool open = true;
    float envelopeCoefficient = 0.0f, attackCoefficient = 0.0f;
    int holdLength = 0;
    LinearRamp mix;
    bool mixInitialised = false;
    bool settling = false; // see setSettling: the next threshold also sets the gate as a long silence leaves it

    // Worked out again only when the release time (or the rate) or the threshold changes.
    LastInputs<1> releaseInputs, levelInputs;
    float releaseCoefficient = 0.0f, openLevel = 0.0f, closeLevel = 0.0f;

    bool isOn() const noexcept { return threshold < -0.05f; }
};
