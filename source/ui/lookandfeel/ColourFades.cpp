/*
 * Keeps a start time, a duration and a colour pair per fading component, and computes the colour
 * from elapsed UiClock time on each read. sweepTimedFades repaints running fades and drops
 * finished ones.
 */
#include "ui/lookandfeel/ColourFades.h"

#include "ui/lookandfeel/ComponentEntryList.h"
#include "ui/lookandfeel/UiClock.h"

namespace
{
struct FadeEntry
{
    juce::Component::SafePointer<juce::Component> component;
    juce::uint32 startMs = 0;
    int durationMs = 1;
    juce::Colour fromColour;
    juce::Colour toColour;
};

ComponentEntryList<FadeEntry>& fadeEntries()
{
    static ComponentEntryList<FadeEntry> entries;
    return entries;
}
} // namespace

void startColourFade (juce::Component& component, juce::Colour fromColour, juce::Colour toColour, int durationMs)
{
    auto& entry = fadeEntries().findOrAdd (component, {});
    entry.startMs = UiClock::nowMs();
    // At least 1 ms, so the progress division at read time never divides by zero.
    entry.durationMs = juce::jmax (1, durationMs);
    entry.fromColour = fromColour;
    entry.toColour = toColour;
    component.repaint();
}

std::optional<juce::Colour> getColourFade (const juce::Component& component)
{
    const auto* entry = fadeEntries().find (component);
    if (entry == nullptr)
        return std::nullopt;

    const auto elapsed = UiClock::elapsedMs (entry->startMs, UiClock::nowMs());
    // A negative elapsed time also reads as no fade.
    if (elapsed < 0 || elapsed >= entry->durationMs)
        return std::nullopt;

    // E.g. a 200 ms fade read 50 ms in is 0.25 of the way from fromColour to toColour.
    const auto progress = juce::jlimit (0.0f, 1.0f, (float) elapsed / (float) entry->durationMs);
    return entry->fromColour.interpolatedWith (entry->toColour, progress);
}

void sweepTimedFades()
{
    const auto now = UiClock::nowMs();
    fadeEntries().update ([now] (FadeEntry& entry, juce::Component& component) {
        // Uses the same test as getColourFade, so an entry is dropped from the moment it stops
        // reporting a colour.
        if (UiClock::elapsedMs (entry.startMs, now) >= entry.durationMs)
            return false;
        component.repaint();
        return true;
    });
}
