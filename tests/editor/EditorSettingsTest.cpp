/*
 * Checks that editor settings go to a file under the temporary home's .config/GALDREN folder, that
 * each set writes it at once, and that a read sees a value saved to that file by another writer.
 */
#include "editor/EditorSettings.h"
#include "support/TemporaryHome.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

namespace
{
TEST (EditorSettings, LiveInTheProgramsSettingsFolderAndTheNewestValueWins)
{
    TemporaryHome home;
    EXPECT_EQ (EditorSettings::get ("key"), juce::String());

    EditorSettings::set ("key", "first");
    EXPECT_EQ (EditorSettings::getFile(), home.getFolder().getChildFile (".config/GALDREN/Editor.settings"));
    EXPECT_TRUE (EditorSettings::getFile().existsAsFile()) << "written at once";
    EXPECT_EQ (EditorSettings::get ("key"), "first");

    // Another instance, in this process or another, writes the file: the next read sees it.
    {
        // The inner scope saves and destroys this second PropertiesFile before the read below.
        juce::PropertiesFile other (EditorSettings::getFile(), {});
        other.setValue ("key", "second");
        ASSERT_TRUE (other.save());
    }
    EXPECT_EQ (EditorSettings::get ("key"), "second");
}
} // namespace
