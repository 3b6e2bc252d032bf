// Draws every picture of the editor: backgrounds, knobs, lamps, switches and icons.
//
// Usage: galdren_artgen --fonts <font folder> <image folder>           writes the pictures
//        galdren_artgen --check --fonts <font folder> <image folder>   fails on a missing, extra,
//                                                                       mis-sized or different picture
//        galdren_artgen --preview --fonts <font folder> <folder>       composes each view from the
//                                                                       pictures, for a look

#include "Picture.h"
#include "PngFiles.h"
#include "PreviewComposer.h"

#include <cstdio>

namespace
{
struct Options
{
    // When neither --check nor --preview appears, the mode stays write. When both appear, the
    // later one wins, because each assignment overwrites the last.
    enum class Mode
    {
        write,
        check,
        preview
    };

    Mode mode = Mode::write;
    juce::String fontFolder, folder;
    bool valid = false;
};

// Walks the arguments once. --fonts takes the next argument as its value and skips over it, and
// the first argument not starting with -- becomes the folder. Anything else returns at once with
// valid still false: an unknown flag, a second folder, or --fonts as the last argument. For
// example, "a b" stops at b.
Options parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Options the command line fills in. valid becomes true only when parse reads every
        // argument and both folders are given.
        if (arg == "--check")
            options.mode = Options::Mode::check;
        else if (arg == "--preview")
            options.mode = Options::Mode::preview;
        else if (arg == "--fonts" && i + 1 < argc)
            options.fontFolder = argv[++i];
        else if (! arg.startsWith ("--") && options.folder.isEmpty())
            options.folder = arg;
        else
            return options;
    }
    options.valid = options.fontFolder.isNotEmpty() && options.folder.isNotEmpty();
    return options;
}

// A relative path resolves against the working directory. getChildFile keeps an absolute path as
// given.
juce::File absolute (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Renders every picture into folder as name.png and prints its name, pixel size and file size. It
// stops with 1 at the first file it cannot write, so the pictures after it keep their old files.
// Extra PNGs are only reported, never deleted, and do not change the result.
int writeAll (const artgen::ArtFonts& fonts, const juce::File& folder)
{
    // createDirectory also succeeds when the folder already exists, so rewriting an existing
    // folder works.
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    for (const auto& picture : artgen::allPictures())
    {
        const auto file = folder.getChildFile (juce::String (picture.name) + ".png");
        if (! artgen::png::write (artgen::render (picture, fonts), file))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%-28s %4d x %-4d %8lld bytes\n", picture.name, picture.width, picture.height, (long long) file.getSize());
    }

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.png"))
        if (artgen::findPicture (file.getFileNameWithoutExtension()) == nullptr)
            std::printf ("not drawn here, remove it: %s\n", file.getFullPathName().toRawUTF8());
    return 0;
}

// Reports every fault instead of stopping at the first: a missing, unreadable, wrongly sized or
// different file, or a PNG that no picture is named after. Returns 1 if any fault was found.
int checkAll (const artgen::ArtFonts& fonts, const juce::File& folder)
{
    int failures = 0;
    const auto fail = [&failures] (const juce::File& file, const char* what)
    {
        std::fprintf (stderr, "%s: %s\n", file.getFullPathName().toRawUTF8(), what);
        ++failures;
    };

    for (const auto& picture : artgen::allPictures())
    {
        const auto file = folder.getChildFile (juce::String (picture.name) + ".png");
        if (! file.existsAsFile())
        {
            fail (file, "missing");
            continue;
        }

        const auto shipped = artgen::png::read (file);
        if (! shipped.isValid())
            fail (file, "not a readable PNG");
        else if (shipped.getWidth() != picture.width || shipped.getHeight() != picture.height)
            fail (file, "has the wrong size");
        // A PNG round trip moves premultiplied edge pixels, and zlib versions move bytes: compare
        // with the fresh drawing after the same round trip.
        else if (artgen::png::countDifferentPixels (shipped, artgen::png::decode (artgen::png::encode (artgen::render (picture, fonts)))) != 0)
            fail (file, "differs from what the generator draws");
    }

    // Here an extra file counts as a failure, while writeAll only mentions it.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.png"))
        if (artgen::findPicture (file.getFileNameWithoutExtension()) == nullptr)
            fail (file, "is not drawn by the generator");

    if (failures == 0)
        std::printf ("%d pictures match the generator\n", (int) artgen::allPictures().size());
    return failures == 0 ? 0 : 1;
}
} // namespace

// Exit codes are 2 for bad arguments, 1 when the fonts fail to load or the chosen mode fails, and
// 0 otherwise. The fonts load once, before any mode runs, and every picture is drawn with them.
int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    if (! options.valid)
    {
        std::fprintf (stderr, "usage: %s [--check | --preview] --fonts <font folder> <folder>\n", argv[0]);
        return 2;
    }

    const artgen::ArtFonts fonts (absolute (options.fontFolder));
    if (! fonts.isValid())
    {
        std::fprintf (stderr, "%s", fonts.getError().toRawUTF8());
        return 1;
    }

    const auto folder = absolute (options.folder);
    switch (options.mode)
    {
    case Options::Mode::check:
        return checkAll (fonts, folder);
    case Options::Mode::preview:
        return artgen::writePreviews (fonts, folder);
    // write leaves the switch and falls through to writeAll below.
    case Options::Mode::write:
        break;
    }
    return writeAll (fonts, folder);
}
