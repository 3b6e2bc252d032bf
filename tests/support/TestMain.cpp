#include "support/XErrorTolerance.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    tolerateXErrors();
    return RUN_ALL_TESTS();
}
