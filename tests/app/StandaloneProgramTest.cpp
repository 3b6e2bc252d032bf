// The built standalone program as a user meets it: started as a child process under the test's
// X display (Xvfb with a window manager), with an empty HOME and a JACK dummy server of its own,
// driven with xdotool and inspected with xwininfo, its files and its settings.

#include "support/ChildProgram.h"
#include "support/JackServer.h"
#include "support/TemporaryHome.h"
#include "support/WavFiles.h"

#include "processor/ParameterIds.h"
#include "standalone/HuxStandaloneApplication.h"
#include "standalone/RecordingFiles.h"
#include "standalone/StandaloneSettingsKeys.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace juce::galdren_standalone;

namespace
{
/** The id of the program's first visible window whose title is exactly `title`, or empty.
    Tests look it up at each use: a window can be replaced while the program starts. Only id
    lines count, as xdotool's output also holds its warnings. */
juce::String findWindow (ChildProgram& program, const juce::String& title)
{
    const auto output = runTool ({ "xdotool", "search", "--all", "--pid", juce::String (program.getPid()), "--onlyvisible", "--name", "^" + title + "$" }).output;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.trim().isNotEmpty() && line.trim().containsOnly ("0123456789"))
            return line.trim();

    return {};
}

juce::String waitForWindow (ChildProgram& program, const juce::String& title)
{
    juce::String id;
    pollUntil ([&] { return (id = findWindow (program, title)).isNotEmpty(); });
    return id;
}

juce::Point<int> windowSize (const juce::String& id)
{
    const auto info = runTool ({ "xwininfo", "-id", id }).output;
    const auto field = [&info] (const char* name) { return info.fromFirstOccurrenceOf (name, false, false).trim().getIntValue(); };
    return { field ("Width:"), field ("Height:") };
}

bool pressKeys (const juce::String& windowId, const juce::String& keys)
{
    return runTool ({ "xdotool", "windowactivate", "--sync", windowId, "key", "--clearmodifiers", keys }).exitCode == 0;
}

bool clickAt (const juce::String& windowId, int x, int y)
{
    return runTool ({ "xdotool", "windowactivate", "--sync", windowId, "mousemove", "--window", windowId, juce::String (x), juce::String (y), "click", "1" }).exitCode == 0;
}

class StandaloneProgram : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (jack.isReady()) << "jackd (Debian's jackd2) must run its dummy driver here"; }

    juce::File settingsFile() const { return home.getFolder().getChildFile (".config/GALDREN/GALDREN.settings"); }

    std::unique_ptr<juce::PropertiesFile> readSettings() const
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return std::make_unique<juce::PropertiesFile> (settingsFile(), options);
    }

    std::unique_ptr<ChildProgram> start()
    {
        auto program = std::make_unique<ChildProgram> (juce::StringArray { GALDREN_PROGRAM }, logFile());
        EXPECT_TRUE (program->started());
        return program;
    }

    /** Starts the program as on a machine without a display: no window, only its audio. */
    std::unique_ptr<ChildProgram> startWithoutDisplay()
    {
        // A display that is not there: without DISPLAY, JUCE opens ":0", where the tests' own
        // second display may be running.
        const juce::String display = std::getenv ("DISPLAY");
        setenv ("DISPLAY", ":99999", 1);
        auto program = start();
        if (display.isNotEmpty())
            setenv ("DISPLAY", display.toRawUTF8(), 1);
        else
            unsetenv ("DISPLAY");
        return program;
    }

    /** What the program wrote on its standard output and error. */
    juce::File logFile() const { return home.getFolder().getChildFile ("program.log"); }

    /** Closes the main window as a user does (alt+F4) and waits for a clean exit. */
    void closeWithAltF4 (ChildProgram& program)
    {
        ASSERT_TRUE (pressKeys (waitForWindow (program, "GALDREN"), "alt+F4"));
        const auto exitCode = program.waitForExit (5000);
        ASSERT_TRUE (exitCode.has_value()) << "still running 5 s after alt+F4";
        EXPECT_EQ (*exitCode, 0);
    }

    JackServer jack;
    TemporaryHome home;
};

TEST_F (StandaloneProgram, FirstStartAsksForTheRecordingsFolderAndQuitsCleanly)
{
    auto program = start();
    const auto window = waitForWindow (*program, "GALDREN");
    ASSERT_TRUE (window.isNotEmpty());
    EXPECT_TRUE (pollUntil ([&] { return windowSize (findWindow (*program, "GALDREN")) == juce::Point<int> (992, 769); }))
        << windowSize (findWindow (*program, "GALDREN")).toString();

    // The question lies inside the window, in the folder it offers, which it made.
    ASSERT_TRUE (pollUntil ([&] { return home.getFolder().getChildFile ("Documents/GALDREN/Recordings").isDirectory(); }));
    EXPECT_TRUE (findWindow (*program, "Choose GALDREN recordings folder").isEmpty());

    ASSERT_TRUE (pressKeys (window, "Escape"));
    EXPECT_TRUE (pollUntil ([&] {
        const auto settings = readSettings();
        return settings != nullptr && settings->getBoolValue (settingsKeys::recordingsFolderPrompted);
    }));

    closeWithAltF4 (*program);

    const auto settings = readSettings();
    for (auto* key : { settingsKeys::filterState, settingsKeys::windowX, settingsKeys::recordingsFolderPrompted })
        EXPECT_TRUE (settings->containsKey (key)) << key;
    EXPECT_TRUE (settings->getBoolValue (settingsKeys::recordingsFolderPrompted));
    EXPECT_FALSE (settings->containsKey (settingsKeys::recordingsFolderPath));
}

TEST_F (StandaloneProgram, RecordsTakesAndQuitsDuringOneWithTheLimiterAsTheUserLeftIt)
{
    const auto folder = home.getFolder().getChildFile ("Takes");
    folder.createDirectory();
    {
        auto settings = readSettings();
        settings->setValue (settingsKeys::recordingsFolderPath, folder.getFullPathName());
        settings->setValue (settingsKeys::recordingsFolderPrompted, true);
        settings->setValue (settingsKeys::preferredDriverType, "JACK");
        ASSERT_TRUE (settings->save());
    }

    auto program = start();
    ASSERT_TRUE (waitForWindow (*program, "GALDREN").isNotEmpty());
    const auto clickInWindow = [&] (int x, int y) { return clickAt (findWindow (*program, "GALDREN"), x, y); };
    EXPECT_TRUE (findWindow (*program, "Choose GALDREN recordings folder").isEmpty());

    ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("GALDREN:in_1"); }));
    ChildProgram metronome ({ "jack_metro", "-b", "600", "-D", "20" });
    ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("metro:600_bpm"); }));
    ASSERT_EQ (runTool ({ "jack_connect", "metro:600_bpm", "GALDREN:in_1" }).exitCode, 0);

    // The banner: MUTED/LIVE at (16, 8), REC/STOP at (width - 248, 8), both 112 x 32.
    constexpr int buttonY = 24, muteX = 72, recordX = 992 - 248 + 56;
    const auto dry1 = recordingFiles::getTakeFile (folder, 1, true);
    const auto amp1 = recordingFiles::getTakeFile (folder, 1, false);

    // The take lasts at least the 2 s its file holds when STOP is clicked, and no longer than from
    // the start of the click on REC to the end of the click on STOP (clicks are slow on a loaded
    // machine), give or take what the device and the event queue add.
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };
    double recordClicked = 0;
    ASSERT_TRUE (clickInWindow (muteX, buttonY));
    ASSERT_TRUE (pollUntil ([&] {
        recordClicked = now();
        clickInWindow (recordX, buttonY); // REC stays disabled until the input is live
        return dry1.existsAsFile();
    }));
    ASSERT_TRUE (pollUntil ([&] { return dry1.getSize() >= 2 * 48000 * 3; })); // 24-bit samples
    ASSERT_TRUE (clickInWindow (recordX, buttonY));
    const auto longestTake = now() - recordClicked;
    ASSERT_TRUE (pollUntil ([&] { return readWav (dry1).finished && readWav (amp1).finished; }));

    const auto dry = readWav (dry1), amp = readWav (amp1);
    EXPECT_EQ (dry.channels, 1);
    EXPECT_EQ (amp.channels, 2);
    EXPECT_EQ (dry.bitsPerSample, 24);
    EXPECT_EQ (dry.sampleRate, 48000.0);
    for (const auto& take : { dry, amp })
    {
        EXPECT_GE (take.seconds(), 2.0 - 0.3);
        EXPECT_LE (take.seconds(), longestTake + 0.3);
    }
    EXPECT_GT (dry.peak, 0.05f);

    // A second take, and quitting while it runs.
    const auto dry2 = recordingFiles::getTakeFile (folder, 2, true);
    ASSERT_TRUE (pollUntil ([&] { return clickInWindow (recordX, buttonY) && dry2.existsAsFile(); }));
    ASSERT_TRUE (pollUntil ([&] { return dry2.getSize() > 48000; }));
    closeWithAltF4 (*program);

    EXPECT_TRUE (readWav (dry2).finished);
    EXPECT_TRUE (readWav (recordingFiles::getTakeFile (folder, 2, false)).finished);
    EXPECT_GT (readWav (dry2).seconds(), 0.3);
    EXPECT_EQ (savedParameterValue (readSettings()->getValue (settingsKeys::filterState), ParameterIds::safeMode), 0.0);
}

// A fresh machine without a display, a sound card or a JACK server: the program says in its own
// words that it runs without a window and that it has nothing to play through, and quits on
// Ctrl+C.
TEST_F (StandaloneProgram, WithoutADisplayOrADeviceSaysSo)
{
    const juce::String server = std::getenv ("JACK_DEFAULT_SERVER");
    setenv ("JACK_DEFAULT_SERVER", (server + "-absent").toRawUTF8(), 1);
    auto program = startWithoutDisplay();
    setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);

    ASSERT_TRUE (pollUntil ([&] { return logFile().loadFileAsString().contains ("GALDREN: no audio device to play through"); }, 60000)) << logFile().loadFileAsString();
    const auto log = logFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("GALDREN: no display, so no window; Ctrl+C quits.")) << log;
    EXPECT_TRUE (log.contains ("(no sound card found, no JACK server running)")) << log;
    EXPECT_TRUE (program->isRunning());

    ::kill (program->getPid(), SIGINT);
    const auto exitCode = program->waitForExit (30000);
    ASSERT_TRUE (exitCode.has_value()) << "still running 30 s after Ctrl+C";
    EXPECT_EQ (*exitCode, 0);
}

// Without a JACK server, the JACK library's own messages (five lines for each look for the server)
// stay out of the program's log: only the program's own words.
TEST_F (StandaloneProgram, WithoutAJackServerTheJackLibraryKeepsQuiet)
{
    {
        auto settings = readSettings();
        settings->setValue (settingsKeys::preferredDriverType, "JACK");
        ASSERT_TRUE (settings->save());
    }

    const juce::String server = std::getenv ("JACK_DEFAULT_SERVER");
    setenv ("JACK_DEFAULT_SERVER", (server + "-absent").toRawUTF8(), 1);
    auto program = startWithoutDisplay();
    setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);

    const auto log = [this] { return logFile().loadFileAsString(); };
    // Said once the devices were looked for, JACK's among them.
    ASSERT_TRUE (pollUntil ([&] { return log().contains ("GALDREN: no audio device to play through"); }, 60000)) << log();
    for (const auto* noise : { "Cannot connect to server", "jack server is not running", "JackShmReadWritePtr" })
        EXPECT_FALSE (log().contains (noise)) << log();

    ::kill (program->getPid(), SIGINT);
    EXPECT_TRUE (program->waitForExit (30000).has_value());
}

// A FIFO in place of the settings file and junk in the editor's: the program starts all the same,
// says so on standard error without a display, keeps both files beside their names, and its
// settings reach the file while it plays, so that a kill -9 loses none of them.
TEST_F (StandaloneProgram, StartsOverUnreadableSettingsAndWritesItsOwnBeforeAnyQuit)
{
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("Editor.settings").replaceWithText ("junk"));

    auto program = startWithoutDisplay();
    const auto log = [this] { return logFile().loadFileAsString(); };
    ASSERT_TRUE (pollUntil ([&] { return log().contains ("\"GALDREN.settings\" could not be read"); }, 60000)) << log();
    EXPECT_TRUE (log().contains ("\"Editor.settings\" could not be read")) << log();
    EXPECT_TRUE (folder.getChildFile ("GALDREN.settings.unreadable").exists());
    EXPECT_EQ (folder.getChildFile ("Editor.settings.unreadable").loadFileAsString(), "junk");

    ASSERT_TRUE (pollUntil ([&] { return settingsFile().existsAsFile() && readSettings()->getXmlValue (settingsKeys::audioSetup) != nullptr; }, 60000)) << log();
    ::kill (program->getPid(), SIGKILL);
    ASSERT_TRUE (program->waitForExit (30000).has_value());

    const auto settings = readSettings();
    EXPECT_TRUE (settings->getBoolValue (settingsKeys::shouldMuteInput, false));
    EXPECT_NE (settings->getXmlValue (settingsKeys::audioSetup), nullptr);
}

// The JACK server stops while the program plays LIVE without a display, then starts again: the
// program lives on, says so on standard error, and comes back to the same ports by itself, with
// sound, within 5 s of the server's return.
TEST_F (StandaloneProgram, WithoutADisplayComesBackWhenTheJackServerReturns)
{
    {
        auto settings = readSettings();
        settings->setValue (settingsKeys::preferredDriverType, "JACK");
        settings->setValue (settingsKeys::shouldMuteInput, false);
        ASSERT_TRUE (settings->save());
    }

    auto program = startWithoutDisplay();
    // A first start on a loaded machine can be slow: a minute's deadline.
    ASSERT_TRUE (pollUntil ([] { return JackServer::connectionsOf ("GALDREN").size() == 3; }, 60000))
        << JackServer::connectionsOf ("GALDREN").joinIntoString (", ") << "\n" << runTool ({ "jack_lsp", "-c" }).output << "\n" << logFile().loadFileAsString();
    const auto connections = JackServer::connectionsOf ("GALDREN").joinIntoString (", ");

    jack.stop();
    ASSERT_TRUE (pollUntil ([&] { return logFile().loadFileAsString().contains ("system (JACK) is not running"); })) << logFile().loadFileAsString();
    EXPECT_TRUE (program->isRunning());

    // Timed from the server's return, once its ports show (a loaded machine starts it slowly).
    ASSERT_TRUE (jack.start (48000, 256));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pollUntil ([&] { return JackServer::connectionsOf ("GALDREN").joinIntoString (", ") == connections; })) << connections << "\n" << logFile().loadFileAsString();
    const auto returnMs = juce::Time::getMillisecondCounterHiRes() - start;
    RecordProperty ("returnMs", juce::roundToInt (returnMs));
    EXPECT_LE (returnMs, 5000.0);

    // The ports are connected while the device opens, a moment before the program says so.
    EXPECT_TRUE (pollUntil ([&] { return logFile().loadFileAsString().contains ("system (JACK) runs again at 48000 Hz, 256 samples."); })) << logFile().loadFileAsString();

    // A metronome played into the input comes out of the amp, still LIVE.
    ChildProgram metronome ({ "jack_metro", "-b", "600", "-D", "20" });
    ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("metro:600_bpm"); }));
    ASSERT_EQ (runTool ({ "jack_connect", "metro:600_bpm", "GALDREN:in_1" }).exitCode, 0);
    const auto output = home.getFolder().getChildFile ("output.wav");
    ASSERT_EQ (runTool ({ "jack_rec", "-f", output.getFullPathName(), "-d", "1", "GALDREN:out_1" }).exitCode, 0);
    EXPECT_GT (readWav (output).peak, 0.01f);

    // Quitting while the server is away again (Ctrl+C) ends the attempts, and the program keeps
    // the set-up it waited for.
    jack.stop();
    ASSERT_TRUE (pollUntil ([&] { return logFile().loadFileAsString().indexOf ("is not running") != logFile().loadFileAsString().lastIndexOf ("is not running"); }));
    ::kill (program->getPid(), SIGINT);
    const auto exitCode = program->waitForExit (30000);
    ASSERT_TRUE (exitCode.has_value()) << "still running 30 s after Ctrl+C";
    EXPECT_EQ (*exitCode, 0);

    const auto saved = readSettings()->getXmlValue (settingsKeys::audioSetup);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (saved->getStringAttribute ("audioOutputDeviceName"), "system");
}
} // namespace
