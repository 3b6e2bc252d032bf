/*
 * Checks how factory presets are laid out and refreshed under a temporary home. Each test writes
 * files or symbolic links into the preset root, runs one or more installs through a fresh
 * processor, and then compares bytes, file counts, link state and modification times. The embedded
 * preset bytes are the reference for what a factory file must hold, so a test can tell a refreshed
 * file from a user's. Later tests drive the processor's first message-thread tick, either alone or
 * racing a host restore on another thread, and expect the host's parameters to stay with no edit
 * reported on the message thread. The last tests call the folder-name helpers directly.
 */
#include "processor/StateTestHelpers.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"
#include "support/UserIrFiles.h"
#include "files/FactoryPresetInstaller.h"
#include "processor/PluginStateFormat.h"
#include "processor/PresetFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

#include <unistd.h>

namespace
{
// Finds the name in the installer's embedded list and wraps its bytes. A name that is not embedded
// yields an empty block, and an empty block compares equal to the contents of an empty or missing
// file.
juce::MemoryBlock embeddedBytes (const juce::String& fileName)
{
    for (const auto& preset : FactoryPresetInstaller::listEmbeddedPresets())
        if (preset.sourceFileName == fileName)
            return { preset.data, (size_t) preset.size };

    return {};
}

// If the file is missing or cannot be read, loadFileAsData leaves the block empty, so the
// comparison fails instead of throwing.
juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Counts only direct children matching *.hux; files in subfolders are not counted.
int countPresets (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles, "*.hux");
}

// TemporaryHome is declared before root, and members initialise in declaration order, so
// presetRootFolder() is evaluated after the temporary home exists. The first test checks that the
// root resolves inside it.
class PresetInstall : public ::testing::Test
{
protected:
    TemporaryHome home;
    juce::File root = PresetFolders::presetRootFolder();

    // Each call builds and destroys a whole processor, standing for one start of the plug-in;
    // tests call it twice to check what a second start does.
    void install()
    {
        GaldrenAudioProcessor processor;
        processor.initialisePresetFolders();
    }

    // Creates the parent folder first so a write can land in a subfolder such as Gal or User that
    // does not exist yet. An existing file at that path is overwritten.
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

    // The counts add up: 17 files in Factory plus 18 in Gal equals the 35 listed factory presets.
    EXPECT_EQ (FactoryPresetInstaller::listFactoryPresets ("GaldrenParameters").size(), 35u);
    EXPECT_EQ (countPresets (root.getChildFile ("Factory")), 17);
    EXPECT_EQ (countPresets (root.getChildFile ("Gal")), 18);
    EXPECT_TRUE (root.getChildFile ("Gal/HEAVY 1.hux").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("Factory/Default.hux").existsAsFile());
}

TEST_F (PresetInstall, RefreshesFactoryFilesAndLeavesOthersAlone)
{
    // Four bytes that differ from any embedded preset, so a refreshed file is easy to tell from
    // one left alone.
    const juce::MemoryBlock userBytes ("mine", 4);
    // Sets up four cases. A factory name in Gal must be refreshed. A non-factory name in Gal must
    // stay. A factory name in User must keep its own bytes. A byte-identical factory copy in User
    // must not be moved out.
    const auto changed = write ("Gal/HEAVY 1.hux", userBytes);
    const auto stray = write ("Gal/My Own.hux", userBytes);
    const auto userFast = write ("User/FAST.hux", userBytes);
    const auto userCopy = write ("User/Solo.hux", embeddedBytes ("Solo.hux"));

    install();

    EXPECT_EQ (contentsOf (changed), embeddedBytes ("HEAVY 1.hux"));

    for (const auto& untouched : { stray, userFast })
        EXPECT_EQ (contentsOf (untouched), userBytes) << untouched.getFullPathName();


    EXPECT_TRUE (userCopy.existsAsFile());
    // User still holds exactly its two files, so the identical copy was neither moved nor deleted.
    EXPECT_EQ (countPresets (root.getChildFile ("User")), 2);
}

TEST_F (PresetInstall, AStartThatChangesNothingWritesNothing)
{
    install();

    // Stamp every installed file; only a write gives one a new time.
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    // The search is recursive, so it covers Factory and Gal together, including Default.hux.
    const auto installed = root.findChildFiles (juce::File::findFiles, true, "*.hux");
    ASSERT_EQ (installed.size(), 35);
    for (const auto& file : installed)
        ASSERT_TRUE (file.setLastModificationTime (longAgo)) << file.getFullPathName();

    // Only this file differs from its embedded bytes before the second install.
    const auto changed = write ("Gal/HEAVY 1.hux", juce::MemoryBlock ("mine", 4));
    install();

    EXPECT_EQ (contentsOf (changed), embeddedBytes ("HEAVY 1.hux"));
    for (const auto& file : installed)
    {
        // The test expects every other file to keep the old timestamp, meaning a file whose bytes
        // already match is not rewritten.
        if (file != changed)
        {
            EXPECT_EQ (file.getLastModificationTime(), longAgo) << file.getFullPathName() << " was rewritten with the same bytes";
        }
    }

}

// The default preset holds the parameters' defaults and no user IR, whatever a host restored
// before the first tick; that tick still keeps the host's state.
TEST_F (PresetInstall, DefaultFileHoldsTheDefaultsWhateverTheHostRestoredBeforeTheFirstTick)
{
    const auto defaultFile = root.getChildFile ("Factory/Default.hux");
    install();
    const auto freshBytes = contentsOf (defaultFile);
    // With the default file removed, the next first tick must write it again.
    ASSERT_TRUE (defaultFile.deleteFile());

    const auto irFolder = home.getFolder().getChildFile ("irs");
    ASSERT_TRUE (irFolder.createDirectory());
    const auto irPath = writeIrFile (irFolder.getChildFile ("Room.wav"), 1, 64).getFullPathName();

    GaldrenAudioProcessor source;
    moveEverySavedParameter (source);
    const auto saved = saveState (source);
    auto project = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    // Adds a user IR entry to the saved document so the restored processor has a user IR selected,
    // which the default preset must not pick up.
    PluginStateFormat::writeUserIRState (*project, PluginStateFormat::userIrTag, { irPath }, true, 1, false, 0);

    GaldrenAudioProcessor processor;
    restoreState (processor, PluginStateFormat::toStateBlock (*project));
    const auto restored = savedParameterValues (processor);
    // Confirms the restore took the IR before the tick runs.
    ASSERT_EQ (processor.getCabUserIRIndex (1), 1);
    // This first tick reinstalls the presets, including the deleted default.
    processor.runMessageThreadWork();

    EXPECT_EQ (savedParameterValues (processor), restored) << "the host's state stays";
    // The rewritten default equals the one a plain install wrote, so none of the restored state
    // reached it.
    EXPECT_EQ (contentsOf (defaultFile), freshBytes);

    const auto bytes = contentsOf (defaultFile);
    const auto document = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getChildByName (PluginStateFormat::userIrTag), nullptr);

    // Loader is moved away from every default before loading the default file, so an equal result
    // with fresh proves the file sets each saved parameter back.
    GaldrenAudioProcessor loader, fresh;
    moveEverySavedParameter (loader);
    restoreState (loader, bytes);
    EXPECT_EQ (savedParameterValues (loader), savedParameterValues (fresh));
}

TEST_F (PresetInstall, MovesAFactoryCopyFromTheRootIntoItsFolder)
{
    // A byte-identical factory copy at the root is treated as misplaced.
    const auto misplaced = write ("Bass Crunch.hux", embeddedBytes ("Bass Crunch.hux"));

    install();

    // The file was moved rather than copied: the root no longer holds it.
    EXPECT_FALSE (misplaced.exists());
    EXPECT_TRUE (root.getChildFile ("Factory/Bass Crunch.hux").existsAsFile());
}

TEST_F (PresetInstall, NeverMovesAUsersPresetThatSharesAFactoryName)
{
    // Fifteen bytes, the length of the text, unlike any embedded preset.
    const juce::MemoryBlock userBytes ("my own big lead", 15);
    const auto atRoot = write ("Big Lead.hux", userBytes);
    // Uses a Gal preset name inside a folder the program does not own.
    const auto inOwnFolder = write ("Live Set/HEAVY 2.hux", userBytes);

    install();

    for (const auto& file : { atRoot, inOwnFolder })
        EXPECT_EQ (contentsOf (file), userBytes) << file.getFullPathName();
}

namespace
{
/** A link that a player put into one of the program's own preset folders. */
struct OwnedFolderLink
{
    const char* name;
    const char* link;      // under the preset root
    const char* leadsTo;   // relative to the link's folder, or under HOME when it starts with "~/"
    bool presetBytesThere; // the file it leads to holds the embedded preset already
};

// gtest prints the parameter with this in failure messages, so a case shows only its name rather
// than raw field values.
void PrintTo (const OwnedFolderLink& c, std::ostream* out)
{
    *out << c.name;
}

class LinkInAnOwnedFolder : public PresetInstall, public ::testing::WithParamInterface<OwnedFolderLink>
{
protected:
    // A "~/" target is taken under the temporary home; any other target is relative to the link's
    // own folder, as a relative symlink resolves. For example, link "Factory/Solo.hux" with
    // "../User/MySound.hux" gives root/Factory/../User/MySound.hux, which is
    // root/User/MySound.hux.
    juce::File linkedFile (const OwnedFolderLink& c) const
    {
        const juce::String to (c.leadsTo);
        return to.startsWith ("~/") ? home.getFolder().getChildFile (to.substring (2)) : root.getChildFile (c.link).getSiblingFile (to);
    }

    // For a factory name, the expected bytes are the embedded ones. For the default file, they are
    // a state block built from a fresh processor's default state.
    juce::MemoryBlock expectedBytes (const OwnedFolderLink& c) const
    {
        if (juce::File (root.getChildFile (c.link)).getFileName() != PresetFolders::defaultPresetFileName)
            return embeddedBytes (juce::File (root.getChildFile (c.link)).getFileName());

        GaldrenAudioProcessor fresh;
        return PluginStateFormat::toStateBlock (*PluginStateFormat::createDefaultStateXml (fresh.valueTreeState));
    }
};
} // namespace

// The installer rewrites Factory, Gal and the default preset at every start: a link there is
// the program's to replace, and the file it led to keeps its bytes.
TEST_P (LinkInAnOwnedFolder, IsReplacedByThePresetAndItsFileKeepsItsBytes)
{
    const auto& c = GetParam();
    const auto link = root.getChildFile (c.link);
    const auto target = linkedFile (c);
    // When presetBytesThere is set, the target already holds exactly what the install writes, so
    // this checks that a link is replaced even when its content is already right.
    const auto targetBytes = c.presetBytesThere ? expectedBytes (c) : juce::MemoryBlock ("my own sound, 23 bytes.", 23);
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithData (targetBytes.getData(), targetBytes.getSize()));
    ASSERT_TRUE (link.getParentDirectory().createDirectory());
    // A "~/" case links by absolute path. Other cases store the relative text unchanged, so the
    // link resolves from its own folder.
    ASSERT_EQ (::symlink (c.leadsTo[0] == '~' ? target.getFullPathName().toRawUTF8() : c.leadsTo, link.getFullPathName().toRawUTF8()), 0);

    // The first start replaces the link. The second start checks that the replacement stays a
    // plain file and the target still has its bytes.
    for (int start = 0; start < 2; ++start)
    {
        install();

        EXPECT_FALSE (link.isSymbolicLink()) << "start " << start;
        EXPECT_EQ (contentsOf (link), expectedBytes (c)) << "start " << start;
        EXPECT_EQ (contentsOf (target), targetBytes) << "start " << start;
    }
}

// The lambda turns each case's name into the test name suffix.
INSTANTIATE_TEST_SUITE_P (
    PresetInstall,
    LinkInAnOwnedFolder,
    ::testing::Values (OwnedFolderLink { "DefaultToAUserPreset", "Factory/Default.hux", "../User/MySound.hux", false },
                       OwnedFolderLink { "FactoryPresetToAUserPreset", "Factory/Solo.hux", "../User/MySound.hux", false },
                       OwnedFolderLink { "GalPresetToANoteOutside", "Gal/HEAVY 1.hux", "~/mine/notes.txt", false },
                       OwnedFolderLink { "GalPresetToACopyOfItself", "Gal/FAST.hux", "~/mine/FAST.hux", true },
                       OwnedFolderLink { "DefaultToACopyOfItself", "Factory/Default.hux", "~/mine/Default.hux", true },
                       OwnedFolderLink { "FactoryPresetLeadingNowhere", "Factory/Solo.hux", "../Gone/Solo.hux", false }),
    [] (const auto& info) { return std::string (info.param.name); });

// A player's folder linked in as Factory or Gal would have its files of factory names rewritten
// at every start: the links give way to folders of the program's own.
TEST_F (PresetInstall, FolderLinksStandingForFactoryAndGalGiveWayToFolders)
{
    const juce::MemoryBlock userBytes ("my own default", 14);
    const auto mine = home.getFolder().getChildFile ("mine");
    // Three player files named after the default, a Factory preset and a Gal preset, all holding
    // user bytes.
    const juce::File players[] { mine.getChildFile ("Default.hux"), mine.getChildFile ("Solo.hux"), mine.getChildFile ("HEAVY 1.hux") };

    for (const auto& file : players)
        ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithData (userBytes.getData(), userBytes.getSize()));

    ASSERT_TRUE (root.createDirectory());
    ASSERT_EQ (::symlink (mine.getFullPathName().toRawUTF8(), root.getChildFile ("Factory").getFullPathName().toRawUTF8()), 0);
    // The relative text resolves from Presets: four steps up through Galdren, huxDSP and .config
    // reach the temporary home, so Gal points at home/mine, the same folder Factory points at.
    ASSERT_EQ (::symlink ("../../../../mine", root.getChildFile ("Gal").getFullPathName().toRawUTF8()), 0);

    install();

    for (const auto* folder : { "Factory", "Gal" })
    {
        EXPECT_FALSE (root.getChildFile (folder).isSymbolicLink()) << folder;
        EXPECT_TRUE (root.getChildFile (folder).isDirectory()) << folder;
    }

    EXPECT_EQ (countPresets (root.getChildFile ("Factory")), 17);
    EXPECT_EQ (countPresets (root.getChildFile ("Gal")), 18);

    for (const auto& file : players)
        EXPECT_EQ (contentsOf (file), userBytes) << file.getFullPathName();

    // The player's folder still holds only its three files, so no preset was written through
    // either link.
    EXPECT_EQ (countPresets (mine), 3);
}

TEST_F (PresetInstall, NeverMovesALinkToAFactoryCopy)
{
    // A user's copy identical to a factory preset sits in User, with a relative link at the root
    // carrying a factory name.
    const auto copy = write ("User/Bass Crunch.hux", embeddedBytes ("Bass Crunch.hux"));
    const auto link = root.getChildFile ("Bass Crunch.hux");
    ASSERT_EQ (::symlink ("User/Bass Crunch.hux", link.getFullPathName().toRawUTF8()), 0);

    install();

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (contentsOf (copy), embeddedBytes ("Bass Crunch.hux"));
    // Nothing was moved into Factory as a link; a plain reinstall there is allowed.
    EXPECT_FALSE (root.getChildFile ("Factory/Bass Crunch.hux").isSymbolicLink());
}

namespace
{
/** Counts the parameter changes a host hears of on the message thread, where the VST3 wrapper
    passes them on as the player's edits. */
class EditCounter : public juce::AudioProcessorListener
{
public:
    // Counts a change only when it is reported on the message thread. Changes reported from
    // another thread, such as a host's restore thread, are ignored.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++edits;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Atomic because the listener may be called from a host thread while the test reads the count.
    std::atomic<int> edits { 0 };
};
} // namespace

// The first tick installs the presets and changes no parameter, whatever the default preset
// file holds: a new instance starts with the defaults and arms no refresh.
TEST_F (PresetInstall, FirstTickKeepsTheDefaultsWhateverTheDefaultFileHolds)
{
    // Writes a default file with output gain 4, which is not the default value, to show that the
    // first tick does not apply it.
    GaldrenAudioProcessor writer;
    setPlainValue (writer, ParameterIds::outputGain, 4.0f);
    const auto block = PluginStateFormat::toStateBlock (*writer.valueTreeState.copyState().createXml());
    write ("Factory/Default.hux", block);

    GaldrenAudioProcessor reference;
    GaldrenAudioProcessor processor;
    EditCounter counter;
    processor.addListener (&counter);
    // This is the first tick under test. The listener is attached only around it.
    processor.runMessageThreadWork();
    processor.removeListener (&counter);

    EXPECT_EQ (savedParameterValues (processor), savedParameterValues (reference));
    EXPECT_EQ (counter.edits, 0);
    // The tick armed no refresh countdown.
    EXPECT_FALSE (processor.consumeRefreshCountdown());
    EXPECT_TRUE (root.getChildFile ("Gal/FAST.hux").existsAsFile());
    // The file differs from the planted block because the tick rewrote it from the parameter
    // defaults.
    EXPECT_NE (contentsOf (root.getChildFile ("Factory/Default.hux")), block) << "rewritten from the defaults";
}

TEST_F (PresetInstall, HostStateRestoredBeforeTheFirstTickIsKept)
{
    GaldrenAudioProcessor source;
    setPlainValue (source, ParameterIds::outputGain, -9.0f);

    GaldrenAudioProcessor processor;
    restoreState (processor, saveState (source));
    // Drains any countdown the restore armed, so the later check sees only what the tick itself
    // arms.
    while (processor.consumeRefreshCountdown()) {}

    processor.runMessageThreadWork();

    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::outputGain), -9.0f);
    EXPECT_FALSE (processor.consumeRefreshCountdown());
    EXPECT_TRUE (root.getChildFile ("Gal/FAST.hux").existsAsFile());
}

namespace
{
// The parameter is the number of runs.
class FirstTickRace : public PresetInstall, public ::testing::WithParamInterface<int>
{
};
} // namespace

// A host restores its project on a thread of its own while the message loop runs the new
// instance's first tick: with its wait swept across that tick, run after run, the project's
// values stay and the host hears of no edit on the message thread.
TEST_P (FirstTickRace, HostStateSetOnAnotherThreadWins)
{
    // A project that sets every parameter it moved, as a short state.
    GaldrenAudioProcessor source;
    moveEverySavedParameter (source);
    const auto expected = savedParameterValues (source);
    // A state that holds only PARAM children with id and value, one for each moved parameter.
    juce::XmlElement document ("GaldrenParameters");

    for (const auto& [id, value] : expected)
    {
        auto* param = document.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    const auto project = PluginStateFormat::toStateBlock (document);
    // The presets are installed beforehand so each first tick finds them in place.
    install(); // as on a machine where the plug-in ran before

    // Ticks right before and right after each new instance's: the first starts the host's wait,
    // the second tells how long the instance's first tick took.
    using Clock = std::chrono::steady_clock;
    // Armed is set once per run. The anchor swaps it back to false on the next tick, records that
    // tick's start, and releases the host thread through go.
    std::atomic<bool> armed { false }, go { false };
    Clock::time_point tickStart, tickEnd;
    int anchorTicks = 0;
    ProcessTick::Subscription anchor ([&] {
        ++anchorTicks;

        if (armed.exchange (false))
        {
            tickStart = Clock::now();
            go = true;
        }
    });

    const auto runs = GetParam();
    // Starts at the maximum so the first measured tick replaces it.
    auto shortestTick = std::chrono::microseconds::max();

    for (int run = 0; run < runs; ++run)
    {
        // Across the shortest first tick seen so far, and as far again after it.
        const auto wait = run == 0 ? std::chrono::microseconds (0) : shortestTick * 2 * (run % 50) / 50;
        auto processor = std::make_unique<GaldrenAudioProcessor>();
        EditCounter counter;
        processor->addListener (&counter);
        std::atomic<bool> restored { false };
        go = false;
        armed = true;
        // Records tickEnd once per run: only after go is set, and only while tickEnd is still
        // older than this run's tickStart.
        ProcessTick::Subscription trailer ([&] {
            if (go && tickEnd < tickStart)
                tickEnd = Clock::now();
        });

        // The host thread spins until the anchor tick releases it, then busy-waits on the steady
        // clock for the chosen delay before restoring.
        std::thread host ([&] {
            while (! go)
                std::this_thread::yield();

            for (const auto until = Clock::now() + wait; Clock::now() < until;) {}

            restoreState (*processor, project);
            restored = true;
        });

        // Once restored, one more anchor tick: the pass that ran the first tick is over.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return restored.load(); }));
        // Once the restore is done, the test waits for one more anchor tick so the pass holding
        // the first tick is known to be finished before checking.
        const auto ticksRestored = anchorTicks;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return anchorTicks > ticksRestored; }));
        host.join();
        processor->removeListener (&counter);
        // The shortest first tick measured so far sets the range swept by the later runs.
        shortestTick = std::min (shortestTick, std::chrono::duration_cast<std::chrono::microseconds> (tickEnd - tickStart));

        EXPECT_EQ (savedParameterValues (*processor), expected) << "run " << run << ", " << wait.count() << " us into the tick";
        EXPECT_EQ (counter.edits, 0) << "run " << run << ", " << wait.count() << " us into the tick";
    }
}

INSTANTIATE_TEST_SUITE_P (PresetInstall, FirstTickRace, ::testing::Values (200));
// The same test runs 1000 times under the Slow prefix, which a test filter can select or skip
// separately.
INSTANTIATE_TEST_SUITE_P (Slow, FirstTickRace, ::testing::Values (1000));

TEST (PresetFolders, NamesAndCategories)
{
    // Category lookup ignores case: "heavy 1.hux" and "SOLO MACHINE.hux" fall in Gal.
    EXPECT_EQ (PresetFolders::getFactoryPresetCategory ("heavy 1.hux"), "Gal");
    EXPECT_EQ (PresetFolders::getFactoryPresetCategory ("Solo.hux"), "Factory");
    EXPECT_EQ (PresetFolders::getFactoryPresetCategory ("SOLO MACHINE.hux"), "Gal");
    // Backslashes count as separators, surrounding spaces and separators are trimmed, and only the
    // first segment is kept, so " \\Gal\\Sub/ " becomes "Gal". A blank name becomes empty.
    EXPECT_EQ (PresetFolders::cleanFolderName (" \\Gal\\Sub/ "), "Gal");
    EXPECT_EQ (PresetFolders::cleanFolderName ("//User//"), "User");
    EXPECT_EQ (PresetFolders::cleanFolderName (" "), "");
}

TEST (PresetFolders, EnsureFolderRefusesAFileInItsPlace)
{
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    EXPECT_TRUE (PresetFolders::ensureFolder (folder.getChildFile ("a/b")));
    // A second call on a folder that already exists also succeeds.
    EXPECT_TRUE (PresetFolders::ensureFolder (folder.getChildFile ("a/b")));
    folder.getChildFile ("file").replaceWithText ("x");
    // A regular file standing at the path is refused rather than replaced.
    EXPECT_FALSE (PresetFolders::ensureFolder (folder.getChildFile ("file")));
    folder.deleteRecursively();
}
