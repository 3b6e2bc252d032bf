#pragma once

#include "../shared/LinearRamp.h"
#include "SegmentPeak.h"

/** Power-supply sag of the power amp: the gain dips with the amp envelope down to a floor
    set by the sag amount (0..10), and a slow makeup gain restores the average level.
    The glean channel's sag has memory (fast/slow recovery, long-term level); the 7170's
    follows the envelope directly. The level bookkeeping (the glean's long-term level and
    silence test, the 7170's average gain) runs once per segment of SegmentPeak::length samples
    counted from reset, on the segment before, so the sound does not depend on how the host
    cuts its blocks. Mono, audio thread. */
class PowerSag
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    /** While settling, the switch and gain ramps take each new target at once. */
    void setSettling (bool shouldSettle) noexcept;

    /** env: amp envelope per sample; sag: sag amount per sample. */
    void processGlean (float* x, int n, const float* env, const float* sag) noexcept;
    /** active: some sag amount of the block exceeds 0.01. */
    void process7170 (float* x, int n, const float* env, const float* sag, bool active) noexcept;

    float getGainState() const noexcept { return gainState; }
    const LinearRamp& getMakeup() const noexcept { return makeup; }

private:
    float fastCoefficient = 0.0f, slowCoefficient = 0.0f, longTermCoefficient = 0.0f, envelopeCoefficient = 0.0f;
    float gainState = 1.0f, longTermDb = 0.0f, envelope50 = 0.0f;
    bool quiet = true;
    SegmentPeak segment;
    // The 7170's gains and floors summed over the running segment, and how many.
    float gainSum = 0.0f, floorSum = 0.0f;
    int summed = 0;
    LinearRamp makeup;

    void startGleanSegment() noexcept;
    void start7170Segment() noexcept;
    void applyMakeup (float* x, int n) noexcept;
};
