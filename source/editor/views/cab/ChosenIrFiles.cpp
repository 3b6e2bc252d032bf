/*
 * Turns files and folders picked by the user into a list of impulse-response paths. Folders are
 * walked depth first through subfolders. Each path is kept once, hidden and dot-named files are
 * skipped, and one folder reached twice through links is walked once. The collection stops at
 * maxChosenFiles kept paths or maxWalkEntries listed entries. A single chosen file pulls in the
 * files beside it. Only .wav, .aif and .aiff paths survive the final filter.
 */
#include "ChosenIrFiles.h"

#include <cstdlib>
#include <set>
#include <string>

namespace
{
// One Collector serves a whole call, so its path cap, entry budget and visited set hold across
// every chosen item.
class Collector
{
public:
    juce::StringArray paths;

    bool isFull() const noexcept { return paths.size() >= maxChosenFiles; }

    void addFile (const juce::File& file)
    {
        const auto path = file.getFullPathName();

        if (isFull() || path.isEmpty() || file.isDirectory() || ! file.exists() || file.isHidden() || file.getFileName().startsWithChar ('.') || paths.contains (path))
            return;

        paths.add (path);
    }

    /** Every file beneath folder, subfolders included, depth first in the order listed. */
    void addFolderTree (const juce::File& folder)
    {
        if (! enterOnce (folder))
            return;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            // Once the budget is spent, each enclosing loop decrements again, sees a negative
            // count and returns, so the whole walk unwinds.
            if (isFull() || --entriesLeft < 0)
                return;

            if (entry.isDirectory())
                addFolderTree (entry.getFile());
            else
                addFile (entry.getFile());
        }
    }

    /** The files directly inside folder. */
    void addFolderFiles (const juce::File& folder)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        {
            if (isFull() || --entriesLeft < 0)
                return;

            addFile (entry.getFile());
        }
    }

private:
    /** False for a folder whose real path was entered before (or that has none). */
    bool enterOnce (const juce::File& folder)
    {
        // Passing nullptr makes realpath allocate the result, so it is copied into the key and
        // then freed.
        auto* real = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr);

        // A folder whose real path cannot be resolved is skipped.
        if (real == nullptr)
            return false;

        const std::string key (real);
        std::free (real);
        return visited.insert (key).second;
    }

    std::set<std::string> visited;
    int entriesLeft = maxWalkEntries;
};
} // namespace

bool hasIrFileExtension (const juce::String& path)
{
    // The extension is lower-cased, so "Room.WAV" passes as ".wav".
    const auto extension = juce::File::createFileWithoutCheckingPath (path).getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".aif" || extension == ".aiff";
}

ChosenIrFiles collectChosenIrFiles (const juce::Array<juce::File>& chosen)
{
    ChosenIrFiles result;

    // The preferred path is set only when exactly one item was chosen and it is an existing file.
    if (chosen.size() == 1 && chosen.getFirst().existsAsFile())
        result.preferredPath = chosen.getFirst().getFullPathName();

    Collector collector;
    auto choseFolder = false;

    for (const auto& item : chosen)
    {
        if (item.isDirectory())
        {
            choseFolder = true;
            collector.addFolderTree (item);
        }
        else
        {
            collector.addFile (item);
        }
    }

    // One file stands for its whole folder.
    if (! choseFolder && collector.paths.size() == 1 && juce::File (collector.paths[0]).existsAsFile())
        collector.addFolderFiles (juce::File (collector.paths[0]).getParentDirectory());

    // Non-IR files are dropped only here, after the caps have counted them.
    for (const auto& path : collector.paths)
        if (hasIrFileExtension (path))
            result.paths.add (path);

    return result;
}
