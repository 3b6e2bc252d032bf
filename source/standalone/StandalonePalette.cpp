/*
 * Gives the palette's colours their 32-bit ARGB values. text, meterLit and labelText share one
 * value, danger and meterPeak another, and fieldBackground and popupBackground a third, so each
 * role can be changed without touching the others.
 */
#include "StandalonePalette.h"

namespace juce::galdren_standalone
{
const Colour StandalonePalette::bannerBackground { 0xff161616 };
const Colour StandalonePalette::text { 0xffe6e7e8 };
const Colour StandalonePalette::windowBackground { 0xff1a1a1a };
const Colour StandalonePalette::panelDivider { 0xff2a2a2a };
const Colour StandalonePalette::buttonFill { 0xff2d2d2d };
const Colour StandalonePalette::buttonHover { 0xff4c4c4c };
const Colour StandalonePalette::fieldBackground { 0xff282828 };
const Colour StandalonePalette::accent { 0xffd368ac };
const Colour StandalonePalette::accentHover { 0xffdc91c2 };
const Colour StandalonePalette::danger { 0xff952020 };
const Colour StandalonePalette::dangerHover { 0xffb03030 };
const Colour StandalonePalette::meterLit { 0xffe6e7e8 };
const Colour StandalonePalette::meterPeak { 0xff952020 };
const Colour StandalonePalette::labelText { 0xffe6e7e8 };
const Colour StandalonePalette::disabledText { 0xff8a8a8a };
const Colour StandalonePalette::popupBackground { 0xff282828 };
} // namespace juce::galdren_standalone
