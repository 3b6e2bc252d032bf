#pragma once

#include <juce_core/juce_core.h>

/** The text with every run of white space made one blank " " and both ends trimmed; an empty
    text comes back as it is. White space is a fixed set, the same in every locale (a plug-in runs
    in the "C" locale, where the C library knows only ASCII): tab, line feed, vertical tab, form
    feed, carriage return, space, U+1680, U+2000 to U+200A, U+2028, U+2029, U+205F and U+3000, and
    also the no-break spaces U+00A0, U+2007 and U+202F. */
juce::String normaliseSpaces (const juce::String& text);
