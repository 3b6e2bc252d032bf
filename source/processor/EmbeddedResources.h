#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The named byte blocks compiled into the program: impulse responses, presets, images and fonts.

    A resource's name is made from its file name: every character that is not an ASCII letter or
    digit becomes "_", and a name starting with a digit gets a leading "_" ("BRONZE I.wav" is
    "BRONZE_I_wav", "00s Chorus Bass.hux" is "_00s_Chorus_Bass_hux"). Names are exact and
    case-sensitive. The index is built on first use and then read-only: any thread.
*/
struct EmbeddedResource
{
    juce::String resourceName;
    juce::String sourceFileName;
    const char* data = nullptr;
    int size = 0;
};

/** The bytes of the named resource and their count; null and 0 for an unknown, empty or null name. */
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

/** The file name the named resource was made from, or null when no resource has that exact name. */
const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);

/** Every non-empty resource whose file name ends with extension (ignoring case), e.g. ".hux",
    in natural order of file names. */
std::vector<EmbeddedResource> listEmbeddedResources (const juce::String& extension);

/** The resource name for a file name, as the index makes it. */
juce::String resourceNameForFile (const juce::String& fileName);
