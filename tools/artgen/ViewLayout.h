#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the editor places each control, in the pixels of the window (header) or of the view
    below it (992 x 576). The backgrounds put their seats, captions and scales under these
    rectangles, and the previews put the pictures on them. */
namespace artgen::layout
{
using R = juce::Rectangle<int>;

namespace header
{
inline const R inputMeter{ 48, 40, 8, 88 }, outputMeter{ 936, 40, 8, 88 };
inline const R inputKnob{ 72, 34, 88, 88 }, gateKnob{ 168, 34, 88, 88 }, outputKnob{ 840, 34, 88, 88 };
inline const R presetBar{ 272, 88, 448, 40 };
inline const R monoStereoButton{ 784, 88, 40, 40 }, tunerButton{ 736, 88, 40, 40 };
inline const R logo{ 736, 40, 88, 29 };
inline const R pedalsTab{ 336, 40, 48, 32 }, ampsTab{ 416, 40, 64, 32 }, cabsTab{ 512, 40, 48, 32 }, sfxTab{ 592, 40, 64, 32 };
inline const R tabs[]{ pedalsTab, ampsTab, cabsTab, sfxTab };
inline constexpr int height = 144;

/** The caption under a header knob: the editor's label. */
inline R knobLabel (R knob)
{
    return { knob.getX(), knob.getBottom() - 12, knob.getWidth(), 24 };
}
/** The dot above the selected tab. */
inline R tabDot (R tab)
{
    return { tab.getX() + tab.getWidth() / 2 - 4, tab.getY() - 16, 8, 8 };
}
/** The tuner icon's square on the TUNER button. */
inline R tunerIcon()
{
    return { tunerButton.getCentreX() - 12, tunerButton.getCentreY() - 12, 24, 24 };
}
} // namespace header

namespace pedals
{
inline const R compKnob{ 80, 128, 81, 81 }, compLevelKnob{ 176, 128, 81, 81 };
inline const R compLed{ 88, 400, 56, 64 }, compSwitch{ 144, 240, 48, 48 };
inline const R odDriveKnob{ 400, 80, 81, 81 }, odToneKnob{ 400, 192, 81, 81 };
inline const R odLevelKnob{ 512, 80, 81, 81 }, odBiteKnob{ 512, 192, 81, 81 };
inline const R odLed{ 464, 152, 64, 64 }, odSwitch{ 480, 384, 48, 48 }, vintageSwitch{ 472, 304, 48, 48 };
inline const R boostDriveKnob{ 720, 80, 81, 81 }, boostAmountKnob{ 848, 80, 81, 81 }, boostFreqKnob{ 784, 160, 81, 81 };
inline const R boostLed{ 784, 256, 80, 80 }, boostSwitch{ 792, 304, 64, 64 }, boostPressed{ 800, 320, 48, 48 };
} // namespace pedals

namespace amp
{
inline constexpr int knobSize = 48;
inline constexpr int gleanKnobX[]{ 136, 208, 288, 360, 432, 528, 600, 688, 776 };
inline constexpr int gleanKnobTop = 336;
inline constexpr int knob7170X[]{ 208, 272, 336, 400, 464, 528, 592, 656, 720 };
inline constexpr int knob7170Top = 352;
inline const R gleanLamp{ 832, 240, 128, 160 }, lamp7170{ 768, 304, 144, 112 };
inline const R advancedButton{ 48, 516, 40, 40 }, channelButton{ 864, 516, 80, 40 };
} // namespace amp

namespace cab
{
inline const R eqCard{ 16, 16, 960, 272 };
/** Centre x of each EQ bar, in view pixels. */
inline constexpr int barX[]{ 112, 192, 272, 344, 416, 496, 576, 648, 720, 800, 880 };
inline constexpr int thumbTopY = 64, thumbBottomY = 240; // thumb centre at maximum and minimum
inline const R eqToggle{ 345, 287, 112, 96 }, unmudToggle{ 544, 287, 112, 96 };
inline const R selector1{ 48, 392, 384, 40 }, randoButton{ 448, 392, 96, 40 }, selector2{ 560, 392, 384, 40 };
inline const R volKnob1{ 104, 448, 64, 64 }, onButton1{ 184, 456, 40, 40 }, phaseButton1{ 240, 456, 40, 40 }, delayKnob1{ 296, 448, 64, 64 };
inline const R volKnob2{ 616, 448, 64, 64 }, onButton2{ 696, 456, 40, 40 }, phaseButton2{ 752, 456, 40, 40 }, delayKnob2{ 808, 448, 64, 64 };
inline const R blendSlider{ 400, 464, 192, 22 }, blendLabel{ 400, 486, 192, 24 };
inline const R roomSlider{ 400, 512, 192, 22 }, roomLabel{ 400, 534, 192, 24 };

/** The caption under a cab knob: the view's label. */
inline R knobCaption (R knob)
{
    return { knob.getCentreX() - 48, knob.getBottom(), 96, 16 };
}
} // namespace cab

namespace rack
{
inline const R delaySync{ 208, 96, 64, 80 }, delayTime{ 280, 88, 80, 80 }, delayFeedback{ 360, 88, 80, 80 };
inline const R delayModMode{ 448, 96, 64, 80 }, delayModDepth{ 520, 88, 80, 80 }, delayStereoMode{ 600, 96, 64, 80 };
inline const R delayMix{ 664, 88, 80, 80 }, delayLevel{ 744, 88, 80, 80 }, delayOn{ 848, 96, 64, 80 };
inline const R reverbPredelay{ 248, 248, 80, 80 }, reverbDecay{ 344, 248, 80, 80 }, reverbShimmer{ 440, 248, 80, 80 };
inline const R reverbHpf{ 536, 248, 80, 80 }, reverbLpf{ 632, 248, 80, 80 }, reverbMix{ 728, 248, 80, 80 }, reverbOn{ 848, 256, 64, 80 };
inline const R chorusRate{ 328, 408, 80, 80 }, chorusDepth{ 456, 408, 80, 80 }, chorusMix{ 584, 408, 80, 80 };
inline const R chorusPrePost{ 696, 408, 80, 80 }, chorusOn{ 848, 408, 64, 80 };
} // namespace rack

/** Knob travel, in degrees clockwise from twelve o'clock. */
inline constexpr float defaultArcDegrees = 144.0f; // the framework's default rotary arc
inline constexpr float delayTimeArcDegrees = 135.0f;
} // namespace artgen::layout
