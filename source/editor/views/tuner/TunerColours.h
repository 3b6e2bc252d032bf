#pragma once

#include <juce_graphics/juce_graphics.h>

/** The tuner panel's colours. */
namespace TunerColours
{
inline const juce::Colour text { 0xffe6e7e8 };     // the note, and the title in fast mode
inline const juce::Colour accent { 0xff669cbd };   // reference control, title in normal mode
inline const juce::Colour label { 0xff669bbc };    // frequency and cents outside the in-tune flash
inline const juce::Colour meterBlue { 0xff3399ff };
inline const juce::Colour meterGreen { 0xff00e676 };
inline const juce::Colour meterRed { 0xffff4040 };
inline const juce::Colour idleBar { 0xffbabcbe };
} // namespace TunerColours
