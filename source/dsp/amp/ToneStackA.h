#pragma once

#include "../shared/Biquad.h"
#include "../shared/LastInputs.h"

/** The glean channel's tone stack: bass shelf, mid peak and treble shelf, knobs 0..10.
    Mono, audio thread. */
class ToneStackA
{
public:
    /** Unity response until the first update(). */
    void makeNeutral() noexcept;
    void invalidateCaches() noexcept;
    void reset() noexcept;

    /** Redesigns the filters whose gain moved; nothing to do when the knobs are as last time
        (a new sample rate comes with invalidateCaches()). */
    void update (double sampleRate, float bass, float mid, float treble) noexcept;

    void processBlock (float* x, int n) noexcept;
    float processSample (float x) noexcept;

    const Biquad& getBass() const noexcept { return bass; }
    const Biquad& getMid() const noexcept { return mid; }
    const Biquad& getTreble() const noexcept { return treble; }

private:
    Biquad bass, mid, treble;
    DesignInputs<1> bassCache, midCache, trebleCache;
    LastInputs<3> knobs;
};
