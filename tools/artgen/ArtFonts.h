#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
/** The four faces every picture sets its text in, read from the TrueType files of a folder. */
class ArtFonts
{
public:
    /** Loads JostBlack.ttf, MontserratBold.ttf, MontserratMedium.ttf and MontserratLight.ttf.
        On failure the error names the file and isValid() is false. */
    explicit ArtFonts (const juce::File& folder);

    bool isValid() const { return error.isEmpty(); }
    const juce::String& getError() const { return error; }

    juce::Font jost (float height) const { return face (jostBlack, height); }
    juce::Font bold (float height) const { return face (montserratBold, height); }
    juce::Font medium (float height) const { return face (montserratMedium, height); }
    juce::Font light (float height) const { return face (montserratLight, height); }

private:
    juce::Typeface::Ptr load (const juce::File& folder, const char* fileName);
    static juce::Font face (const juce::Typeface::Ptr& typeface, float height);

    juce::String error;
    juce::Typeface::Ptr jostBlack, montserratBold, montserratMedium, montserratLight;
};
} // namespace artgen
