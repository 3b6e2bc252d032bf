#pragma once

#include "ArtFonts.h"
#include "SeededRandom.h"

#include <functional>
#include <vector>

namespace artgen
{
/** What a picture's drawing gets: a graphics context scaled so that one unit is one pixel of
    the size the editor draws the picture at, the fonts, and grain for its surfaces. */
class Canvas
{
public:
    Canvas (juce::Image& target, float unitsWide, float unitsHigh, const ArtFonts& fonts, std::uint32_t seed);

    juce::Graphics& g() { return graphics; }
    const ArtFonts& fonts;

    /** Sprinkles monochrome grain over the pixels inside area (in units): about one pixel in
        oneIn moves its brightness by up to amplitude steps. Sparse grain keeps the file small. */
    void grain (const juce::Path& area, int amplitude, int oneIn);

private:
    juce::Image& image;
    juce::Graphics graphics;
    juce::AffineTransform toPixels;
    SeededRandom random;
};

/** One picture of the editor, named after its file without ".png". */
struct Picture
{
    const char* name;
    int width, height;          // pixels of the file
    float unitsWide, unitsHigh; // the size the editor draws it at
    bool opaque;                // no alpha channel
    std::function<void (Canvas&)> draw;
};

/** Every picture the editor uses, in a fixed order. */
const std::vector<Picture>& allPictures();

/** The picture drawn at its file size. */
juce::Image render (const Picture& picture, const ArtFonts& fonts);

/** The picture of that name, or null. */
const Picture* findPicture (const juce::String& name);

void addHeaderPictures (std::vector<Picture>&);
void addPedalPictures (std::vector<Picture>&);
void addAmpPictures (std::vector<Picture>&);
void addCabPictures (std::vector<Picture>&);
void addRackPictures (std::vector<Picture>&);
} // namespace artgen
