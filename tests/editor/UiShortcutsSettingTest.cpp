/*
 * Checks that the UI shortcuts setting reads as on when the tree lacks the property, and that each
 * write is stored as a bool and read back unchanged.
 */
#include "editor/UiShortcutsSetting.h"

#include <gtest/gtest.h>

namespace
{
TEST (UiShortcutsSetting, IsOnUntilWrittenAndReadsBackWhatWasWritten)
{
    juce::ValueTree state ("PARAMETERS");
    EXPECT_TRUE (getUiShortcutsEnabled (state));

    for (const auto enabled : { false, true, false })
    {
        setUiShortcutsEnabled (state, enabled);
        EXPECT_EQ (getUiShortcutsEnabled (state), enabled);
        EXPECT_TRUE (state.getProperty ("uiShortcutsEnabled").isBool());
    }
}
} // namespace
