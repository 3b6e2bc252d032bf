#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A list of per-component animation entries, at most one per component, kept outside the
    components through weak references: an entry never keeps its component alive, and one whose
    component was deleted matches nothing until the next update drops it. Entry is a struct with
    a member `juce::Component::SafePointer<juce::Component> component`. Message thread.
*/
template <typename Entry>
class ComponentEntryList
{
public:
    /** The live entry of the component, or null. */
    Entry* find (const juce::Component& component)
    {
        for (auto& entry : entries)
            if (entry.component.getComponent() == &component)
                return &entry;
        return nullptr;
    }

    /** The component's entry, added as a copy of fresh when it has none. */
    Entry& findOrAdd (juce::Component& component, Entry fresh)
    {
        if (auto* existing = find (component))
            return *existing;

        fresh.component = &component;
        entries.push_back (std::move (fresh));
        return entries.back();
    }

    /** Walks the entries from the last to the first: drops those whose component is gone, and
        those for which keep (entry&, component&) returns false. Order is kept. */
    template <typename Keep>
    void update (Keep&& keep)
    {
        for (auto i = entries.size(); i-- > 0;)
        {
            auto* component = entries[i].component.getComponent();
            if (component == nullptr || ! keep (entries[i], *component))
                entries.erase (entries.begin() + (std::ptrdiff_t) i);
        }
    }

    size_t size() const noexcept { return entries.size(); }

private:
    std::vector<Entry> entries;
};
