#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_INTEL && JUCE_USE_SSE_INTRINSICS
#include <xmmintrin.h>
#endif

/** Treats denormals as zero and flushes them for its scope (the FTZ and DAZ bits that
    juce::ScopedNoDenormals sets), writing the control register only when the bits are not
    already set, and then putting back what it found. Nested in a scope that set them, as every
    stage is within the processor's block, it costs one read instead of two writes. Audio thread. */
class ScopedFlushDenormals
{
public:
#if JUCE_INTEL && JUCE_USE_SSE_INTRINSICS
    ScopedFlushDenormals() noexcept
        : previous (_mm_getcsr())
    {
        if (! alreadySet())
            _mm_setcsr (previous | flushBits);
    }

    ~ScopedFlushDenormals()
    {
        if (! alreadySet())
            _mm_setcsr (previous);
    }

private:
    static constexpr unsigned int flushBits = 0x8040; // FTZ | DAZ

    bool alreadySet() const noexcept { return (previous & flushBits) == flushBits; }

    unsigned int previous;
#else
private:
    juce::ScopedNoDenormals noDenormals;
#endif

    JUCE_DECLARE_NON_COPYABLE (ScopedFlushDenormals)
};
