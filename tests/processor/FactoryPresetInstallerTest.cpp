/*
 * Exercises the factory preset install that GaldrenAudioProcessor performs in
 * initialisePresetFolders and on its first timer tick, inside a TemporaryHome whose folder holds
 * the preset root. Tests put user files into that root, run an install, and compare bytes with the
 * embedded presets. The checks are that factory files are restored, that user files with other
 * names or in other folders stay as written, that unchanged files are not rewritten, and that a
 * factory copy left at the root moves into its folder. Later tests cover loading Default.hux, the
 * refresh countdown armed by the first tick, the refusal of a FIFO or oversized default file, and
 * the PresetFolders helpers.
 */
#include "StateTestHelpers.h"
#include "support/TemporaryHome.h"
#include "processor/FactoryPresetInstaller.h"
#include "processor/PluginStateFormat.h"
#include "processor/PresetFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A linear search by source file name. It returns an empty block when nothing matches, so a
// comparison with it fails instead of crashing.
juce::MemoryBlock embeddedBytes (const juce::String& fileName)
{
    for (const auto& preset : FactoryPresetInstaller::listEmbeddedPresets())
        if (preset.sourceFileName == fileName)
            return { preset.data, (size_t) preset.size };

    return {};
}

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Counts only .hux files directly inside folder, not those in subfolders.
int countPresets (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles, "*.hux");
}

class PresetInstall : public ::testing::Test
{
protected:
    TemporaryHome home;
    // Declared after home, so members are built in an order that computes root only once the
    // temporary home exists. RootIsInTheUsersApplicationData expects root under that folder.
    juce::File root = PresetFolders::presetRootFolder();

    // Each call uses a fresh processor, so every install starts from the files on disk alone.
    void install()
    {
        GaldrenAudioProcessor processor;
        processor.initialisePresetFolders();
    }

    // Creates any missing parent folders and overwrites any existing file.
    juce::File write (const juce::String& relativePath, const juce::MemoryBlock& bytes)
    {
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
};
} // namespace

TEST_F (PresetInstall, RootIsInTheUsersApplicationData)
{
    EXPECT_EQ (root, home.getFolder().getChildFile (".config/huxDSP/Galdren/Presets"));
}

TEST_F (PresetInstall, WritesBothFactorySetsAndTheDefault)
{
    install();

    // 35 factory presets in all, which the two folder counts below split into 17 and 18.
    EXPECT_EQ (FactoryPresetInstaller::listFactoryPresets ("GaldrenParameters").size(), 35u);
    EXPECT_EQ (countPresets (root.getChildFile ("Factory")), 17);
    EXPECT_EQ (countPresets (root.getChildFile ("Gal")), 18);
    EXPECT_TRUE (root.getChildFile ("Gal/HEAVY 1.hux").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("Factory/Default.hux").existsAsFile());
}

TEST_F (PresetInstall, RefreshesFactoryFilesAndLeavesOthersAlone)
{
    // Four bytes that match no embedded preset.
    const juce::MemoryBlock userBytes ("mine", 4);
    const auto changed = write ("Gal/HEAVY 1.hux", userBytes);
    const auto stray = write ("Gal/My Own.hux", userBytes);
    const auto userFast = write ("User/FAST.hux", userBytes);
    // An exact copy of a factory preset, placed in a folder the install does not own.
    const auto userCopy = write ("User/Solo.hux", embeddedBytes ("Solo.hux"));

    install();

    EXPECT_EQ (contentsOf (changed), embeddedBytes ("HEAVY 1.hux"));

    for (const auto& untouched : { stray, userFast })
        EXPECT_EQ (contentsOf (untouched), userBytes) << untouched.getFullPathName();


    EXPECT_TRUE (userCopy.existsAsFile());
    // User still holds exactly FAST.hux and Solo.hux, so the install added nothing there and
    // removed nothing.
    EXPECT_EQ (countPresets (root.getChildFile ("User")), 2);
}

TEST_F (PresetInstall, AStartThatChangesNothingWritesNothing)
{
    install();

    // Stamp every installed file; only a write gives one a new time.
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    // Found recursively, so all 35 installed files in every folder are stamped.
    const auto installed = root.findChildFiles (juce::File::findFiles, true, "*.hux");
    ASSERT_EQ (installed.size(), 35);
    // ASSERT: if a stamp fails, the time comparison below would prove nothing.
    for (const auto& file : installed)
        ASSERT_TRUE (file.setLastModificationTime (longAgo)) << file.getFullPathName();

    const auto changed = write ("Gal/HEAVY 1.hux", juce::MemoryBlock ("mine", 4));
    install();

    EXPECT_EQ (contentsOf (changed), embeddedBytes ("HEAVY 1.hux"));
    for (const auto& file : installed)
    {
        // The changed file is skipped because it must be rewritten.
        if (file != changed)
        {
            EXPECT_EQ (file.getLastModificationTime(), longAgo) << file.getFullPathName() << " was rewritten with the same bytes";
        }
    }

    // A parameter tree that differs from the default file does replace it.
    const auto defaultFile = root.getChildFile ("Factory/Default.hux");
    const auto defaultBytes = contentsOf (defaultFile);
    GaldrenAudioProcessor processor;
    // A gain of -9 makes this processor's parameters differ from the Default.hux written earlier.
    setPlainValue (processor, ParameterIds::outputGain, -9.0f);
    processor.initialisePresetFolders();
    EXPECT_NE (contentsOf (defaultFile), defaultBytes);
}

TEST_F (PresetInstall, MovesAFactoryCopyFromTheRootIntoItsFolder)
{
    // An exact factory copy at the root, outside its Factory folder.
    const auto misplaced = write ("Bass Crunch.hux", embeddedBytes ("Bass Crunch.hux"));

    install();

    EXPECT_FALSE (misplaced.exists());
    EXPECT_TRUE (root.getChildFile ("Factory/Bass Crunch.hux").existsAsFile());
}

TEST_F (PresetInstall, NeverMovesAUsersPresetThatSharesAFactoryName)
{
    const juce::MemoryBlock userBytes ("my own big lead", 15);
    // Both files hold bytes that match no embedded preset, and both must come through the install
    // unchanged.
    const auto atRoot = write ("Big Lead.hux", userBytes);
    const auto inOwnFolder = write ("Live Set/HEAVY 2.hux", userBytes);

    install();

    for (const auto& file : { atRoot, inOwnFolder })
        EXPECT_EQ (contentsOf (file), userBytes) << file.getFullPathName();
}

TEST_F (PresetInstall, FirstTickWithoutHostStateKeepsTheDefaultsAndArmsSixteenRefreshes)
{
    // Never ticks, so its values are the processor defaults to compare against.
    GaldrenAudioProcessor reference;
    GaldrenAudioProcessor processor;
    // Calls the first tick directly, with no host state restored beforehand.
    processor.timerCallback();

    EXPECT_EQ (savedParameterValues (processor), savedParameterValues (reference));
    EXPECT_TRUE (root.getChildFile ("Factory/Default.hux").existsAsFile());

    // The first tick arms exactly 16 refreshes. The 17th call returns false, and a second tick
    // does not arm any more.
    for (int block = 0; block < 16; ++block)
        EXPECT_TRUE (processor.consumeRefreshCountdown()) << block;

    EXPECT_FALSE (processor.consumeRefreshCountdown());

    processor.timerCallback();
    EXPECT_FALSE (processor.consumeRefreshCountdown());
}

TEST_F (PresetInstall, HostStateRestoredBeforeTheFirstTickIsKept)
{
    GaldrenAudioProcessor source;
    setPlainValue (source, ParameterIds::outputGain, -9.0f);

    GaldrenAudioProcessor processor;
    // Restores host state before any tick. Draining the countdown means the check below sees only
    // what the tick itself arms.
    restoreState (processor, saveState (source));
    while (processor.consumeRefreshCountdown()) {}

    processor.timerCallback();

    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::outputGain), -9.0f);
    // The tick arms no refresh when host state came first, yet it still installs the presets.
    EXPECT_FALSE (processor.consumeRefreshCountdown());
    EXPECT_TRUE (root.getChildFile ("Gal/FAST.hux").existsAsFile());
}

TEST_F (PresetInstall, DefaultFileValueThatIsNotANumberKeepsTheDefault)
{
    GaldrenAudioProcessor writer;
    setPlainValue (writer, ParameterIds::outputGain, 4.0f);
    // Saves a state whose gain is 4, then replaces that value in the XML with the text "nan".
    auto xml = writer.valueTreeState.copyState().createXml();

    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == ParameterIds::outputGain)
            param->setAttribute ("value", "nan");

    const auto block = PluginStateFormat::toStateBlock (*xml);
    root.getChildFile ("Factory").createDirectory();
    root.getChildFile ("Factory/Default.hux").replaceWithData (block.getData(), block.getSize());

    GaldrenAudioProcessor processor;
    setPlainValue (processor, ParameterIds::outputGain, -5.0f);
    // The load succeeds, yet the gain ends at 0.0: not the 4 in the file and not the -5 set just
    // before. A value that is not a number falls back to the parameter's default.
    EXPECT_TRUE (processor.loadDefaultPresetFile());
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::outputGain), 0.0f);
}

TEST_F (PresetInstall, MissingOrForeignDefaultFileIsNotLoaded)
{
    GaldrenAudioProcessor processor;
    EXPECT_FALSE (processor.loadDefaultPresetFile());

    root.getChildFile ("Factory").createDirectory();
    // An empty root element is not a state block, so it is refused and arms no refresh.
    root.getChildFile ("Factory/Default.hux").replaceWithText ("<GaldrenParameters/>");
    EXPECT_FALSE (processor.loadDefaultPresetFile());
    EXPECT_FALSE (processor.consumeRefreshCountdown());
}

namespace
{
/** A Default.hux that a writable folder would not hold: the install could not replace it. */
struct HostileDefaultCase
{
    const char* name;
    // Builds the hostile file at the given path and may use a valid preset block for its contents.
    std::function<void (const juce::File& file, const juce::MemoryBlock& validPreset)> make;
};

// Lets gtest print a parameter by its name.
void PrintTo (const HostileDefaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// Reuses the PresetInstall fixture, so each case gets its own temporary home and preset root.
class HostileDefaultPreset : public PresetInstall, public ::testing::WithParamInterface<HostileDefaultCase>
{
};
} // namespace

// The first timer tick reads the file on the message thread (the host's, or the standalone's GUI).
TEST_P (HostileDefaultPreset, IsRefusedWithoutBlockingOrReadingItWhole)
{
    // A valid preset with a gain of 4. If the hostile file were read as a preset, the gain would
    // change.
    GaldrenAudioProcessor writer;
    setPlainValue (writer, ParameterIds::outputGain, 4.0f);
    const auto file = root.getChildFile ("Factory/Default.hux");
    file.getParentDirectory().createDirectory();
    GetParam().make (file, PluginStateFormat::toStateBlock (*writer.valueTreeState.copyState().createXml()));

    GaldrenAudioProcessor processor;
    // Runs the load on another thread so that a blocking open cannot hang the test. It is given 20
    // seconds.
    auto loading = std::async (std::launch::async, [&processor] { return processor.loadDefaultPresetFile(); });
    const auto finished = loading.wait_for (std::chrono::seconds (20)) == std::future_status::ready;

    // A reader stuck opening the FIFO goes on once a writer has come and gone.
    if (! finished)
        ::close (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));

    EXPECT_TRUE (finished);
    // get waits for the load to finish, which the open and close above allow even after a timeout.
    EXPECT_FALSE (loading.get());
    // The gain keeps its default of 0, so nothing from the file was applied.
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::outputGain), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (PresetInstall,
                          HostileDefaultPreset,
                          ::testing::Values (
                              HostileDefaultCase { "Fifo", [] (const juce::File& file, const juce::MemoryBlock&) { mkfifo (file.getFullPathName().toRawUTF8(), 0600); } },
                              // A valid preset followed by a sparse 2 GiB of zeros.
                              HostileDefaultCase { "SparseTwoGiB",
                                                   [] (const juce::File& file, const juce::MemoryBlock& valid) {
                                                       file.replaceWithData (valid.getData(), valid.getSize());
                                                       // (off_t) 2 << 30 is 2147483648 bytes. truncate
                                                       // extends the file without writing the zeros. A
                                                       // failing ASSERT here returns only from the lambda.
                                                       ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) 2 << 30), 0);
                                                   } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (PresetFolders, NamesAndCategories)
{
    // Category matching ignores case, and "SOLO MACHINE.hux" lands in Gal although "Solo.hux"
    // lands in Factory.
    EXPECT_EQ (PresetFolders::getFactoryPresetCategory ("heavy 1.hux"), "Gal");
    EXPECT_EQ (PresetFolders::getFactoryPresetCategory ("Solo.hux"), "Factory");
    EXPECT_EQ (PresetFolders::getFactoryPresetCategory ("SOLO MACHINE.hux"), "Gal");
    // The cases show that blanks and both kinds of slash are stripped, only the first path
    // component is kept, and a blank name gives an empty string.
    EXPECT_EQ (PresetFolders::cleanFolderName (" \\Gal\\Sub/ "), "Gal");
    EXPECT_EQ (PresetFolders::cleanFolderName ("//User//"), "User");
    EXPECT_EQ (PresetFolders::cleanFolderName (" "), "");
}

TEST (PresetFolders, EnsureFolderRefusesAFileInItsPlace)
{
    // TemporaryFile supplies an unused path, under which the folders are made. They are deleted at
    // the end.
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    EXPECT_TRUE (PresetFolders::ensureFolder (folder.getChildFile ("a/b")));
    // A folder that already exists still counts as success.
    EXPECT_TRUE (PresetFolders::ensureFolder (folder.getChildFile ("a/b")));
    folder.getChildFile ("file").replaceWithText ("x");
    // A regular file standing where the folder should be makes ensureFolder return false.
    EXPECT_FALSE (PresetFolders::ensureFolder (folder.getChildFile ("file")));
    folder.deleteRecursively();
}
