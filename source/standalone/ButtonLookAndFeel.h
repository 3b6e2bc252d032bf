#pragma once

#include "ui/lookandfeel/HuxGlobalLNF.h"

namespace juce::galdren_standalone
{
/** Rounded text buttons of the standalone host: plain, hovered (by the control's hover amount),
    pressed (4 % towards white), disabled (or "unavailable": drawn as disabled while a click still
    reaches it, to explain why), and in danger colours ("dangerWhenOn"/"dangerWhenOff", weighted by
    "hux_danger_alpha"). Text in white, Montserrat Medium 15. Message thread. */
class ButtonLookAndFeel : public huxDSP::presets::HuxGlobalLNF
{
public:
    ButtonLookAndFeel();

    void drawButtonBackground (Graphics&, Button&, const Colour& backgroundColour, bool highlighted, bool down) override;
    void drawButtonText (Graphics&, TextButton&, bool highlighted, bool down) override;

    /** The fill the background takes for that button and state. */
    static Colour getButtonFill (const Button&, bool highlighted, bool down);
};
} // namespace juce::galdren_standalone
