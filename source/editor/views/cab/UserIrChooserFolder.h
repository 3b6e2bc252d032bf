#pragma once

#include <juce_core/juce_core.h>

/** Where the user-IR file chooser opens: the folder that holds the user bank's files, else the
    folder of the last choice (kept in the editor's settings, so it lasts from one run to the
    next), else the user's documents folder (the home folder when there is none). A folder that
    no longer exists is passed over. Message thread.
*/
struct UserIrChooserFolder
{
    /** bankPaths: the full paths of the user bank's files. */
    static juce::File startFolder (const juce::StringArray& bankPaths);

    /** Keeps the folder of a choice for the next chooser: a chosen folder itself, else the
        folder of the first chosen file. */
    static void remember (const juce::Array<juce::File>& chosen);

    /** The deepest folder that holds every path, beneath it or directly; none without paths. */
    static juce::File commonFolder (const juce::StringArray& paths);
};
