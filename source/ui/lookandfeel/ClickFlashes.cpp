/*
 * Keeps one start time per flashing component and derives the amount from elapsed UiClock time on
 * each read, so nothing is stored per frame. sweepClickFlashes only repaints running flashes and
 * drops entries after 350 ms.
 */
#include "ui/lookandfeel/ClickFlashes.h"

#include "ui/lookandfeel/ComponentEntryList.h"
#include "ui/lookandfeel/UiClock.h"

namespace
{
constexpr int riseMs = 50;
constexpr int fallMs = 300;

struct FlashEntry
{
    juce::Component::SafePointer<juce::Component> component;
    juce::uint32 startMs = 0;
};

ComponentEntryList<FlashEntry>& flashEntries()
{
    static ComponentEntryList<FlashEntry> entries;
    return entries;
}
} // namespace

void triggerFlash (juce::Component& component)
{
    flashEntries().findOrAdd (component, {}).startMs = UiClock::nowMs();
    component.repaint();
}

float getFlashAmount (const juce::Component& component)
{
    const auto* entry = flashEntries().find (component);
    if (entry == nullptr)
        return 0.0f;

    const auto elapsed = UiClock::elapsedMs (entry->startMs, UiClock::nowMs());
    // The amount is 0 at the trigger instant and from 350 ms on, which is also where the sweep
    // drops the entry.
    if (elapsed <= 0 || elapsed >= riseMs + fallMs)
        return 0.0f;
    // E.g. 25 ms while rising gives 0.5, and 200 ms gives 1 - 150/300 = 0.5 on the way down.
    if (elapsed < riseMs)
        return (float) elapsed / (float) riseMs;
    return juce::jlimit (0.0f, 1.0f, 1.0f - (float) (elapsed - riseMs) / (float) fallMs);
}

void sweepClickFlashes()
{
    const auto now = UiClock::nowMs();
    flashEntries().update ([now] (FlashEntry& entry, juce::Component& component) {
        if (UiClock::elapsedMs (entry.startMs, now) >= riseMs + fallMs)
            return false;
        component.repaint();
        return true;
    });
}
