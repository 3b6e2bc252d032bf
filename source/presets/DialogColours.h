#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours of the modal dialogs. */
namespace huxDSP::presets::DialogColours
{
/** The header and the title. */
inline const juce::Colour headerText { 0xfff2f0e9 };
/** The message of a notice or a confirmation. */
inline const juce::Colour messageText { 0xffe6e3da };
/** The line under the header. */
inline const juce::Colour separator { 0xff2e2e2e };
/** The resting fill of the buttons and the name field. */
inline const juce::Colour control { 0xff2d2d2d };
/** A button's hover fill, the field's caret and its selection. */
inline const juce::Colour accent { 0xffd368ac };
/** Over the host while a dialog is open: black at half strength. */
inline const juce::Colour dim { 0x80000000 };
} // namespace huxDSP::presets::DialogColours
