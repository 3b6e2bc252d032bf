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

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <thread>
#include <optional>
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
    // A start on a loaded machine can be slow: a minute's deadline.
    juce::String id;
    pollUntil ([&] { return (id = findWindow (program, title)).isNotEmpty(); }, 60000);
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

    /** Starts the program on another X display than the tests'. */
    std::unique_ptr<ChildProgram> startOnDisplay (const juce::String& otherDisplay)
    {
        const juce::String display = std::getenv ("DISPLAY");
        setenv ("DISPLAY", otherDisplay.toRawUTF8(), 1);
        auto program = start();
        if (display.isNotEmpty())
            setenv ("DISPLAY", display.toRawUTF8(), 1);
        else
            unsetenv ("DISPLAY");
        return program;
    }

    /** Starts the program as on a machine without a display: no window, only its audio. */
    std::unique_ptr<ChildProgram> startWithoutDisplay()
    {
        // A display that is not there: without DISPLAY, JUCE opens ":0", where the tests' own
        // second display may be running.
        return startOnDisplay (":99999");
    }

    /** Settings for recording into `folder` on JACK, with the input left as given. */
    void prepareTakes (const juce::File& folder, bool muted)
    {
        folder.createDirectory();
        auto settings = readSettings();
        settings->setValue (settingsKeys::recordingsFolderPath, folder.getFullPathName());
        settings->setValue (settingsKeys::recordingsFolderPrompted, true);
        settings->setValue (settingsKeys::preferredDriverType, "JACK");
        settings->setValue (settingsKeys::shouldMuteInput, muted);
        ASSERT_TRUE (settings->save());
    }

    /** Waits until the program's window shows and its device runs, and a metronome plays into
        its input. The device state reaches the settings file after the window has heard that
        the device runs (both are messages, in that order), so REC takes a click from then on. */
    void waitForTheWindowAndPlayIntoIt (ChildProgram& program)
    {
        ASSERT_TRUE (waitForWindow (program, "GALDREN").isNotEmpty());
        ASSERT_TRUE (pollUntil ([&] { return readSettings()->getXmlValue (settingsKeys::audioSetup) != nullptr; }, 60000));
        ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("GALDREN:in_1"); }));
        metronome = std::make_unique<ChildProgram> (juce::StringArray { "jack_metro", "-b", "600", "-D", "20" });
        ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("metro:600_bpm"); }));
        ASSERT_EQ (runTool ({ "jack_connect", "metro:600_bpm", "GALDREN:in_1" }).exitCode, 0);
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
    std::unique_ptr<ChildProgram> metronome;
};

// The banner: MUTED/LIVE at (16, 8), REC/STOP at (width - 248, 8), both 112 x 32.
constexpr int buttonY = 24, muteX = 72, recordX = 992 - 248 + 56;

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

// Each click is made once, after the program has shown the effect of the one before: a click
// repeated while the program is slow would undo the one it repeats.
TEST_F (StandaloneProgram, RecordsTakesAndQuitsDuringOneWithTheLimiterAsTheUserLeftIt)
{
    const auto folder = home.getFolder().getChildFile ("Takes");
    ASSERT_NO_FATAL_FAILURE (prepareTakes (folder, true));

    auto program = start();
    ASSERT_NO_FATAL_FAILURE (waitForTheWindowAndPlayIntoIt (*program));
    const auto clickInWindow = [&] (int x, int y) { return clickAt (findWindow (*program, "GALDREN"), x, y); };
    EXPECT_TRUE (findWindow (*program, "Choose GALDREN recordings folder").isEmpty());

    const auto dry1 = recordingFiles::getTakeFile (folder, 1, true);
    const auto amp1 = recordingFiles::getTakeFile (folder, 1, false);

    // LIVE reaches the settings file after the banner has enabled REC.
    ASSERT_TRUE (clickInWindow (muteX, buttonY));
    ASSERT_TRUE (pollUntil ([&] { return ! readSettings()->getBoolValue (settingsKeys::shouldMuteInput, true); }));

    // The take lasts at least the 2 s its file holds when STOP is clicked, and no longer than from
    // the start of the click on REC to the end of the click on STOP (clicks are slow on a loaded
    // machine), give or take what the device and the event queue add.
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };
    const auto recordClicked = now();
    ASSERT_TRUE (clickInWindow (recordX, buttonY));
    ASSERT_TRUE (pollUntil ([&] { return dry1.existsAsFile(); }));
    ASSERT_TRUE (pollUntil ([&] { return dry1.getSize() >= 2 * 48000 * 3; })); // 24-bit samples
    ASSERT_TRUE (clickInWindow (recordX, buttonY));
    const auto longestTake = now() - recordClicked;
    ASSERT_TRUE (pollUntil ([&] { return readWav (dry1).finished && readWav (amp1).finished; }));

    const auto dry = readWav (dry1), amp = readWav (amp1);
    EXPECT_EQ (dry.channels, 1);
    EXPECT_EQ (amp.channels, 2);
    EXPECT_EQ (dry.bitsPerSample, 24);
    EXPECT_EQ (dry.sampleRate, 48000.0);
    EXPECT_EQ (dry.length, amp.length);
    for (const auto& take : { dry, amp })
    {
        EXPECT_GE (take.seconds(), 2.0 - 0.3);
        EXPECT_LE (take.seconds(), longestTake + 0.3);
    }
    EXPECT_GT (dry.peak, 0.05f);

    // A second take, and quitting while it runs: REC starts one whenever none runs.
    const auto dry2 = recordingFiles::getTakeFile (folder, 2, true);
    ASSERT_TRUE (clickInWindow (recordX, buttonY));
    ASSERT_TRUE (pollUntil ([&] { return dry2.existsAsFile(); }));
    ASSERT_TRUE (pollUntil ([&] { return dry2.getSize() > 48000; }));
    closeWithAltF4 (*program);

    EXPECT_TRUE (readWav (dry2).finished);
    EXPECT_TRUE (readWav (recordingFiles::getTakeFile (folder, 2, false)).finished);
    EXPECT_GT (readWav (dry2).seconds(), 0.3);
    EXPECT_EQ (savedParameterValue (readSettings()->getValue (settingsKeys::filterState), ParameterIds::safeMode), 0.0);
}

// Logout and shutdown end a program with SIGTERM, a closed terminal with SIGHUP: each ends a
// running take whole, saves the settings and quits, as Ctrl+C does.
class StandaloneProgramSignals : public StandaloneProgram,
                                 public ::testing::WithParamInterface<int>
{
};

TEST_P (StandaloneProgramSignals, EndTheTakeWholeAndSaveTheSettings)
{
    const auto folder = home.getFolder().getChildFile ("Takes");
    ASSERT_NO_FATAL_FAILURE (prepareTakes (folder, false));

    auto program = start();
    ASSERT_NO_FATAL_FAILURE (waitForTheWindowAndPlayIntoIt (*program));

    const auto dryFile = recordingFiles::getTakeFile (folder, 1, true);
    ASSERT_TRUE (clickAt (findWindow (*program, "GALDREN"), recordX, buttonY));
    ASSERT_TRUE (pollUntil ([&] { return dryFile.existsAsFile(); }));
    // Past the first header update, so that a header left behind would tell less than the file.
    ASSERT_TRUE (pollUntil ([&] { return dryFile.getSize() >= 3 * 48000 * 3; }));

    ::kill (program->getPid(), GetParam());
    const auto exitCode = program->waitForExit (30000);
    ASSERT_TRUE (exitCode.has_value()) << "still running 30 s after the signal";
    EXPECT_EQ (*exitCode, 0);

    const auto dry = readWav (dryFile), amp = readWav (recordingFiles::getTakeFile (folder, 1, false));
    EXPECT_TRUE (dry.finished);
    EXPECT_TRUE (amp.finished);
    EXPECT_GE (dry.seconds(), 3.0);
    EXPECT_EQ (dry.length, amp.length);

    const auto settings = readSettings();
    EXPECT_FALSE (settings->getBoolValue (settingsKeys::shouldMuteInput, true));
    EXPECT_EQ (savedParameterValue (settings->getValue (settingsKeys::filterState), ParameterIds::safeMode), 0.0);
}

INSTANTIATE_TEST_SUITE_P (Signals,
                          StandaloneProgramSignals,
                          ::testing::Values (SIGTERM, SIGHUP, SIGINT),
                          [] (const auto& info) { return std::string (info.param == SIGTERM ? "SIGTERM" : info.param == SIGHUP ? "SIGHUP" : "SIGINT"); });

/** An X server of the test's own with a window manager that has only just started: it shows
    each top-level window at the size and place the window has when it asks to be shown, and
    answers no request to move or resize a window it shows. It records where each window opened. */
class StartingWindowManager
{
public:
    StartingWindowManager()
    {
        auto number = 100 + (int) (getpid() % 400);
        while (juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
            ++number;

        name = ":" + juce::String (number);
        server = std::make_unique<ChildProgram> (juce::StringArray { "Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp" });
        if (! pollUntil ([this] { return (display = XOpenDisplay (name.toRawUTF8())) != nullptr || ! server->isRunning(); }) || display == nullptr)
            return;

        XSelectInput (display, DefaultRootWindow (display), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync (display, False);
        thread = std::thread ([this] { run(); });
    }

    ~StartingWindowManager()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isReady() const noexcept { return thread.joinable(); }
    const juce::String& getDisplayName() const noexcept { return name; }

    /** Where the first window of that title opened, once it has. */
    std::optional<juce::Rectangle<int>> whereOpened (const juce::String& title)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = opened.find (title);
        return found != opened.end() ? std::optional (found->second) : std::nullopt;
    }

private:
    void run()
    {
        while (! stopping)
        {
            if (XPending (display) == 0)
            {
                pollfd connection { ConnectionNumber (display), POLLIN, 0 };
                ::poll (&connection, 1, 20);
                continue;
            }

            XEvent event;
            XNextEvent (display, &event);

            if (event.type == MapRequest)
            {
                const auto window = event.xmaprequest.window;
                ::Window root;
                int x = 0, y = 0;
                unsigned int width = 0, height = 0, border = 0, depth = 0;
                XGetGeometry (display, window, &root, &x, &y, &width, &height, &border, &depth);

                // JUCE names its windows in UTF-8.
                XTextProperty title {};
                const auto named = XGetWMName (display, window, &title) != 0 && title.value != nullptr;
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    opened.try_emplace (named ? juce::String::fromUTF8 ((const char*) title.value, (int) title.nitems) : juce::String(), x, y, (int) width, (int) height);
                }
                if (title.value != nullptr)
                    XFree (title.value);

                XMapWindow (display, window);
                shown.insert (window);
            }
            else if (event.type == ConfigureRequest && shown.count (event.xconfigurerequest.window) == 0)
            {
                const auto& request = event.xconfigurerequest;
                XWindowChanges changes {};
                changes.x = request.x;
                changes.y = request.y;
                changes.width = request.width;
                changes.height = request.height;
                changes.border_width = request.border_width;
                changes.sibling = request.above;
                changes.stack_mode = request.detail;
                XConfigureWindow (display, request.window, (unsigned int) request.value_mask, &changes);
            }

            XFlush (display);
        }
    }

    juce::String name;
    std::unique_ptr<ChildProgram> server;
    Display* display = nullptr;
    std::thread thread;
    std::atomic<bool> stopping { false };
    std::set<::Window> shown;
    std::mutex mutex;
    std::map<juce::String, juce::Rectangle<int>> opened;
};

// The window opens at its own size, and where it was left when that is on the screen, however
// soon after the window manager it starts (and on an X server that has just started anew).
struct WindowPlace
{
    const char* name;
    std::optional<juce::Point<int>> saved;
    juce::Point<int> expected;
};

class StandaloneProgramWindow : public StandaloneProgram,
                                public ::testing::WithParamInterface<WindowPlace>
{
};

TEST_P (StandaloneProgramWindow, OpensWholeWhereItWasLeft)
{
    if (const auto saved = GetParam().saved)
    {
        auto settings = readSettings();
        settings->setValue (settingsKeys::windowX, saved->x);
        settings->setValue (settingsKeys::windowY, saved->y);
        settings->setValue (settingsKeys::recordingsFolderPrompted, true);
        ASSERT_TRUE (settings->save());
    }

    StartingWindowManager windowManager;
    ASSERT_TRUE (windowManager.isReady());
    auto program = startOnDisplay (windowManager.getDisplayName());

    std::optional<juce::Rectangle<int>> opened;
    ASSERT_TRUE (pollUntil ([&] { return (opened = windowManager.whereOpened ("GALDREN")).has_value(); }, 60000)) << logFile().loadFileAsString();
    EXPECT_EQ (opened->getPosition(), GetParam().expected);
    EXPECT_EQ (opened->getWidth(), 992);
    EXPECT_EQ (opened->getHeight(), 769);

    ::kill (program->getPid(), SIGTERM);
    EXPECT_TRUE (program->waitForExit (30000).has_value());
}

INSTANTIATE_TEST_SUITE_P (Places,
                          StandaloneProgramWindow,
                          ::testing::Values (WindowPlace { "FreshHomeCentred", std::nullopt, { 144, 128 } },
                                             WindowPlace { "WhereItWasLeft", juce::Point<int> (100, 60), { 100, 60 } },
                                             WindowPlace { "KeptOnTheScreen", juce::Point<int> (3000, 60), { 1280 - 992, 60 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** The minimum size the window asks of the window manager (WM_NORMAL_HINTS), if it asks one. */
std::optional<juce::Point<int>> minimumSizeHint (const juce::String& windowId)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;

    std::optional<juce::Point<int>> minimum;
    XSizeHints hints {};
    long supplied = 0;
    if (XGetWMNormalHints (display, (::Window) windowId.getLargeIntValue(), &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0)
        minimum = juce::Point<int> (hints.min_width, hints.min_height);

    XCloseDisplay (display);
    return minimum;
}

// The window tells the window manager its smallest size, the size that shows every control, and
// keeps telling it after the window manager and the program have moved and resized it: a
// window manager that follows the hints (a tiling one too) never cuts off REC, SETTINGS, OUTPUT or
// the tuner's MUTE.
TEST_F (StandaloneProgram, TheWindowAsksForTheSizeThatShowsEveryControl)
{
    auto program = start();
    const auto window = [&] { return findWindow (*program, "GALDREN"); };
    ASSERT_TRUE (waitForWindow (*program, "GALDREN").isNotEmpty());
    ASSERT_TRUE (pollUntil ([&] { return windowSize (window()) == juce::Point<int> (992, 769); }, 60000)) << windowSize (window()).toString();
    EXPECT_TRUE (pollUntil ([&] { return minimumSizeHint (window()) == juce::Point<int> (992, 769); }));

    ASSERT_EQ (runTool ({ "xdotool", "windowsize", window(), "700", "560" }).exitCode, 0);
    ASSERT_EQ (runTool ({ "xdotool", "windowmove", "--sync", window(), "40", "30" }).exitCode, 0);
    EXPECT_TRUE (pollUntil ([&] { return windowSize (window()) == juce::Point<int> (992, 769); })) << windowSize (window()).toString();
    EXPECT_EQ (minimumSizeHint (window()), juce::Point<int> (992, 769));

    ::kill (program->getPid(), SIGTERM);
    EXPECT_TRUE (program->waitForExit (30000).has_value());
}

/** The share (0..1) of the window's pixels that are not black, once it is viewable; -1 before. */
float paintedShare (const juce::String& windowId)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return -1.0f;

    auto share = -1.0f;
    const auto window = (::Window) windowId.getLargeIntValue();
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
    {
        if (auto* image = XGetImage (display, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height, AllPlanes, ZPixmap))
        {
            int painted = 0;
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    if ((XGetPixel (image, x, y) & 0xffffff) != 0)
                        ++painted;
            share = (float) painted / (float) (attributes.width * attributes.height);
            XDestroyImage (image);
        }
    }

    XCloseDisplay (display);
    return share;
}

// The window's first frame on the screen is painted, however slow the program is to handle its
// first expose: the X server shows the first frame as the window's background.
TEST_F (StandaloneProgram, TheWindowAppearsPainted)
{
    auto program = start();
    juce::String window;
    auto share = -1.0f;
    ASSERT_TRUE (pollUntil ([&] { return (window = findWindow (*program, "GALDREN")).isNotEmpty() && (share = paintedShare (window)) >= 0.0f; }, 60000));
    EXPECT_GT (share, 0.9f);

    ::kill (program->getPid(), SIGTERM);
    EXPECT_TRUE (program->waitForExit (30000).has_value());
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

// Started without a display, the program says what its input does: a muted one plays nothing,
// and the player learns how to switch it to LIVE.
struct HeadlessStart
{
    const char* name;
    std::optional<bool> savedMute; // none: a fresh home
    const char* told;
    const char* driver = "JACK";
    const char* toldBefore = nullptr;
};

class StandaloneProgramWithoutADisplay : public StandaloneProgram,
                                         public ::testing::WithParamInterface<HeadlessStart>
{
};

TEST_P (StandaloneProgramWithoutADisplay, SaysWhetherTheInputPlays)
{
    if (const auto muted = GetParam().savedMute)
    {
        auto settings = readSettings();
        settings->setValue (settingsKeys::preferredDriverType, GetParam().driver);
        settings->setValue (settingsKeys::shouldMuteInput, *muted);
        ASSERT_TRUE (settings->save());
    }

    auto program = startWithoutDisplay();
    const auto log = [this] { return logFile().loadFileAsString(); };
    ASSERT_TRUE (pollUntil ([&] { return log().contains (GetParam().told); }, 60000)) << log();
    if (GetParam().toldBefore != nullptr)
    {
        EXPECT_TRUE (log().upToFirstOccurrenceOf (GetParam().told, false, false).contains (GetParam().toldBefore)) << log();
    }
    const auto muted = GetParam().savedMute.value_or (true);
    EXPECT_EQ (log().contains ("playing"), ! muted) << log();

    ::kill (program->getPid(), SIGINT);
    const auto exitCode = program->waitForExit (30000);
    ASSERT_TRUE (exitCode.has_value()) << "still running 30 s after Ctrl+C";
    EXPECT_EQ (*exitCode, 0);
}

constexpr const char* toldMuted = "GALDREN: the input is MUTED, so system (JACK) gets silence (48000 Hz, 256 samples). To switch the input to LIVE, start GALDREN once with a display and click MUTED: it stays LIVE from then on, with or without a display.";

INSTANTIATE_TEST_SUITE_P (Starts,
                          StandaloneProgramWithoutADisplay,
                          ::testing::Values (HeadlessStart { "FreshHome", std::nullopt, toldMuted },
                                             HeadlessStart { "LeftMuted", true, toldMuted },
                                             HeadlessStart { "LeftLive", false, "GALDREN: playing through system (JACK) at 48000 Hz, 256 samples." },
                                             // Without a sound card the driver of the settings has nothing to open.
                                             HeadlessStart { "LeftLiveOnAlsa", false, "GALDREN: playing through system (JACK) at 48000 Hz, 256 samples.", "ALSA", "GALDREN: ALSA, the driver in the settings, opened no device; system (JACK) did." }),
                          [] (const auto& info) { return std::string (info.param.name); });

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

// Settings that cannot be saved (a file where their folder should be): the program plays all the
// same and says so once, though every change and the quit fail to save them again.
TEST_F (StandaloneProgram, SettingsThatCannotBeSavedAreToldOnce)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().create());
    ASSERT_TRUE (settingsFile().getParentDirectory().replaceWithText ("not a folder"));

    auto program = startWithoutDisplay();
    const auto log = [this] { return logFile().loadFileAsString(); };
    ASSERT_TRUE (pollUntil ([&] { return log().contains ("system (JACK)"); }, 60000)) << log();
    ASSERT_TRUE (pollUntil ([&] { return log().contains ("Settings not saved"); }, 60000)) << log();

    ::kill (program->getPid(), SIGINT);
    ASSERT_TRUE (program->waitForExit (30000).has_value());
    EXPECT_EQ (log().indexOf ("Settings not saved"), log().lastIndexOf ("Settings not saved")) << log();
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

namespace
{
/** How many pixels of the window's area are clearly red: the NO AUDIO DEVICE badge, also under
    the settings panel's dimming. */
int redPixelsIn (const juce::String& windowId, juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return -1;

    int count = -1;
    if (auto* image = XGetImage (display, (::Window) windowId.getLargeIntValue(), area.getX(), area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
    {
        count = 0;
        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                const auto red = (int) ((pixel >> 16) & 0xff), green = (int) ((pixel >> 8) & 0xff), blue = (int) (pixel & 0xff);
                if (red - juce::jmax (green, blue) > 30)
                    ++count;
            }
        }
        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return count;
}

/** The banner's badge lies left in its message line. */
const juce::Rectangle<int> badgeArea { 140, 14, 60, 20 };

struct ServerEnds
{
    const char* name;
    bool settingsOpen;
};

class StandaloneProgramServerEnds : public StandaloneProgram,
                                    public ::testing::WithParamInterface<ServerEnds>
{
};

// The JACK server ends again and again while the program plays LIVE, with a client feeding its
// input: the program lives on, shows NO AUDIO DEVICE, plays again when the server is back, and a
// quitting signal right after the server's end quits it.
TEST_P (StandaloneProgramServerEnds, TheProgramWaitsForItAndQuitsWhenAsked)
{
    const auto folder = home.getFolder().getChildFile ("Takes");
    ASSERT_NO_FATAL_FAILURE (prepareTakes (folder, false));

    auto program = start();
    ASSERT_NO_FATAL_FAILURE (waitForTheWindowAndPlayIntoIt (*program));
    const auto window = [&] { return findWindow (*program, "GALDREN"); };
    const auto log = [this] { return logFile().loadFileAsString(); };
    // The device's own connections, without the metronome's.
    const auto deviceConnections = [] {
        auto connections = JackServer::connectionsOf ("GALDREN");
        connections.removeString ("GALDREN:in_1 > metro:600_bpm");
        return connections.joinIntoString (", ");
    };
    const auto connections = deviceConnections();
    ASSERT_EQ (connections, "GALDREN:in_1 > system:capture_1, GALDREN:out_1 > system:playback_1, GALDREN:out_2 > system:playback_2") << log();

    if (GetParam().settingsOpen)
    {
        ASSERT_TRUE (clickAt (window(), 992 - 72, buttonY));
    }

    constexpr int rounds = 10;
    for (int round = 1; round <= rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const auto notices = log().length();
        metronome.reset();
        jack.stop();

        ASSERT_TRUE (pollUntil ([&] { return log().substring (notices).contains ("system (JACK) is not running"); }, 60000)) << log();
        ASSERT_TRUE (program->isRunning()) << log();
        EXPECT_TRUE (pollUntil ([&] { return redPixelsIn (window(), badgeArea) > 100; }, 60000)) << redPixelsIn (window(), badgeArea);

        if (round == rounds)
            break;

        ASSERT_TRUE (jack.start (48000, 256));
        ASSERT_TRUE (pollUntil ([&] { return log().substring (notices).contains ("system (JACK) runs again"); }, 60000)) << log();
        EXPECT_TRUE (pollUntil ([&] { return deviceConnections() == connections; }, 60000)) << deviceConnections();
        EXPECT_TRUE (pollUntil ([&] { return redPixelsIn (window(), badgeArea) == 0; }, 60000)) << redPixelsIn (window(), badgeArea);

        metronome = std::make_unique<ChildProgram> (juce::StringArray { "jack_metro", "-b", "600", "-D", "20" });
        ASSERT_TRUE (pollUntil ([] { return runTool ({ "jack_lsp" }).output.contains ("metro:600_bpm"); }));
        ASSERT_EQ (runTool ({ "jack_connect", "metro:600_bpm", "GALDREN:in_1" }).exitCode, 0);
    }

    ::kill (program->getPid(), SIGTERM);
    const auto exitCode = program->waitForExit (5000);
    ASSERT_TRUE (exitCode.has_value()) << "still running 5 s after SIGTERM\n" << log();
    EXPECT_EQ (*exitCode, 0);
    EXPECT_FALSE (log().contains ("terminate called")) << log();
}

// Ten server ends a run: a long sweep.
INSTANTIATE_TEST_SUITE_P (Slow,
                          StandaloneProgramServerEnds,
                          ::testing::Values (ServerEnds { "SettingsOpen", true }, ServerEnds { "SettingsClosed", false }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
