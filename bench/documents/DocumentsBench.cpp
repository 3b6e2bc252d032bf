// What a document from outside costs to read, and to save back, through each reader that takes
// one: a host state, a preset file, the standalone's settings file and Editor.settings. Every
// document is one shape (many attributes, many keys, long quoted strings, entity-escaped text,
// deep and wide trees, empty children, unclosed nesting) filled to just under the reader's
// size cap. Each case runs in a child process of its own with a home folder of its own; the peak
// of its resident memory is reset before the read, so that its growth is what the case cost.
//
// One line per case: reader, shape, the peak memory beyond what the process held before the
// read, whether the document was kept (read, its unknown parts dropped) or refused, the read's
// and the save's wall time, the document's size and the size of what was saved back.
#include "editor/EditorSettings.h"
#include "files/SettingsFile.h"
#include "files/SmallFileReader.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/PluginStateFormat.h"
#include "processor/PresetFolders.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Printed on --help, and after a wrong argument.
constexpr const char* usage = R"(usage: galdren_documents_bench [--limit SECONDS] [--fraction F] [READER...]
           READER: state, preset, settings, editor-settings (default: all four)
           --limit: a case still running after this long is ended and shown as such (default 60)
           --fraction: the size of each document as a share of its reader's cap (default 0.98)
       galdren_documents_bench --help
)";

enum class Reader
{
    state,
    preset,
    settings,
    editorSettings
};

struct ReaderInfo
{
    Reader reader;
    const char* name;
    juce::int64 cap;
};

const std::vector<ReaderInfo> readers { { Reader::state, "state", PluginStateFormat::maxBlockBytes },
                                        { Reader::preset, "preset", PresetFolders::maxPresetFileBytes },
                                        { Reader::settings, "settings", SettingsFile::maxFileBytes },
                                        { Reader::editorSettings, "editor-settings", SettingsFile::maxFileBytes } };

bool isSettings (Reader reader)
{
    return reader == Reader::settings || reader == Reader::editorSettings;
}

/** Repeats a piece built from a counter until the text holds about bytes bytes. */
juce::String repeated (juce::int64 bytes, const std::function<juce::String (int)>& piece)
{
    juce::MemoryOutputStream out;

    for (int i = 0; (juce::int64) out.getDataSize() < bytes; ++i)
        out << piece (i);

    return out.toUTF8();
}

struct Shape
{
    const char* name;
    /** The document for a reader, about bytes long. */
    std::function<juce::String (Reader, juce::int64 bytes)> make;
};

/** The root, with one value that the reader knows: whether it was read tells a kept document from a refused one. */
juce::String rootOpen (Reader reader)
{
    return isSettings (reader) ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n<VALUE name=\"known\" val=\"7\"/>\n"
                               : "<GaldrenParameters>\n<PARAM id=\"inputGain\" value=\"7\"/>\n";
}

juce::String rootClose (Reader reader)
{
    return isSettings (reader) ? "</PROPERTIES>\n" : "</GaldrenParameters>\n";
}

/** One element that the reader looks into (a VALUE, or an unknown child of the state), holding inside. */
juce::String inElement (Reader reader, const juce::String& attributes, const juce::String& inside)
{
    const auto open = isSettings (reader) ? "<VALUE name=\"bench\" " + attributes : "<junk " + attributes;
    const auto close = isSettings (reader) ? juce::String ("</VALUE>") : juce::String ("</junk>");
    return rootOpen (reader) + open + ">" + inside + close + "\n" + rootClose (reader);
}

const std::vector<Shape> shapes {
    { "many-attributes", [] (Reader reader, juce::int64 bytes) {
         return inElement (reader, repeated (bytes - 100, [] (int i) { return " a" + juce::String (i) + "=\"1\""; }), {});
     } },
    { "many-keys", [] (Reader reader, juce::int64 bytes) {
         const auto key = [reader] (int i) {
             return isSettings (reader) ? "<VALUE name=\"key" + juce::String (i) + "\" val=\"1\"/>\n"
                                        : "<PARAM id=\"key" + juce::String (i) + "\" value=\"1\"/>\n";
         };
         return rootOpen (reader) + repeated (bytes - 100, key) + rootClose (reader);
     } },
    { "long-quoted-string", [] (Reader reader, juce::int64 bytes) {
         return inElement (reader, "val=\"" + juce::String::repeatedString ("x", (int) bytes - 100) + "\"", {});
     } },
    { "entity-escaped-attribute", [] (Reader reader, juce::int64 bytes) {
         return inElement (reader, "val=\"" + juce::String::repeatedString ("&lt;a&gt;", (int) (bytes - 100) / 9) + "\"", {});
     } },
    { "entity-escaped-text", [] (Reader reader, juce::int64 bytes) {
         return inElement (reader, {}, juce::String::repeatedString ("&lt;a&gt;", (int) (bytes - 100) / 9));
     } },
    { "deep-and-wide", [] (Reader reader, juce::int64 bytes) {
         const auto deep = juce::String::repeatedString ("<d>", 60) + juce::String::repeatedString ("</d>", 60);
         return inElement (reader, {}, repeated (bytes - 100, [&deep] (int) { return deep; }));
     } },
    { "empty-children", [] (Reader reader, juce::int64 bytes) {
         return inElement (reader, {}, juce::String::repeatedString ("<e/>", (int) (bytes - 100) / 4));
     } },
    { "unclosed-nesting", [] (Reader reader, juce::int64 bytes) {
         return rootOpen (reader) + juce::String::repeatedString ("<u>", (int) (bytes - 100) / 3);
     } },
};

/** A line of /proc/self/status ("VmRSS", "VmHWM") in megabytes. */
double statusMegabytes (const char* field)
{
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
        if (line.startsWith (field))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024.0;

    return 0.0;
}

/** Marks the start of a measurement: forgets the peak so far and returns the resident size now. */
double startMemoryMeasurement()
{
    if (auto* file = std::fopen ("/proc/self/clear_refs", "w"))
    {
        std::fputs ("5", file);
        std::fclose (file);
    }

    return statusMegabytes ("VmRSS");
}

/** How far the resident size rose above before since startMemoryMeasurement. */
double peakGrowth (double before)
{
    return statusMegabytes ("VmHWM") - before;
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::MemoryBlock toStateBlock (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356); // "VC2!"
    out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
    out << xml;
    out.writeByte (0);
    return block;
}

struct Figures
{
    bool kept = false;
    double readMs = 0.0;
    double saveMs = 0.0;
    juce::int64 savedBytes = 0;
};

Figures runProcessorCase (Reader reader, const juce::String& document, const juce::File& home)
{
    GaldrenAudioProcessor processor;
    const auto block = toStateBlock (document);
    const auto presetFile = home.getChildFile ("bench.hux");

    if (reader == Reader::preset)
        presetFile.replaceWithData (block.getData(), block.getSize());

    const auto before = startMemoryMeasurement();
    Figures figures;
    auto start = nowMs();

    if (reader == Reader::preset)
    {
        // As the editor loads a preset: the bytes, the restore, the clean mark and the modified check.
        if (const auto bytes = SmallFileReader::read (presetFile, PresetFolders::maxPresetFileBytes))
        {
            processor.setStateInformation (bytes->getData(), (int) bytes->getSize());
            processor.markPresetClean ("User/bench");
            processor.updatePresetModifiedFlag();
        }
    }
    else
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    figures.readMs = nowMs() - start;
    auto* known = processor.valueTreeState.getParameter ("inputGain");
    figures.kept = std::abs (known->convertFrom0to1 (known->getValue()) - 7.0f) < 0.01f;
    start = nowMs();
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    figures.saveMs = nowMs() - start;
    figures.savedBytes = (juce::int64) saved.getSize();
    std::printf ("%s", juce::String (peakGrowth (before), 1).toRawUTF8());
    return figures;
}

Figures runSettingsCase (Reader reader, const juce::String& document, const juce::File& home)
{
    const auto file = reader == Reader::editorSettings ? EditorSettings::getFile() : home.getChildFile ("GALDREN.settings");
    file.getParentDirectory().createDirectory();
    file.replaceWithData (document.toRawUTF8(), document.getNumBytesAsUTF8());

    const auto before = startMemoryMeasurement();
    Figures figures;

    if (reader == Reader::editorSettings)
    {
        auto start = nowMs();
        figures.kept = EditorSettings::get ("known") == "7";
        figures.readMs = nowMs() - start;
        start = nowMs();
        EditorSettings::set ("changed", "1");
        figures.saveMs = nowMs() - start;
    }
    else
    {
        auto start = nowMs();
        SettingsFile settings (file, -1);
        figures.readMs = nowMs() - start;
        figures.kept = settings.getValue ("known") == "7";
        settings.setValue ("changed", "1");
        start = nowMs();
        settings.save();
        figures.saveMs = nowMs() - start;
    }

    figures.savedBytes = file.getSize();
    std::printf ("%s", juce::String (peakGrowth (before), 1).toRawUTF8());
    return figures;
}

/** Runs in the child: prints the peak growth, then the rest of the line. */
void runCase (const ReaderInfo& info, const Shape& shape, double fraction, const juce::File& home)
{
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    // The notice of a refused Editor.settings would break the line; the "refused" column says it.
    std::freopen ("/dev/null", "w", stderr);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto document = shape.make (info.reader, (juce::int64) ((double) info.cap * fraction));
        const auto figures = isSettings (info.reader) ? runSettingsCase (info.reader, document, home)
                                                      : runProcessorCase (info.reader, document, home);
        std::printf (" MB  %-7s  read %7.1f ms  save %7.1f ms  document %9d B  saved %9lld B\n",
                     figures.kept ? "kept" : "refused",
                     figures.readMs,
                     figures.saveMs,
                     (int) document.getNumBytesAsUTF8(),
                     (long long) figures.savedBytes);
    }
}
} // namespace

int main (int argc, char** argv)
{
    int limitSeconds = 60;
    double fraction = 0.98;
    std::vector<ReaderInfo> chosen;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);

        if (argument == "--help")
        {
            std::printf ("%s", usage);
            return 0;
        }

        if ((argument == "--limit" || argument == "--fraction") && i + 1 < argc)
        {
            const auto value = std::atof (argv[++i]);

            if (argument == "--limit" && value >= 1.0)
                limitSeconds = (int) value;
            else if (argument == "--fraction" && value > 0.0 && value <= 1.0)
                fraction = value;
            else
                return std::fprintf (stderr, "%s", usage), 2;

            continue;
        }

        const auto found = std::find_if (readers.begin(), readers.end(), [&argument] (const ReaderInfo& info) { return argument == info.name; });

        if (found == readers.end())
            return std::fprintf (stderr, "%s", usage), 2;

        chosen.push_back (*found);
    }

    if (chosen.empty())
        chosen = readers;

    for (const auto& info : chosen)
    {
        for (const auto& shape : shapes)
        {
            std::printf ("%-16s %-25s peak +", info.name, shape.name);
            std::fflush (stdout);
            const auto home = juce::File::createTempFile ("galdren-documents");
            home.createDirectory();
            const auto child = ::fork();

            if (child == 0)
            {
                ::alarm ((unsigned) limitSeconds);
                runCase (info, shape, fraction, home);
                std::fflush (stdout);
                ::_exit (0);
            }

            int status = 0;
            ::waitpid (child, &status, 0);

            if (WIFSIGNALED (status))
                std::printf (WTERMSIG (status) == SIGALRM ? "?  not done within %d s\n" : "?  ended by signal %d\n",
                             WTERMSIG (status) == SIGALRM ? limitSeconds : WTERMSIG (status));

            std::fflush (stdout);
            home.deleteRecursively();
        }
    }

    return 0;
}
