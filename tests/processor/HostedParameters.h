/*
 * Gives a test suite one processor, built before its first test and destroyed after its last, and
 * reaches its parameters the way a host does. Parameters are found by host index or by id through
 * the value tree state, and text is converted to plain values through each parameter's normalised
 * range. Because the processor is static, a value one test sets is still there for the next test
 * in the suite.
 */
#pragma once

#include "processor/GaldrenAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

/** One processor shared by a suite: the parameters as a host sees them. */
class HostedParameters : public testing::Test
{
public:
    static void SetUpTestSuite() { processor = std::make_unique<GaldrenAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    static const juce::Array<juce::AudioProcessorParameter*>& parameters() { return processor->getParameters(); }

    /* Throws instead of returning null, so a wrong id fails the test with its name rather than
       dereferencing null. */
    static juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* found = processor->valueTreeState.getParameter (id);

        if (found == nullptr)
            throw std::invalid_argument (std::string ("no parameter ") + id);

        return *found;
    }

    static juce::RangedAudioParameter& parameterAt (int index)
    {
        /* Expects an index inside the host list that names a ranged parameter. */
        return *dynamic_cast<juce::RangedAudioParameter*> (parameters()[index]);
    }

    static float plainFromText (const char* id, const juce::String& text)
    {
        auto& p = parameter (id);
        /* Reads the text into a 0..1 value as a host would, then maps that value through the range
           to the plain value. */
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    static juce::String textOfPlain (const char* id, float plain)
    {
        auto& p = parameter (id);
        /* Maps the plain value to 0..1 first, because getText takes a normalised value; 1024
           leaves the text untruncated. */
        return p.getText (p.convertTo0to1 (plain), 1024);
    }

protected:
    /* Declared inline static so that every suite built on this header shares one definition
       without a source file. */
    static inline std::unique_ptr<GaldrenAudioProcessor> processor;
};
