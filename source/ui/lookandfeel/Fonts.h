#pragma once

#include <juce_graphics/juce_graphics.h>

/** The interface's four embedded faces: Montserrat Medium, Light and Bold, and Jost Black.

    Each typeface is made once, on its getter's first call, from the font data compiled into the
    program, and lives until the program exits; it is empty when that data cannot be made into a
    face. FreeType's list of faces is not safe to build from two threads at once: make the first
    call on the message thread (HuxGlobalLNF's constructor does). Afterwards any thread.
*/
juce::Typeface::Ptr getMontserratMediumTypeface();
juce::Typeface::Ptr getMontserratLightTypeface();
juce::Typeface::Ptr getMontserratBoldTypeface();
juce::Typeface::Ptr getJostTypeface();

/** A font of the given height (clamped to 0.1 ... 10000) in one of the embedded faces. Without
    the face it is the default sans-serif font at that height (bold for Montserrat Bold).

    Never change the style of a returned font (withStyle, setBold, ...): JUCE then drops the
    embedded typeface and looks the name up among the system's fonts. Height changes are safe.
*/
juce::Font getMontserratMediumFont (float height);
juce::Font getMontserratLightFont (float height);
juce::Font getMontserratBoldFont (float height);
juce::Font getJostFont (float height);

/** A typeface made from TrueType data, or an empty pointer when there is no data or FreeType
    cannot open it as a face (JUCE itself would crash on such data). */
juce::Typeface::Ptr makeTypefaceFromFontData (const void* data, size_t numBytes);

/** The typeface at the given height; without one, the default sans-serif font with the given
    style flags at that height. */
juce::Font makeFontWithTypeface (const juce::Typeface::Ptr& typeface, float height, int fallbackStyleFlags);
