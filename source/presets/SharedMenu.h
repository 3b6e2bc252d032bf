#pragma once

#include "presets/PresetController.h"

#include <functional>
#include <vector>

namespace huxDSP::presets
{
/** One row of a shared menu. */
struct SharedMenuItem
{
    juce::String text;
    bool ticked = false;
    bool separator = false;
    bool enabled = true;
    std::function<void()> action; // may be empty
};

/** What a shared menu shows and where. */
struct SharedMenuRequest
{
    juce::Component* parent = nullptr; // the component the call-out box is placed in
    juce::Rectangle<int> anchor;       // what the menu points at, in parent's coordinates
    Controller::Style style;
    std::vector<SharedMenuItem> items;
    int rowHeightOverride = 0;       // 0 or less: style.rowHeight
    int initialRow = 0;              // the row brought into view
    std::function<void()> onDismiss; // runs once, when the menu goes away
};

/** Opens a list menu with the preset popup's look in a call-out box at the anchor: items with
    ticks, separators and dimmed items that do nothing. Clicking an enabled item runs its action
    and closes the menu; a click outside closes it too. It is at least 220 px wide (the anchor's
    width when wider) and shows at most style.maxVisibleRows rows before it scrolls.

    Returns the box (a weak reference) at once, so that an owner that goes away before the menu
    can close it: JUCE leaves an open box alive and modal when its parent is deleted.
    Message thread.
*/
juce::Component::SafePointer<juce::CallOutBox> showSharedMenu (SharedMenuRequest request);

/** Closes the menu's box, if it is still open: it stops being modal and hides at once, and JUCE
    deletes it (running onDismiss) after the current event. */
void closeSharedMenu (juce::Component::SafePointer<juce::CallOutBox>& box);
} // namespace huxDSP::presets
