/*
 * Keeps, under one lock, the file each of two cabinets cannot play and the last restore's
 * fall-backs, handed out once.
 */
#include "UnloadedUserIrs.h"

#include <utility>

void UnloadedUserIrs::restored (const std::vector<Cab>& fellBack)
{
    const juce::ScopedLock scope (lock);
    paths = {};

    // Cabinet 2 goes to slot 1 and any other value to slot 0; a later entry for the same slot
    // replaces an earlier one.
    for (const auto& cab : fellBack)
        paths[cab.cabinet == 2 ? 1 : 0] = cab.path;

    toTell = fellBack;
}

void UnloadedUserIrs::forget (int cabinet)
{
    const juce::ScopedLock scope (lock);
    paths[cabinet == 2 ? 1 : 0] = {};
}

std::array<juce::String, 2> UnloadedUserIrs::getPaths() const
{
    const juce::ScopedLock scope (lock);
    return paths;
}

std::vector<UnloadedUserIrs::Cab> UnloadedUserIrs::takeFallBacksToTell()
{
    const juce::ScopedLock scope (lock);
    return std::exchange (toTell, {});
}
