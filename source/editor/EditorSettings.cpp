#include "editor/EditorSettings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // set saves at once
    return options;
}
} // namespace

juce::File EditorSettings::getFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("GALDREN").getChildFile ("Editor.settings");
}

juce::String EditorSettings::get (const juce::String& key)
{
    return juce::PropertiesFile (getFile(), fileOptions()).getValue (key);
}

void EditorSettings::set (const juce::String& key, const juce::String& value)
{
    getFile().getParentDirectory().createDirectory();
    juce::PropertiesFile settings (getFile(), fileOptions());
    settings.setValue (key, value);
    settings.saveIfNeeded();
}
