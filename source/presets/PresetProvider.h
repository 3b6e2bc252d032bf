#pragma once

#include "files/AtomicFileWriter.h"

#include <juce_core/juce_core.h>

namespace huxDSP::presets
{
/** The file side of the preset system: maps preset ids ("Folder/Name", or a bare name) to files
    under one root folder, and loads, saves and deletes them. The preset controller does all its
    disk work through this. Message thread.
*/
class Provider
{
public:
    virtual ~Provider() = default;

    virtual juce::File getPresetRootFolder() = 0;

    /** The file of a preset id, which need not exist; an invalid File for an id that does not
        name a file inside the root. Every id that the folder's listing gives finds its file. */
    virtual juce::File getFileForPreset (const juce::String& id) = 0;

    /** A failure says why in a few words that follow "could not be read: " ("it is empty"). */
    virtual juce::Result loadPreset (const juce::String& id) = 0;
    /** Saves the current sound under id. Without overwrite an existing file (found in the same
        step as the write) gives alreadyExists; a failure says why. */
    virtual AtomicFileWriter::Result savePreset (const juce::String& id, bool overwrite) = 0;
    virtual bool deletePreset (const juce::String& id) = 0;
    virtual bool isFactoryPreset (const juce::String& id) = 0;
};
} // namespace huxDSP::presets
