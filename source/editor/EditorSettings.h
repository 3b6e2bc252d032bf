#pragma once

#include <juce_core/juce_core.h>

/** The editor's settings that outlive the program: one small file per user beside the
    standalone's own settings, <user application data>/GALDREN/Editor.settings. The plug-in,
    which has no settings file of its own, and the standalone share it. Every read loads the file
    afresh and every write saves it at once (only the key it sets), so the newest value wins
    whichever instance or process wrote it. A file that cannot be read is put aside once, and
    said so on the standard error. A read never waits for another program; a write waits at
    most SettingsFile::lockWaitMs for one that holds the file's lock. Message thread.
*/
struct EditorSettings
{
    static juce::File getFile();

    /** The value kept under key; empty when there is none. */
    static juce::String get (const juce::String& key);

    /** Keeps value under key; creates the file and its folder when needed. Empty on success,
        else why it was not saved. */
    static juce::String set (const juce::String& key, const juce::String& value);

    /** Reads the file once: empty, or the sentence saying it could not be read and where it
        was kept. */
    static juce::String checkFile();
};
