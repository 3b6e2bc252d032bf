/*
 * Builds the title and message text for user-IR load problems from scan results, preset fallbacks
 * and empty choices. describe turns one refusal into a short phrase that the per-file lines of
 * every notice reuse. listRefused names at most maxNamedFiles files and counts the rest.
 */
#include "UserIrNotice.h"

#include "presets/PresetNames.h"

#include <cmath>

namespace
{
const juce::String keepsTheCabs ("Both cabs keep what they play.");

using huxDSP::presets::quoteName;

/** A limit as the player reads it: "3", "2.5". */
juce::String number (double value)
{
    // Whole values go through an integer so they print with no fractional part: 3.0 gives "3",
    // while 2.5 gives "2.5".
    return value == std::floor (value) ? juce::String ((juce::int64) value) : juce::String (value);
}

juce::String files (int count)
{
    // Singular only for exactly one, so 0 gives "0 files".
    return juce::String (count) + (count == 1 ? " file" : " files");
}

UserIrNotice chosenFileRefused (const juce::String& fileName, UserIrRefusal refusal, const UserIrFileLimits& limits)
{
    return { "IR not loaded", quoteName (fileName) + " was not loaded: " + UserIrNotice::describe (refusal, limits) + ".\n" + keepsTheCabs };
}

/** The first refused files, one a line with the reason, and how many more there are. */
juce::String listRefused (const std::vector<UserIrScanner::Refused>& refused, const UserIrFileLimits& limits)
{
    juce::StringArray lines;
    // Example: five refused files give three named lines, then "and 2 more.".
    const auto named = juce::jmin ((int) refused.size(), UserIrNotice::maxNamedFiles);

    for (int i = 0; i < named; ++i)
        lines.add (juce::File (refused[(size_t) i].path).getFileName() + " (" + UserIrNotice::describe (refused[(size_t) i].refusal, limits) + ")");

    if ((int) refused.size() > named)
        lines.add ("and " + juce::String ((int) refused.size() - named) + " more.");

    return lines.joinIntoString ("\n");
}
} // namespace

juce::String UserIrNotice::describe (UserIrRefusal refusal, const UserIrFileLimits& limits)
{
    switch (refusal)
    {
        case UserIrRefusal::unreadable:
            return "could not be opened";
        case UserIrRefusal::tooLarge:
            // Bytes become binary megabytes: a limit of 10485760 bytes reads "larger than 10 MB".
            return "larger than " + number ((double) limits.maxFileBytes / (1024.0 * 1024.0)) + " MB";
        case UserIrRefusal::notAudio:
            return "not a WAV or AIFF file";
        case UserIrRefusal::damaged:
            return "damaged or cut short";
        case UserIrRefusal::rateNotPlayed:
            return "recorded at a sample rate outside " + number (UserIrFile::minSampleRate / 1000.0) + " to " + number (UserIrFile::maxSampleRate / 1000.0) + " kHz";
        case UserIrRefusal::tooLong:
            return "longer than " + number (limits.maxSeconds) + " seconds";
        case UserIrRefusal::silent:
            return "silent";
        case UserIrRefusal::tooManyFiles:
            return "over the limit of " + juce::String (limits.maxFiles) + " files";
        case UserIrRefusal::tooMuchAudio:
            return "over the limit of " + number ((double) limits.maxTotalBytes / (1024.0 * 1024.0)) + " MB of samples";
    }

    // Reached only by a value outside the listed refusals, which gives an empty phrase.
    return {};
}

std::optional<UserIrNotice> UserIrNotice::afterScan (const UserIrScanner::Result& result, const juce::String& chosenPath, const UserIrFileLimits& limits)
{
    if (result.preferredRefusal.has_value())
        return chosenFileRefused (juce::File (chosenPath).getFileName(), *result.preferredRefusal, limits);

    if (result.refused.empty())
        return std::nullopt;

    const auto numRefused = (int) result.refused.size();

    // The title tells a load with nothing kept apart from a partial one. Three refused files with
    // none loaded read "None of the 3 files could be loaded:".
    if (result.irs.empty())
        return UserIrNotice { "No IRs loaded",
                              (numRefused == 1 ? juce::String ("The file could not be loaded:") : "None of the " + files (numRefused) + " could be loaded:") + "\n" + listRefused (result.refused, limits) };

    return UserIrNotice { "Some IRs not loaded",
                          files (numRefused) + (numRefused == 1 ? " was" : " were") + " not loaded:\n" + listRefused (result.refused, limits) };
}

UserIrNotice UserIrNotice::presetFellBack (const std::vector<PresetCab>& cabs, const juce::String& factoryName, const UserIrFileLimits& limits)
{
    juce::StringArray lines, captions, paths;

    for (const auto& cab : cabs)
    {
        captions.add (cab.caption);

        // An empty path always gets its own line, while a non-empty path repeated by a later cab
        // is reported once.
        if (cab.path.isEmpty())
            lines.add ("The preset names no IR file for " + cab.caption + ".");
        else if (! paths.contains (cab.path))
            lines.add (quoteName (juce::File (cab.path).getFileName()) + " was not loaded: " + (cab.refusal.has_value() ? describe (*cab.refusal, limits) : juce::String ("not found")) + ".");

        // Every path is added, empty ones included, so the title below compares the first two cabs
        // as given.
        paths.add (cab.path);
    }

    const auto both = captions.size() > 1;
    // Example: "CAB 1 and CAB 2 play" followed by factoryName, while a single caption gives
    // "plays".
    lines.add (captions.joinIntoString (" and ") + (both ? " play " : " plays ") + factoryName + " instead.");
    // The plural title needs at least two cabs with different paths, so two cabs naming one file
    // get "IR not loaded".
    return { paths.size() > 1 && paths[0] != paths[1] ? "IRs not loaded" : "IR not loaded", lines.joinIntoString ("\n") };
}

UserIrNotice UserIrNotice::nothingToLoad (const juce::Array<juce::File>& chosen)
{
    // One folder chosen alone that held no candidate files.
    if (chosen.size() == 1 && chosen.getFirst().isDirectory())
        return { "No IRs loaded", quoteName (chosen.getFirst().getFileName()) + " holds no WAV or AIFF files." };

    // A file chosen on its own is tried whatever it is: one that arrives here is not there.
    if (chosen.size() == 1)
        return chosenFileRefused (chosen.getFirst().getFileName(), UserIrRefusal::unreadable, {});

    // Reached by several items, and also by an empty choice, which gets the same message.
    return { "No IRs loaded", "None of the chosen items is or holds a WAV or AIFF file." };
}
