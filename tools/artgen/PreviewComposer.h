#pragma once

#include "ArtFonts.h"

namespace artgen
{
/** Composes the editor from freshly drawn pictures, the way its views place them, with simple
    stand-ins for the controls the widget kit draws itself: one PNG per view and state (knobs at
    minimum, middle and maximum; lamps off and on), plus enlarged crops for a close look.
    Returns a process exit code. */
int writePreviews (const ArtFonts& fonts, const juce::File& folder);
} // namespace artgen
