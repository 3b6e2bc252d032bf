/*
 * Finds the preset root under the user's application data, decides which of the two factory
 * folders a factory preset file belongs in, creates folders when needed, and reduces typed folder
 * text to a single top-level folder name.
 */
#include "PresetFolders.h"

juce::File PresetFolders::presetRootFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("huxDSP")
        .getChildFile ("Galdren")
        .getChildFile ("Presets");
}

juce::String PresetFolders::getFactoryPresetCategory (const juce::String& fileName)
{
    // This static list is built once, on the first call. Passing true to contains makes the match
    // ignore case, so "beef 1.hux" also goes to Gal. Any name not in the list, "Default.hux"
    // included, goes to Factory.
    static const juce::StringArray galPresets { "BEEF 1.hux",
                                                "BEEF 2.hux",
                                                "BEEF 3.hux",
                                                "CRUNCHYNUT.hux",
                                                "DISTANT TIDE CLEAN.hux",
                                                "FAST N THRASH.hux",
                                                "FAST.hux",
                                                "HC RIFF 2.hux",
                                                "HC RIFF.hux",
                                                "HEAVY 1.hux",
                                                "HEAVY 2.hux",
                                                "HEAVY 3.hux",
                                                "HEAVY 4.hux",
                                                "HIGHER PLACE CLEAN.hux",
                                                "LEAD N KICKIN.hux",
                                                "RIFF CITY.hux",
                                                "RIFF MACHINE.hux",
                                                "SOLO MACHINE.hux" };

    return galPresets.contains (fileName, true) ? galFolder : factoryFolder;
}

bool PresetFolders::ensureFolder (const juce::File& folder)
{
    // A default-constructed File has no path, so it is refused before createDirectory is asked to
    // make an empty location.
    if (folder == juce::File())
        return false;

    // The result of createDirectory is not checked here. The isDirectory test below reports a
    // failure, and it also rejects a plain file already sitting at that path.
    if (! folder.exists())
        folder.createDirectory();

    return folder.isDirectory();
}

juce::String PresetFolders::cleanFolderName (const juce::String& text)
{
    // Example: " \My Riffs\Old/ " becomes "/My Riffs/Old/", the loops turn it into "My Riffs/Old",
    // and the last step leaves "My Riffs". A nested path therefore collapses to its first
    // component.
    auto name = text.replaceCharacter ('\\', '/').trim();

    while (name.startsWithChar ('/'))
        name = name.substring (1);

    while (name.endsWithChar ('/'))
        name = name.dropLastCharacters (1);

    return name.upToFirstOccurrenceOf ("/", false, false).trim();
}
