/*
 * Builds each embedded typeface once from resource bytes, after FreeType confirms that the bytes
 * open as a usable face. It then turns typefaces into fonts, falling back to the default
 * sans-serif name with the given style flags when a typeface is empty.
 */
#include "ui/lookandfeel/Fonts.h"

#include "processor/EmbeddedResources.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
/** Whether FreeType opens the bytes as a face with a family name and a character map: the
    things JUCE's face loader takes for granted. */
bool isUsableFontData (const void* data, size_t numBytes)
{
    // A separate FreeType library serves only this check and is freed before returning, so nothing
    // outlives the test.
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    bool usable = false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) numBytes, 0, &face) == 0)
    {
        usable = face->family_name != nullptr && face->family_name[0] != 0 && face->num_charmaps > 0;
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return usable;
}

juce::Typeface::Ptr makeTypefaceFromResource (const char* resourceName)
{
    int numBytes = 0;
    const auto* data = getNamedResource (resourceName, numBytes);
    // A negative size is clamped to 0, which makeTypefaceFromFontData then rejects as empty.
    return makeTypefaceFromFontData (data, (size_t) juce::jmax (0, numBytes));
}
} // namespace

juce::Typeface::Ptr makeTypefaceFromFontData (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || ! isUsableFontData (data, numBytes))
        return {};

    // Reached only for data that FreeType has already opened with a family name and a character
    // map.
    return juce::Typeface::createSystemTypefaceFor (data, numBytes);
}

juce::Font makeFontWithTypeface (const juce::Typeface::Ptr& typeface, float height, int fallbackStyleFlags)
{
    if (typeface == nullptr)
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, fallbackStyleFlags);

    // Built from the typeface itself rather than from a name, then only the height is set.
    return juce::Font (typeface).withHeight (height);
}

juce::Typeface::Ptr getMontserratMediumTypeface()
{
    // A function-local static, made on the first call and returned on every later one, even when
    // empty; a failed load is never retried.
    static const juce::Typeface::Ptr typeface = makeTypefaceFromResource ("MontserratMedium_ttf");
    return typeface;
}

juce::Typeface::Ptr getMontserratLightTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypefaceFromResource ("MontserratLight_ttf");
    return typeface;
}

juce::Typeface::Ptr getMontserratBoldTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypefaceFromResource ("MontserratBold_ttf");
    return typeface;
}

juce::Typeface::Ptr getJostTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypefaceFromResource ("JostBlack_ttf");
    return typeface;
}

juce::Font getMontserratMediumFont (float height)
{
    return makeFontWithTypeface (getMontserratMediumTypeface(), height, juce::Font::plain);
}

juce::Font getMontserratLightFont (float height)
{
    return makeFontWithTypeface (getMontserratLightTypeface(), height, juce::Font::plain);
}

juce::Font getMontserratBoldFont (float height)
{
    // Bold fallback style, so missing data still draws the text bold in the default face.
    return makeFontWithTypeface (getMontserratBoldTypeface(), height, juce::Font::bold);
}

juce::Font getJostFont (float height)
{
    return makeFontWithTypeface (getJostTypeface(), height, juce::Font::plain);
}
