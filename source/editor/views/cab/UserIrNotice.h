#pragma once

#include "editor/views/cab/UserIrScanner.h"

#include <optional>

/** What the player is told after choosing user impulse responses: which files were not loaded
    and why, in the words of a notice (a title and at most five lines of message). Message
    thread or any other; it only builds text.
*/
struct UserIrNotice
{
    juce::String title;
    juce::String message;

    /** The reason in a few words, e.g. "longer than 3 seconds". */
    static juce::String describe (UserIrRefusal, const UserIrFileLimits& limits = {});

    /** After a scan: nothing when every file loaded. chosenPath is the scan's preferred file,
        the one file chosen on its own (empty when a folder or several files were chosen): when
        it was left out the notice names it alone, as nothing else changes. Otherwise it lists
        the first files left out and counts the others. */
    static std::optional<UserIrNotice> afterScan (const UserIrScanner::Result&, const juce::String& chosenPath, const UserIrFileLimits& limits = {});

    /** For a choice that held no .wav, .aif or .aiff file to try: a folder without any, files
        of other kinds, or a file that is not there. */
    static UserIrNotice nothingToLoad (const juce::Array<juce::File>& chosen);

    /** A cabinet that a loaded preset sent back to its first factory IR: the file it named
        (empty when it named none) and why it was left out (nothing: the file is not there). */
    struct PresetCab
    {
        juce::String caption; // "CAB 1"
        juce::String path;
        std::optional<UserIrRefusal> refusal;
    };

    /** After a preset load whose user IRs did not all load: each file and why, then which
        cabinets play factoryName instead. */
    static UserIrNotice presetFellBack (const std::vector<PresetCab>& cabs, const juce::String& factoryName, const UserIrFileLimits& limits = {});

    /** How many left-out files a notice names before it counts the rest. */
    static constexpr int maxNamedFiles = 3;
};
