#pragma once

#include "../shared/Biquad.h"
#include "../shared/LastInputs.h"

#include <array>

/** The 7170 channel's tone stack, split around the gain stages: a low part (cut and boost
    shelves) inside the preamp, a movable mid filter, and a high peak, low peak and treble
    filter after the power amp. Knobs 0..10; treble mode 0 "BELL", 1 "SHELF". Mono, audio thread. */
class ToneStackB
{
public:
    /** The neutral (unity gain) designs. */
    void designNeutral (double sampleRate) noexcept;
    void invalidateCaches() noexcept;
    void reset() noexcept;

    /** Redesigns the filters whose inputs moved; nothing to do when the knobs are as last time
        (a new sample rate comes with invalidateCaches()). */
    void update (double sampleRate, float bassKnob, float midKnob, float trebleKnob, int trebleMode) noexcept
    {
        updateLow (sampleRate, bassKnob);
        updateMid (sampleRate, midKnob);
        updatePostPower (sampleRate, bassKnob, trebleKnob, trebleMode);
    }

    /** update() for one part of the stack. A design is skipped while its inputs stay within a
        tolerance of the last designed ones, so a part's designs depend on the values it was
        given before: while the knobs glide, each part takes them sample by sample in a pass of
        its own, which gives it the same values in every cut of the host's blocks. */
    void updateLow (double sampleRate, float bassKnob) noexcept;
    void updateMid (double sampleRate, float midKnob) noexcept;
    void updatePostPower (double sampleRate, float bassKnob, float trebleKnob, int trebleMode) noexcept;

    void processLowBlock (float* x, int n) noexcept;
    float processLowSample (float x) noexcept;
    void processMidBlock (float* x, int n) noexcept;
    float processMidSample (float x) noexcept { return mid.processSample (x); }
    /** The high peak, low peak and treble filters that follow the power amp, in order. */
    std::array<Biquad*, 3> getPostPowerFilters() noexcept { return {&highPeak, &lowPeak, &treble}; }

    const Biquad& getLowCut() const noexcept { return lowCut; }
    const Biquad& getLowBoost() const noexcept { return lowBoost; }
    const Biquad& getMid() const noexcept { return mid; }
    const Biquad& getHighPeak() const noexcept { return highPeak; }
    const Biquad& getLowPeak() const noexcept { return lowPeak; }
    const Biquad& getTreble() const noexcept { return treble; }

private:
    Biquad lowCut, lowBoost, mid, highPeak, lowPeak, treble;
    DesignInputs<1> lowCutCache, lowBoostCache, highPeakCache, lowPeakCache;
    DesignInputs<2> midCache, trebleCache;
    LastInputs<1> lowInputs, midInputs;
    LastInputs<3> postPowerInputs;
};
