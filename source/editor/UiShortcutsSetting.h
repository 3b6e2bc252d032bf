#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** "uiShortcutsEnabled": whether the editor's tab and channel keys are live. A bool property of
    the processor's state tree that saved state leaves out, so it lasts as long as the processor
    instance; true while the tree does not have it. Message thread. */
bool getUiShortcutsEnabled (const juce::ValueTree& state);

/** Writes the setting without an undo manager; the tree's listeners hear the change. */
void setUiShortcutsEnabled (juce::ValueTree& state, bool enabled);
