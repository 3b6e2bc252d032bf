/*
 * Keeps one hover amount per registered component in a program-wide list, so the fade state lives
 * outside the components themselves. Registration, or forcing, adds an entry. stepHoverFades is
 * called with the time since the last tick; it moves each amount towards its target and repaints
 * the components whose amount moved. Look-and-feels call getHoverAmount while painting. Everything
 * runs on the message thread.
 */
#include "ui/lookandfeel/HoverFades.h"

#include "ui/lookandfeel/ComponentEntryList.h"

namespace
{
// The time for a fade from 0 to 1. For example, a 0.03 s tick gives a step of 0.2, so a full fade
// takes five ticks.
constexpr float fullFadeSeconds = 0.15f;

struct HoverEntry
{
    juce::Component::SafePointer<juce::Component> component;
    bool includeChildren = false;
    bool forced = false;
    // The current fade position, from 0 to 1. Only stepHoverFades changes it.
    float amount = 0.0f;
};

// The list is a function-local static, so it is made on first use, whichever of the functions
// below runs first.
ComponentEntryList<HoverEntry>& hoverEntries()
{
    static ComponentEntryList<HoverEntry> entries;
    return entries;
}

// A disabled component is checked first, so it falls to 0 even while it is forced. isEnabled also
// fails when a parent is disabled.
float hoverTarget (const HoverEntry& entry, const juce::Component& component)
{
    if (! component.isEnabled())
        return 0.0f;
    if (entry.forced || component.isMouseOver (entry.includeChildren))
        return 1.0f;
    return 0.0f;
}
} // namespace

void registerHover (juce::Component& component, bool includeChildren)
{
    hoverEntries().findOrAdd (component, { nullptr, includeChildren });
}

float getHoverAmount (const juce::Component& component, bool fallback)
{
    if (const auto* entry = hoverEntries().find (component))
        return juce::jlimit (0.0f, 1.0f, entry->amount);
    return fallback ? 1.0f : 0.0f;
}

void setHoverForced (juce::Component& component, bool forced)
{
    // The flag of an existing entry is left as it is. Only a new entry gets includeChildren true.
    hoverEntries().findOrAdd (component, { nullptr, true }).forced = forced;
    component.repaint();
}

void stepHoverFades (float dtSeconds)
{
    const auto step = dtSeconds / fullFadeSeconds;
    hoverEntries().update ([step] (HoverEntry& entry, juce::Component& component) {
        const auto target = hoverTarget (entry, component);
        const auto previous = entry.amount;
        // The amount moves by at most one step and clamps at the target, so it never overshoots.
        entry.amount = previous < target ? juce::jmin (previous + step, target)
                                         : juce::jmax (previous - step, target);

        // Nine 1/60 s steps down from 1 leave float rounding (about 4e-8), not 0: a full fade
        // must end at rest, where look-and-feels stop drawing the hover.
        if (std::abs (entry.amount - target) < 1.0e-5f)
            entry.amount = target;

        // A resting amount moves by 0, so components at rest are not repainted on every tick.
        if (std::abs (entry.amount - previous) > 0.001f)
            component.repaint();
        return true;
    });
}
