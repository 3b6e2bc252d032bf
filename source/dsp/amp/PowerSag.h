#pragma once

#include "../shared/LinearRamp.h"

/** Power-supply sag of the power amp: the gain dips with the amp envelope down to a floor
    set by the sag amount (0..10), and a slow makeup gain restores the average level.
    The glean channel's sag has memory (fast/slow recovery, long-term level); the 7170's
    follows the envelope directly. Mono, audio thread. */
class PowerSag
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** env: amp envelope per sample; sag: sag amount per sample; peak: block peak. */
    void processGlean (float* x, int n, const float* env, const float* sag, float peak) noexcept;
    /** active: some sag amount of the block exceeds 0.01. */
    void process7170 (float* x, int n, const float* env, const float* sag, bool active) noexcept;

    float getGainState() const noexcept { return gainState; }
    const LinearRamp& getMakeup() const noexcept { return makeup; }

private:
    float fastCoefficient = 0.0f, slowCoefficient = 0.0f, longTermCoefficient = 0.0f, envelopeCoefficient = 0.0f;
    float gainState = 1.0f, longTermDb = 0.0f, envelope50 = 0.0f;
    LinearRamp makeup;

    void applyMakeup (float* x, int n) noexcept;
};
