// Writes every preset of a preset table as a ".hux" file in the plug-in's state format.
//
// The table lists, per preset, every parameter that a preset saves; the generator refuses a
// preset that misses one, names one twice, names an unknown or developer parameter, or gives a
// value outside the parameter's range or off its step, so each file says exactly what the table says.

#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "processor/PluginStateFormat.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>
#include <map>

namespace
{
struct PresetText
{
    juce::String name;
    std::map<juce::String, juce::String> values;
    int line = 0;
};

// Prints the message and exits with status 1 at once, so a failing preset stops the run and leaves
// the files of earlier presets on disk.
[[noreturn]] void fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    std::exit (1);
}

// Reads the table line by line: blank and '#' lines are skipped, "preset NAME" starts a preset,
// and any other line is a section label followed by space-separated id=value tokens. For example,
// "amp gain=5 tone=3" adds gain→"5" and tone→"3" to the current preset.
std::vector<PresetText> readTable (const juce::File& table)
{
    std::vector<PresetText> presets;
    juce::StringArray lines;
    table.readLines (lines);

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        const auto where = table.getFileName() + ":" + juce::String (i + 1) + ": ";

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        if (line.startsWith ("preset "))
        {
            // The name is trimmed, its values start empty, and the 1-based line number is kept for
            // error messages.
            presets.push_back ({ line.fromFirstOccurrenceOf ("preset ", false, false).trim(), {}, i + 1 });
            continue;
        }

        if (presets.empty())
            fail (where + "values before the first preset");

        // Only spaces separate tokens, so no value or choice name can contain one.
        auto tokens = juce::StringArray::fromTokens (line, " ", "");
        tokens.removeEmptyStrings();
        tokens.remove (0); // the section label

        for (const auto& token : tokens)
        {
            // Only the first '=' splits, so "a=b=c" gives id "a" and value "b=c"; "=5" fails as an
            // empty id.
            const auto id = token.upToFirstOccurrenceOf ("=", false, false);

            if (! token.containsChar ('=') || id.isEmpty())
                fail (where + "expected id=value, got " + token);

            // emplace leaves the map unchanged and reports false when the id is already there,
            // even if it came from an earlier line of the same preset.
            if (! presets.back().values.emplace (id, token.fromFirstOccurrenceOf ("=", false, false)).second)
                fail (where + id + " is set twice");
        }
    }

    return presets;
}

// Returns the plain, unnormalised value. For a choice this is the index of the exactly matching,
// case-sensitive choice name.
float parseValue (juce::RangedAudioParameter& parameter, const juce::String& text, const juce::String& where)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        const auto index = choice->choices.indexOf (text);

        if (index < 0)
            fail (where + "no choice " + text);

        return (float) index;
    }

    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        // A switch takes "on"/"off" or the parameter's own text for 1 and 0.
        if (text == "on" || text == parameter.getText (1.0f, 64))
            return 1.0f;
        if (text == "off" || text == parameter.getText (0.0f, 64))
            return 0.0f;

        fail (where + "not a switch value: " + text);
    }

    auto cursor = text.getCharPointer();
    // readDoubleValue advances the cursor past the number, so leftover characters such as the "dB"
    // in "3dB" fail the check below.
    const auto value = (float) juce::CharacterFunctions::readDoubleValue (cursor);
    const auto& range = parameter.getNormalisableRange();

    if (! cursor.isEmpty() || ! std::isfinite (value) || value < range.start || value > range.end)
        fail (where + "not a number in range: " + text);

    // The tolerance grows with magnitude: for 200 it is 0.02, and below 1 it is 1e-4. With a step
    // of 0.5, "2.3" snaps to a legal value at least 0.2 away and is refused.
    if (std::abs (range.snapToLegalValue (value) - value) > 1.0e-4f * juce::jmax (1.0f, std::abs (value)))
        fail (where + "off the parameter's step: " + text);

    return value;
}

void writePreset (const PresetText& preset, const juce::File& folder, const juce::String& tableName)
{
    // A fresh processor for each preset, so developer parameters keep their defaults and nothing
    // carries over from the previous preset.
    GaldrenAudioProcessor processor;
    auto& parameters = processor.valueTreeState;
    const auto where = tableName + ":" + juce::String (preset.line) + ": " + preset.name + ": ";

    // Unknown and developer ids are refused before any parameter is set.
    for (const auto& [id, text] : preset.values)
        if (parameters.getParameter (id) == nullptr || ParameterIds::isDeveloperParameter (id))
            fail (where + "not a saved parameter: " + id);

    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        const auto id = parameter->getParameterID();

        if (ParameterIds::isDeveloperParameter (id))
            continue;

        const auto found = preset.values.find (id);

        if (found == preset.values.end())
            fail (where + "missing " + id);

        // setValueNotifyingHost takes a 0–1 value, so the plain value is normalised first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (parseValue (*parameter, found->second, where + id + ": ")));
    }

    const auto xml = PluginStateFormat::createStrippedStateXml (parameters, {}, {});
    const auto block = PluginStateFormat::toStateBlock (*xml);
    // Two presets with the same name write the same file, and the later one wins.
    const auto file = folder.getChildFile (preset.name + ".hux");

    if (! file.replaceWithData (block.getData(), block.getSize()))
        fail ("cannot write " + file.getFullPathName());

    std::cout << "wrote " << file.getFileName() << " (" << block.getSize() << " bytes)" << std::endl;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
        fail ("usage: galdren_presetgen <preset table> <output folder>");

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File table (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    // An already existing folder is accepted.
    if (! folder.createDirectory())
        fail ("cannot create " + folder.getFullPathName());

    // The whole table is parsed before anything is written, so a table error writes no file.
    for (const auto& preset : readTable (table))
        writePreset (preset, folder, table.getFileName());

    return 0;
}
