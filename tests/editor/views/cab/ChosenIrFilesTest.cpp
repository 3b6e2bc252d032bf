/*
 * Tests how a user's choice of files and folders becomes the list of impulse-response paths to
 * load. The ChoiceFolder fixture builds a tree of empty files and symlinks under a temporary
 * directory. collectChosenIrFiles turns the chosen entries into paths plus a preferred path, and
 * relative() reduces the paths to sorted root-relative names for comparison. The cases cover how
 * one file widens to its folder, the cap at maxChosenFiles, symlink loops and the extension check.
 */
#include "editor/views/cab/ChosenIrFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
/** A temporary folder in which tests lay out the files a user chooses from (empty files do:
    collecting never reads them). */
class ChoiceFolder : public ::testing::Test
{
protected:
    // TemporaryFile only picks a path; the directory is created here and, in TearDown, removed
    // with everything under it.
    void SetUp() override { root.createDirectory(); }
    void TearDown() override { root.deleteRecursively(); }

    juce::File make (const juce::String& relativePath)
    {
        const auto file = root.getChildFile (relativePath);
        // Parents are created first, so nested paths such as irs/sub/deep.wav can be made in one
        // call.
        file.getParentDirectory().createDirectory();
        file.create();
        return file;
    }

    juce::File folder (const juce::String& relativePath)
    {
        const auto dir = root.getChildFile (relativePath);
        dir.createDirectory();
        return dir;
    }

    void link (const juce::String& relativeLink, const juce::File& target)
    {
        // POSIX symlink takes the target first and the new link's path second, and returns 0 on
        // success.
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), root.getChildFile (relativeLink).getFullPathName().toRawUTF8()), 0);
    }

    /** The collected paths relative to root, sorted. */
    juce::StringArray relative (const ChosenIrFiles& chosen) const
    {
        juce::StringArray names;
        for (const auto& path : chosen.paths)
            names.add (juce::File (path).getRelativePathFrom (root));
        // sort(false) is case-sensitive, so upper-case names sort before lower-case ones, as in
        // the expected lists.
        names.sort (false);
        return names;
    }

    juce::TemporaryFile temporary;
    juce::File root = temporary.getFile();
};

TEST_F (ChoiceFolder, OneFileStandsForItsFolderAFolderForItsTreeSeveralFilesForThemselves)
{
    const auto a = make ("irs/a.wav");
    make ("irs/B.WAV");
    make ("irs/c.Aiff");
    make ("irs/d.aif");
    make ("irs/notes.txt");
    make ("irs/.hidden.wav");
    make ("irs/.wav");
    const auto deep = make ("irs/sub/deep.wav");
    make ("irs/sub/.dot/inside.wav");
    make ("other/x.wav");

    struct Case
    {
        const char* label;
        juce::Array<juce::File> chosen;
        juce::StringArray expected;
        juce::String preferred;
    };
    // One file stands for the accepted files of its folder, not of its subfolders, and becomes the
    // preferred path. A folder brings its whole tree, including dot-folders. Dot-files are left
    // out, extensions match in any case, and .txt is refused. A hidden file alone yields no paths
    // but is still preferred; a missing file yields neither.
    const Case cases[] = {
        { "one file: its siblings, not its subfolders", { a }, { "irs/B.WAV", "irs/a.wav", "irs/c.Aiff", "irs/d.aif" }, a.getFullPathName() },
        { "one folder: the whole tree", { root.getChildFile ("irs") }, { "irs/B.WAV", "irs/a.wav", "irs/c.Aiff", "irs/d.aif", "irs/sub/.dot/inside.wav", "irs/sub/deep.wav" }, {} },
        { "several files: just those", { a, deep }, { "irs/a.wav", "irs/sub/deep.wav" }, {} },
        { "a file and a folder", { a, root.getChildFile ("other") }, { "irs/a.wav", "other/x.wav" }, {} },
        { "a hidden file alone", { root.getChildFile ("irs/.hidden.wav") }, {}, root.getChildFile ("irs/.hidden.wav").getFullPathName() },
        { "a missing file", { root.getChildFile ("irs/missing.wav") }, {}, {} },
        { "nothing", {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto chosen = collectChosenIrFiles (c.chosen);
        EXPECT_EQ (relative (chosen), c.expected);
        EXPECT_EQ (chosen.preferredPath, c.preferred);
    }
}

TEST_F (ChoiceFolder, TakesTheFirstThousandCandidatesOnly)
{
    const auto big = folder ("big");
    // Five more files than the cap, zero-padded to four digits so that their names sort in numeric
    // order.
    for (int i = 0; i < maxChosenFiles + 5; ++i)
        make ("big/ir" + juce::String (i).paddedLeft ('0', 4) + ".wav");

    EXPECT_EQ (collectChosenIrFiles ({ big }).paths.size(), maxChosenFiles);
    // Choosing one file still gives at most maxChosenFiles, so the chosen file is not added on top
    // of its siblings.
    EXPECT_EQ (collectChosenIrFiles ({ big.getChildFile ("ir0000.wav") }).paths.size(), maxChosenFiles)
        << "the chosen file counts once among its siblings";
}

TEST_F (ChoiceFolder, LinksBackUpTheTreeEndTheWalkWithEachFileOnce)
{
    // real/ holds two files and links pointing back to itself, plain and hidden, and the user
    // chooses it through a link, so no two spellings of a folder look alike.
    const auto real = folder ("real");
    make ("real/one.wav");
    make ("real/sub/two.wav");
    link ("real/again", real);
    link ("real/.hidden", real);
    link ("real/sub/up", real);
    link ("real/sub/.upper", root);
    link ("chosen", real);

    // The walk goes in through a link and meets links back to real/ and up to root. It must stop
    // at each loop, so only one.wav and two.wav come back, once each.
    const auto chosen = collectChosenIrFiles ({ root.getChildFile ("chosen") });
    EXPECT_EQ (chosen.paths.size(), 2);
    EXPECT_TRUE (chosen.paths[0].endsWith ("one.wav") || chosen.paths[1].endsWith ("one.wav"));
}

TEST (ChosenIrFiles, ExtensionsAreTheLastDotsAfterTheLastSeparator)
{
    const std::pair<const char*, bool> cases[] = {
        { "/a/b.wav", true },
        { "/a/b.WAV", true },
        { "/a/b.aif", true },
        { "/a/b.AIFF", true },
        { "/a/b.wav.txt", false },
        { "/a.wav/b", false },
        { "/a/b", false },
        { "/a/b.flac", false },
    };

    // An extension counts only as the final suffix after the last separator, in any case. A dot in
    // a folder name does not make the path an IR file.
    for (const auto& [path, accepted] : cases)
        EXPECT_EQ (hasIrFileExtension (path), accepted) << path;
}
} // namespace
