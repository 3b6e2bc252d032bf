/*
 * Reads and writes one bool property of the given tree. A missing property reads as true, so
 * shortcuts stay on until they are switched off.
 */
#include "editor/UiShortcutsSetting.h"

namespace
{
const juce::Identifier uiShortcutsEnabled ("uiShortcutsEnabled");
} // namespace

bool getUiShortcutsEnabled (const juce::ValueTree& state)
{
    return state.getProperty (uiShortcutsEnabled, true);
}

void setUiShortcutsEnabled (juce::ValueTree& state, bool enabled)
{
    state.setProperty (uiShortcutsEnabled, enabled, nullptr);
}
