#pragma once

#include <juce_core/juce_core.h>

/** The editor's settings that outlive the program: one small file per user beside the
    standalone's own settings, <user application data>/GALDREN/Editor.settings. The plug-in,
    which has no settings file of its own, and the standalone share it. Every read loads the file
    afresh and every write saves it at once, so the newest value wins whichever instance or
    process wrote it. Message thread.
*/
struct EditorSettings
{
    static juce::File getFile();

    /** The value kept under key; empty when there is none. */
    static juce::String get (const juce::String& key);

    /** Keeps value under key; creates the file and its folder when needed. */
    static void set (const juce::String& key, const juce::String& value);
};
