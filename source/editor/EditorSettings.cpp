/*
 * Reads and writes single keys in the per-user editor settings file, reopening the file on every
 * call. Every call reports any load problem on the standard error.
 */
#include "editor/EditorSettings.h"

#include "files/SettingsFile.h"

#include <cstdio>

namespace
{
constexpr int saveOnlyWhenAsked = -1;

/** The plug-in has no window of its own to say it in. */
void tellProblem (const SettingsFile& settings)
{
    // The problem text comes from each fresh load, so it is printed on every call that meets it.
    if (settings.loadProblem().isNotEmpty())
        std::fprintf (stderr, "%s\n", settings.loadProblem().toRawUTF8());
}
} // namespace

juce::File EditorSettings::getFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("GALDREN").getChildFile ("Editor.settings");
}

juce::String EditorSettings::get (const juce::String& key)
{
    SettingsFile settings (getFile(), saveOnlyWhenAsked);
    tellProblem (settings);
    return settings.getValue (key);
}

juce::String EditorSettings::set (const juce::String& key, const juce::String& value)
{
    SettingsFile settings (getFile(), saveOnlyWhenAsked);
    tellProblem (settings);
    settings.setValue (key, value);
    // The setting is written only by this explicit save, whose text is returned unchanged: empty
    // when the save succeeded.
    return settings.save();
}

juce::String EditorSettings::checkFile()
{
    return SettingsFile (getFile(), saveOnlyWhenAsked).loadProblem();
}
