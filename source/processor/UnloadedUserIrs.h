#pragma once

#include "PluginStateFormat.h"

#include <array>
#include <vector>

/** The user IR file that each cabinet's restored state or preset selected but that did not
    load. The cabinet plays a factory IR meanwhile; saved states and presets go on naming the
    file, so that a later load that finds it plays it again, until something else is chosen for
    the cabinet. Also the last restore's fall-backs, which the editor tells the player once.

    Any thread but the audio thread: a host may save or restore its state on a thread of its own.
*/
class UnloadedUserIrs
{
public:
    using Cab = PluginStateFormat::UnloadedUserIr;

    /** A restore's fall-backs replace the last one's, and are due to be told. */
    void restored (const std::vector<Cab>& fellBack);

    /** Cabinet 2 (any other value: cabinet 1) plays what was chosen for it now: it no longer asks for a file. */
    void forget (int cabinet);

    /** The file each cabinet asks for and cannot play, empty for none. */
    std::array<juce::String, 2> getPaths() const;

    /** The last restore's fall-backs, once: empty when it had none or they were taken. */
    std::vector<Cab> takeFallBacksToTell();

private:
    mutable juce::CriticalSection lock;
    std::array<juce::String, 2> paths;
    std::vector<Cab> toTell;
};
