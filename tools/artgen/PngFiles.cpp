/*
 * Wraps PNG coding for the generator. encode and decode work in memory, so the check can send a
 * fresh drawing through the same round trip as a file on disk. read and write add the file step on
 * top. countDifferentPixels gives the number that the check compares with zero.
 */
#include "PngFiles.h"

namespace artgen::png
{
juce::MemoryBlock encode (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat format;
    // A failed encode returns an empty block, and write treats an empty block as failure.
    if (! format.writeImageToStream (image, out))
        return {};
    return out.getMemoryBlock();
}

juce::Image decode (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    juce::PNGImageFormat format;
    return format.decodeImage (in);
}

juce::Image read (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // An unreadable file gives an invalid image, just like bytes that do not decode.
    if (! file.loadFileAsData (bytes))
        return {};
    return decode (bytes);
}

bool write (const juce::Image& image, const juce::File& file)
{
    const auto bytes = encode (image);
    return bytes.getSize() > 0 && file.replaceWithData (bytes.getData(), bytes.getSize());
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return -1;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y).getARGB() != db.getPixelColour (x, y).getARGB())
                ++different;
    return different;
}
} // namespace artgen::png
