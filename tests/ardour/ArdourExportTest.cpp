// The built VST3 in Ardour, run headless through its Lua session tool on the dummy audio backend:
// a guitar DI whose first note starts at the session's start goes through an instance on a mono
// track, and the session is exported right after loading, once more, and after the
// transport played and stood for a while. Offline, nothing of what played may reach an export,
// and the first note keeps its attack.

#include "processor/GaldrenAudioProcessor.h"
#include "processor/ProcessorRunner.h"
#include "support/ChildProgram.h"
#include "support/Signals.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <utility>

namespace
{
using Channels = std::vector<std::vector<float>>;

constexpr int sampleRate = 48000;
constexpr int engineBlock = 512;
constexpr int riffLength = 3 * sampleRate;
constexpr int playedLength = 3 * sampleRate;   // the transport plays this far, then stops
constexpr int stoppedLength = sampleRate / 2;  // and stands this long before the export
constexpr int earlier = sampleRate;            // the reference export starts this much before the DI
constexpr int attackLength = sampleRate / 200; // 5 ms
constexpr int childDeadlineMs = 300000;

// Debian's ardour package.
const juce::File luaSession{ "/usr/bin/ardour7-lua" };
const juce::File ardourLibraries{ "/usr/lib/ardour7" };

// An export preset of our own around a format that Debian's Ardour ships ("BWAV 32float Export"
// in /usr/share/ardour7/export): 32-bit float WAV at the session's rate, no dither, no processing.
constexpr const char* exportPresetId = "9c3e1f0a-4b7d-4e62-8a15-d2f0c6b7a301";
constexpr const char* exportFormatId = "20b4ab09-6452-4cb3-bd66-b921cdbd2942";

constexpr const char* exportPreset = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="@PRESET@" name="Float WAV">
  <ExportFormat id="@FORMAT@"/>
  <ExportFilename>
    <Folder relative="true" path="export"/>
    <Field name="label" enabled="false"/>
    <Field name="session" enabled="false"/>
    <Field name="snapshot" enabled="false"/>
    <Field name="timespan" enabled="true"/>
    <Field name="revision" enabled="false"/>
    <Field name="time" enabled="false" value="T_None"/>
    <Field name="date" enabled="false" value="D_None"/>
  </ExportFilename>
</ExportPreset>
)xml";

juce::String withValues (juce::String text, const std::vector<std::pair<const char*, juce::String>>& values)
{
    for (const auto& [key, value] : values)
        text = text.replace (juce::String ("@") + key + "@", value);

    return text;
}

/** A factory preset with some plain values changed. */
struct Setting
{
    const char* name;
    const char* presetFile;
    std::vector<std::pair<const char*, float>> changes;
};

void PrintTo (const Setting& setting, std::ostream* os)
{
    *os << setting.name;
}

const Setting settings[] = {
    { "AllOn", "Default.hux", { { "dynaCompMode", 1.0f }, { "tsDriveMode", 1.0f }, { "galOn", 1.0f }, { "gateThreshold", -60.0f }, { "cab1On", 1.0f }, { "cab2On", 1.0f }, { "cabBlend", 0.5f }, { "cab1Delay", 1.0f }, { "shortRoomMix", 0.3f }, { "unmudOn", 1.0f }, { "safeMode", 1.0f }, { "delayRackOn", 1.0f }, { "chorusRackOn", 1.0f }, { "reverbRackOn", 1.0f } } },
    { "GleanChannel", "Default.hux", { { "channelSwitch", 0.0f } } },
    { "WashyReverb", "Washy Reverb.hux", {} },
};

/** The setting as a host sets it: a Lua table of every host parameter's name and normalised
    value, and how many there are. The cabs' IR choice is no host parameter and stays. */
std::pair<juce::String, int> hostParameters (const Setting& setting)
{
    const auto preset = processorrunner::findFactoryPreset (setting.presetFile);
    GaldrenAudioProcessor processor;
    processor.setStateInformation (preset.data, preset.size);
    for (const auto& [id, plain] : setting.changes)
        processorrunner::setPlain (processor, id, plain);

    juce::StringArray entries;
    for (auto* parameter : processor.getParameters())
        if (parameter->isAutomatable())
            entries.add ("[\"" + parameter->getName (1024) + "\"] = " + juce::String (parameter->getValue(), 9));

    return { "{ " + entries.joinIntoString (", ") + " }", entries.size() };
}

/** A mono 32-bit float WAV. */
bool writeWav (const juce::File& file, const std::vector<float>& samples)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 1, 32, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release();
    const float* channels[] = { samples.data() };
    return writer->writeFromFloatArrays (channels, 1, (int) samples.size());
}

Channels readChannels (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);

    Channels channels;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return channels;
}

/** Where two exports differ: "" when they are equal, else the first and last sample that differ
    and the energy of the difference. */
std::string difference (const Channels& reference, const Channels& other)
{
    int first = -1, last = -1;
    for (size_t i = 0; i < reference[0].size(); ++i)
        for (size_t c = 0; c < reference.size(); ++c)
            if (reference[c][i] != other[c][i])
                last = (first < 0 ? first = (int) i : (int) i);

    if (first < 0)
        return {};

    return "samples " + std::to_string (first) + " to " + std::to_string (last) + " differ, at " + std::to_string (testsignals::differenceDb (reference, other)) + " dB";
}

Channels slice (const Channels& channels, int start, int length)
{
    Channels part;
    for (const auto& channel : channels)
        part.emplace_back (channel.begin() + start, channel.begin() + start + length);
    return part;
}

// What both sessions start with: the dummy backend, silent, at our rate and block.
constexpr const char* luaEngine = R"lua(
io.stdout:setvbuf ("no")
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (not backend:isnil (), "no dummy backend")
backend:set_device_name ("Silence")
backend:set_sample_rate (@RATE@)
backend:set_buffer_size (@BLOCK@)
assert (AudioEngine:start (false) == 0, "the audio engine did not start")
)lua";

// A new session with a mono track "DI" and the plug-in on it, its parameters set; saved.
constexpr const char* luaNewSession = R"lua(
assert (create_session ("@SESSION@", "session", @RATE@), "no new session")
local track = Session:new_audio_track (1, 2, nil, 1, "DI", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local insert = ARDOUR.LuaAPI.new_plugin (Session, "GALDREN", ARDOUR.PluginType.VST3, "")
assert (not insert:isnil (), "Ardour does not know the plug-in")
assert (track:add_processor_by_index (insert, 0, nil, true) == 0, "the plug-in was not inserted")

local values = @VALUES@
local plugin = insert:to_insert ():plugin (0)
local set = 0
for i = 0, plugin:parameter_count () - 1 do
    local value = values[plugin:parameter_label (i)]
    if value ~= nil and plugin:parameter_is_input (i) then
        assert (ARDOUR.LuaAPI.set_processor_param (insert, i, value), "parameter " .. i .. " not set")
        set = set + 1
    end
end
assert (set == @COUNT@, "only " .. set .. " of @COUNT@ parameters found")

-- The plug-in takes the values in its next calls; then its state is saved with the session.
assert (ARDOUR.LuaAPI.wait_for_process_callback (8, 60000), "the engine does not run")
Session:save_state ("", false, false, false, false, false)
close_session ()
quit ()
)lua";

// The saved session loaded (its track now holds the DI from the session's start): exports after
// loading, again, after playing; then one with the DI a second later.
constexpr const char* luaExports = R"lua(
assert (load_session ("@SESSION@", "session"), "the session did not load")
local track = Session:route_by_name ("DI"):to_track ()
local insert = track:nth_plugin (0)
assert (not insert:isnil () and insert:name () == "GALDREN" and insert:active (), "the plug-in is not on the track")

local function export (name, first, last)
    local export = Session:simple_export ()
    assert (export:set_preset ("@PRESET@"), "no export preset")
    export:set_folder ("@OUTPUT@")
    export:set_name (name)
    export:set_range (first, last)
    assert (export:run_export (), "export " .. name .. " failed")
end

-- Lua has no other way to wait for the transport than to watch it, cycle by cycle, until a deadline.
local function waitFor (condition, what)
    local deadline = ARDOUR.LuaAPI.monotonic_time () + 120 * 1000000
    while not condition () do
        assert (ARDOUR.LuaAPI.monotonic_time () < deadline, "timed out waiting for " .. what)
        ARDOUR.LuaAPI.wait_for_process_callback (1, 1000)
    end
end

export ("loaded", 0, @LENGTH@)
export ("repeated", 0, @LENGTH@)

Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
waitFor (function () return Session:transport_sample () == 0 end, "the locate")
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
waitFor (function () return Session:transport_sample () >= @PLAYED@ end, "the transport to play")
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
waitFor (function () return not Session:transport_rolling () end, "the transport to stop")
assert (ARDOUR.LuaAPI.wait_for_process_callback (@STOPPED_CYCLES@, 60000), "the engine stopped")
export ("played", 0, @LENGTH@)

for region in track:playlist ():region_list ():iter () do
    region:set_position (Temporal.timepos_t (@EARLIER@))
end
export ("earlier", 0, @EARLIER@ + @LENGTH@)

close_session ()
quit ()
)lua";

// The session file of a new session has no sources and an empty playlist: the DI file becomes
// its one source, and a region of all of it starts the track's playlist at the session's start.
// (Ardour's Lua makes no region from a file without its editor.)
bool addDiRegion (const juce::File& sessionFile, const juce::String& diFileName, int length)
{
    constexpr auto superclockPerSecond = 282240000LL; // Ardour 7's time unit ("a" positions)
    const auto end = juce::String (length * (superclockPerSecond / sampleRate));
    auto text = sessionFile.loadFileAsString();

    const auto source = "<Sources><Source name=\"" + diFileName + "\" type=\"audio\" flags=\"\" id=\"900001\" captured-for=\"\" channel=\"0\" origin=\"\" natural-position=\"a0\"/></Sources>";
    const auto range = "<Locations><Location id=\"900003\" name=\"session\" start=\"a0\" end=\"a" + end + "\" flags=\"IsSessionRange\" locked=\"0\" timestamp=\"0\" cue=\"0\"/></Locations>";
    const auto region = "<Region name=\"DI.1\" muted=\"0\" opaque=\"1\" locked=\"0\" video-locked=\"0\" automatic=\"0\" whole-file=\"0\" import=\"0\" external=\"0\" sync-marked=\"0\" left-of-split=\"0\" right-of-split=\"0\" hidden=\"0\" position-locked=\"0\" valid-transients=\"0\" start=\"a0\" length=\"a" + end + "@a0\" sync-position=\"a0\" ancestral-start=\"a0\" ancestral-length=\"a0@a0\" stretch=\"1\" shift=\"1\" layering-index=\"0\" tags=\"\" contents=\"0\" envelope-active=\"0\" default-fade-in=\"0\" default-fade-out=\"0\" fade-in-active=\"1\" fade-out-active=\"1\" scale-amplitude=\"1\" id=\"900002\" type=\"audio\" first-edit=\"nothing\" source-0=\"900001\" master-source-0=\"900001\" channels=\"1\"/>";

    const auto playlist = text.indexOf ("<Playlist ");
    const auto playlistEnd = playlist < 0 ? -1 : text.indexOf (playlist, ">");
    if (! text.contains ("<Sources/>") || ! text.contains ("<Locations/>") || playlistEnd < 0 || text[playlistEnd - 1] != '/')
        return false;

    text = text.substring (0, playlistEnd - 1) + ">" + region + "</Playlist>" + text.substring (playlistEnd + 1);
    text = text.replaceFirstOccurrenceOf ("<Sources/>", source).replaceFirstOccurrenceOf ("<Locations/>", range);
    return sessionFile.replaceWithText (text);
}

class ArdourExport : public ::testing::TestWithParam<Setting>
{
protected:
    juce::File folder() const { return home.getFolder(); }

    /** The command line before an Ardour program's own: its settings, caches and data in the
        temporary home whatever XDG folders the test's environment names, and the plug-in's
        folder as a VST3 folder. */
    juce::StringArray ardourEnvironment() const
    {
        return { "env",
                 "XDG_CONFIG_HOME=" + folder().getChildFile (".config").getFullPathName(),
                 "XDG_CACHE_HOME=" + folder().getChildFile (".cache").getFullPathName(),
                 "XDG_DATA_HOME=" + folder().getChildFile (".local/share").getFullPathName(),
                 "VST3_PATH=" + bundle.getParentDirectory().getFullPathName(),
                 "LD_LIBRARY_PATH=" + ardourLibraries.getFullPathName() };
    }

    /** Runs a Lua script in Ardour's session tool to its end; its log on failure. */
    void runSession (const juce::String& name, const juce::String& script)
    {
        const auto scriptFile = folder().getChildFile (name + ".lua");
        const auto log = folder().getChildFile (name + ".log");
        ASSERT_TRUE (scriptFile.replaceWithText (script));

        auto arguments = ardourEnvironment();
        arguments.addArray ({ luaSession.getFullPathName(), scriptFile.getFullPathName() });
        ChildProgram ardour (arguments, log);
        ASSERT_TRUE (ardour.started());
        const auto exitCode = ardour.waitForExit (childDeadlineMs);
        ASSERT_TRUE (exitCode.has_value()) << name << " still runs after " << childDeadlineMs / 1000 << " s:\n"
                                           << log.loadFileAsString();
        ASSERT_EQ (*exitCode, 0) << name << " failed:\n"
                                 << log.loadFileAsString();
    }

    const juce::File bundle{ GALDREN_VST3_BUNDLE };
    TemporaryHome home; // Ardour's settings, caches and export formats go there
};

TEST_P (ArdourExport, AfterLoadingAgainAndAfterPlayingGiveTheSameSamplesAndKeepTheAttack)
{
    ASSERT_TRUE (luaSession.existsAsFile()) << "Ardour 7 is not installed (scripts/install-deps installs it)";

    // Ardour lists a VST3 once its scanner has indexed it, as the editor does for new plug-ins. It
    // takes a scan as current only when it was made in a later second than the plug-in's last
    // change (it compares file times in whole seconds).
    auto changed = bundle.getLastModificationTime();
    for (const auto& file : bundle.findChildFiles (juce::File::findFilesAndDirectories, true))
        changed = juce::jmax (changed, file.getLastModificationTime());
    ASSERT_TRUE (pollUntil ([changed]
                            { return juce::Time::getCurrentTime().toMilliseconds() / 1000 > changed.toMilliseconds() / 1000; }));
    auto scanner = ardourEnvironment();
    scanner.addArray ({ ardourLibraries.getChildFile ("ardour-vst3-scanner").getFullPathName(), "-f", bundle.getFullPathName() });
    const auto scan = runTool (scanner, childDeadlineMs);
    ASSERT_EQ (scan.exitCode, 0) << scan.output;

    const auto exportFolder = folder().getChildFile (".config/ardour7/export");
    ASSERT_TRUE (exportFolder.createDirectory());
    ASSERT_TRUE (exportFolder.getChildFile ("galdren-test.preset").replaceWithText (withValues (exportPreset, { { "PRESET", exportPresetId }, { "FORMAT", exportFormatId } })));

    const auto session = folder().getChildFile ("session");
    const auto output = folder().getChildFile ("exports");
    ASSERT_TRUE (output.createDirectory());
    const auto [parameters, parameterCount] = hostParameters (GetParam());
    const std::vector<std::pair<const char*, juce::String>> values{
        { "RATE", juce::String (sampleRate) },
        { "BLOCK", juce::String (engineBlock) },
        { "SESSION", session.getFullPathName() },
        { "VALUES", parameters },
        { "COUNT", juce::String (parameterCount) },
        { "PRESET", exportPresetId },
        { "OUTPUT", output.getFullPathName() },
        { "LENGTH", juce::String (riffLength) },
        { "PLAYED", juce::String (playedLength) },
        { "STOPPED_CYCLES", juce::String ((stoppedLength + engineBlock - 1) / engineBlock) },
        { "EARLIER", juce::String (earlier) },
    };

    runSession ("new-session", withValues (juce::String (luaEngine) + luaNewSession, values));
    if (HasFatalFailure())
        return;

    const auto riff = testsignals::guitarRiff (sampleRate);
    const std::vector<float> di (riff.begin(), riff.begin() + riffLength);
    ASSERT_TRUE (writeWav (session.getChildFile ("interchange/session/audiofiles/di.wav"), di));
    ASSERT_TRUE (addDiRegion (session.getChildFile ("session.ardour"), "di.wav", riffLength));

    runSession ("exports", withValues (juce::String (luaEngine) + luaExports, values));
    if (HasFatalFailure())
        return;

    const auto loaded = readChannels (output.getChildFile ("loaded.wav"));
    const auto repeated = readChannels (output.getChildFile ("repeated.wav"));
    const auto played = readChannels (output.getChildFile ("played.wav"));
    const auto earlierStart = readChannels (output.getChildFile ("earlier.wav"));
    for (const auto* exported : { &loaded, &repeated, &played })
        ASSERT_TRUE (exported->size() == 2 && (int) exported->front().size() == riffLength);
    ASSERT_TRUE (earlierStart.size() == 2 && (int) earlierStart.front().size() == earlier + riffLength);

    std::cout << "first 5 ms of the dry DI: " << testsignals::rmsDb (di.data(), attackLength) << " dB; against an export that starts a second earlier, from the note on: "
              << difference (slice (earlierStart, earlier, riffLength), loaded) << "\n";

    EXPECT_EQ (difference (loaded, repeated), "") << "a repeated export";
    EXPECT_EQ (difference (loaded, played), "") << "the export after playing";

    for (size_t channel = 0; channel < loaded.size(); ++channel)
    {
        const auto attackDb = testsignals::rmsDb (loaded[channel].data(), attackLength);
        const auto alreadyRunningDb = testsignals::rmsDb (earlierStart[channel].data() + earlier, attackLength);
        std::cout << "channel " << channel << ", first 5 ms: export " << attackDb << " dB, export that starts a second earlier " << alreadyRunningDb << " dB\n";
        EXPECT_NEAR (attackDb, alreadyRunningDb, 1.0) << "the first note's first 5 ms on channel " << channel << " against an instance already running when it came";
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, ArdourExport, ::testing::ValuesIn (settings), [] (const auto& info)
                          { return std::string (info.param.name); });
} // namespace
