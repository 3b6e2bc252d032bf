#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours every picture draws with: the widget kit's greys and accents, the cream of its
    text, and the charcoal and metal tones of the hardware. */
namespace artgen::palette
{
inline const juce::Colour cream{ 0xFFF2F0E9 };
inline const juce::Colour creamDim{ 0xFFA9A69E };
inline const juce::Colour creamFaint{ 0xFF6E6C67 };

inline const juce::Colour buttonFill{ 0xFF383838 };
inline const juce::Colour buttonFillHover{ 0xFF4C4C4C };
inline const juce::Colour track{ 0xFF2D2D2D };

inline const juce::Colour red{ 0xFFD90429 };
inline const juce::Colour pink{ 0xFFD368AC };
inline const juce::Colour green{ 0xFF4FC39A };
inline const juce::Colour blue{ 0xFF5A9BD8 };

inline const juce::Colour floorTop{ 0xFF1D1D20 };
inline const juce::Colour floorBottom{ 0xFF141416 };
inline const juce::Colour panelTop{ 0xFF2A2A2D };
inline const juce::Colour panelBottom{ 0xFF1F1F22 };
inline const juce::Colour recess{ 0xFF131315 };
inline const juce::Colour ink{ 0xFF0B0B0C };

inline const juce::Colour steelLight{ 0xFFD9DADC };
inline const juce::Colour steelMid{ 0xFF8E9094 };
inline const juce::Colour steelDark{ 0xFF3E4044 };
} // namespace artgen::palette
