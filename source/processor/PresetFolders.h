#pragma once

#include "files/DocumentLimits.h"

#include <juce_core/juce_core.h>

/** The preset folders in the user's application data: root/"Factory" (the general factory set
    and "Default.hux"), root/"Gal" (the second factory set), root/"User" (the user's own presets,
    never touched by the installer) and any folder the user creates. A preset's path key is
    "folder/name" without the ".hux" extension.
*/
struct PresetFolders
{
    static constexpr const char* factoryFolder = "Factory";
    static constexpr const char* galFolder = "Gal";
    static constexpr const char* userFolder = "User";
    static constexpr const char* fileExtension = ".hux";
    static constexpr const char* defaultPresetFileName = "Default.hux";

    /** The largest preset file that is read: far beyond a real preset (tens of kilobytes). */
    static constexpr juce::int64 maxPresetFileBytes = DocumentLimits::presetFileBytes;

    /** <user application data>/huxDSP/Galdren/Presets; not created here. */
    static juce::File presetRootFolder();

    /** "Gal" for the 18 file names of the second factory set (ignoring case), else "Factory". */
    static juce::String getFactoryPresetCategory (const juce::String& fileName);

    /** True when folder exists as a folder afterwards; creates it (with parents) when nothing is there. */
    static bool ensureFolder (const juce::File& folder);

    /** The first path component of a folder text: "\" read as "/", blanks and outer "/" removed. */
    static juce::String cleanFolderName (const juce::String& text);
};
