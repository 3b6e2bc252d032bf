#include "support/XErrorTolerance.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // CTest marks the tests that need the keyboard focus or the real pointer; when the test
    // script has put up a display for them alone, they run there. JUCE opens the display later.
    if (std::getenv ("GALDREN_USE_FOCUS_DISPLAY") != nullptr)
        if (const char* display = std::getenv ("GALDREN_FOCUS_DISPLAY"))
            setenv ("DISPLAY", display, 1);

    juce::ScopedJuceInitialiser_GUI juce;
    tolerateXErrors();
    return RUN_ALL_TESTS();
}
