#pragma once

#include <fftw3.h>

/** Makes FFTW's float and double planners serialise every planning call in the process (JUCE's
    included), once, from whichever thread asks first. Call before making a plan. */
inline void makeFftwPlannersThreadSafe()
{
    static const bool made = [] {
        fftwf_make_planner_thread_safe();
        fftw_make_planner_thread_safe();
        return true;
    }();
    (void) made;
}
