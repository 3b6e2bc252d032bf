/*
 * Reads the four typefaces from files in one folder and hands out fonts of any height from them.
 * The constructor tries all four files even after one fails, and every failure is added to the
 * same error string, so a caller can check isValid() once and see the whole list.
 */
#include "ArtFonts.h"

namespace artgen
{
ArtFonts::ArtFonts (const juce::File& folder)
{
    // Each load appends its own error line, so a missing file does not stop the others from being
    // tried.
    jostBlack = load (folder, "JostBlack.ttf");
    montserratBold = load (folder, "MontserratBold.ttf");
    montserratMedium = load (folder, "MontserratMedium.ttf");
    montserratLight = load (folder, "MontserratLight.ttf");
}

juce::Typeface::Ptr ArtFonts::load (const juce::File& folder, const char* fileName)
{
    // Filled with the whole file, then handed to the typeface.
    juce::MemoryBlock bytes;
    const auto file = folder.getChildFile (fileName);
    // FreeType is handed only data that at least looks like a TrueType file: it crashes on junk.
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 12 || static_cast<const char*> (bytes.getData())[0] != 0)
    {
        error << "cannot read the font " << file.getFullPathName() << "\n";
        return nullptr;
    }

    // On failure the null typeface is still returned after the error is recorded.
    auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
    if (typeface == nullptr)
        error << "not a usable font: " << file.getFullPathName() << "\n";
    return typeface;
}

juce::Font ArtFonts::face (const juce::Typeface::Ptr& typeface, float height)
{
    // The typeface gives the shape and withHeight sets the size, so one loaded face serves every
    // height.
    return juce::Font (typeface).withHeight (height);
}
} // namespace artgen
