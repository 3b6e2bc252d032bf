/*
 * Picks the folder the user-IR chooser opens in, and stores each choice's folder under the
 * "userIrFolder" editor setting, which startFolder reads back as its second choice.
 */
#include "UserIrChooserFolder.h"

#include "editor/EditorSettings.h"

namespace
{
const juce::String lastFolderKey ("userIrFolder");
} // namespace

juce::File UserIrChooserFolder::commonFolder (const juce::StringArray& paths)
{
    if (paths.isEmpty() || ! juce::File::isAbsolutePath (paths[0]))
        return {};

    // Starts at the first file's folder and climbs until every path lies beneath it: /a/b/x.wav
    // and /a/c/y.wav give /a/b, then /a.
    auto folder = juce::File (paths[0]).getParentDirectory();

    for (const auto& path : paths)
    {
        if (! juce::File::isAbsolutePath (path))
            return {};

        while (! juce::File (path).isAChildOf (folder))
        {
            const auto parent = folder.getParentDirectory();

            // Reaching the root, whose parent is itself, ends the climb there.
            if (parent == folder)
                return folder;

            folder = parent;
        }
    }

    return folder;
}

juce::File UserIrChooserFolder::startFolder (const juce::StringArray& bankPaths)
{
    if (const auto bankFolder = commonFolder (bankPaths); bankFolder.isDirectory())
        return bankFolder;

    if (const auto last = EditorSettings::get (lastFolderKey); juce::File::isAbsolutePath (last) && juce::File (last).isDirectory())
        return juce::File (last);

    if (const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); documents.isDirectory())
        return documents;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void UserIrChooserFolder::remember (const juce::Array<juce::File>& chosen)
{
    if (chosen.isEmpty())
        return;

    const auto& first = chosen.getFirst();
    // Only the first chosen item counts, and a file gives its parent folder.
    EditorSettings::set (lastFolderKey, (first.isDirectory() ? first : first.getParentDirectory()).getFullPathName());
}
