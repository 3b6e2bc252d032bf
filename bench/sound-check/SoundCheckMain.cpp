// Checks that a change to the signal engine keeps the sound: render with the build before the
// change, render with the build after it, compare (usage below).
//
// render writes, as 32-bit float WAVs, 6 s of the benchmark's plucked riff through every
// deterministic benchmark scenario (and all-on in the mono and mono-to-stereo layouts) and
// through every factory preset (stereo, block 256), each twice: as it is (NAME.wav) and with
// every input sample moved by one ulp (NAME.nudged.wav).
//
// compare reads each render of BEFORE_DIR and the same one of AFTER_DIR and prints, per render,
// the largest sample difference and the RMS of the difference relative to the render's own RMS
// (dB), beside the same figures for the nudged render of BEFORE_DIR. A render is "identical"
// when every sample is bit-equal, "within nudge" when neither figure exceeds the nudge's, and
// "EXCEEDS" otherwise. Floating-point order changes (a convolver, SIMD maths) should land within
// the nudge: whatever a one-ulp change of the input does to the output is rounding, not sound.
// Exits 1 when a render exceeds or is missing.
#include "ProcessorBench.h"

#include "files/FactoryPresetInstaller.h"
#include "processor/GaldrenAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double renderSeconds = 6.0;
constexpr int presetBlockSize = 256;

// Printed on --help, and after a wrong argument.
constexpr const char* usage = R"(usage: galdren_sound_check render DIR
       galdren_sound_check compare BEFORE_DIR AFTER_DIR
       galdren_sound_check --help
)";

using Render = std::function<juce::AudioBuffer<float> (const std::vector<float>& input)>;

struct RenderCase
{
    juce::String name;
    Render render;
};

std::vector<float> nudged (std::vector<float> samples)
{
    for (auto& x : samples)
        if (x != 0.0f)
            x = std::nextafter (x, x > 0.0f ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
    return samples;
}

juce::AudioBuffer<float> renderPreset (const FactoryPresetInstaller::EmbeddedPreset& preset, const std::vector<float>& input)
{
    GaldrenAudioProcessor processor;
    processor.setStateInformation (preset.data, preset.size);
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    processor.setRateAndBufferSizeDetails (sampleRate, presetBlockSize);
    processor.prepareToPlay (sampleRate, presetBlockSize);

    const auto blocks = (int) input.size() / presetBlockSize;
    juce::AudioBuffer<float> out (2, blocks * presetBlockSize), buffer (2, presetBlockSize);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input.data() + b * presetBlockSize, presetBlockSize);

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, b * presetBlockSize, buffer, c, 0, presetBlockSize);
    }

    return out;
}

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;

    // ir-switch is left out: its cab loads land on blocks that depend on thread timing.
    const struct
    {
        BenchScenario scenario;
        BenchLayout layout;
        const char* layoutName;
    } benchRuns[] = {
        { BenchScenario::defaults, BenchLayout::stereo, "" },
        { BenchScenario::allOn, BenchLayout::stereo, "" },
        { BenchScenario::allOn, BenchLayout::mono, "-mono" },
        { BenchScenario::allOn, BenchLayout::monoToStereo, "-mono-stereo" },
        { BenchScenario::automation, BenchLayout::stereo, "" },
        { BenchScenario::peerLike, BenchLayout::stereo, "" },
        { BenchScenario::toneGlide, BenchLayout::stereo, "" },
    };

    for (const auto& run : benchRuns)
    {
        BenchSettings settings;
        settings.scenario = run.scenario;
        settings.layout = run.layout;
        settings.sampleRate = sampleRate;
        cases.push_back ({ juce::String ("scenario-") + nameOf (run.scenario) + run.layoutName, [settings] (const std::vector<float>& input) {
                              juce::AudioBuffer<float> out;
                              runProcessorBench (settings, input, &out);
                              return out;
                          } });
    }

    for (const auto& preset : FactoryPresetInstaller::listEmbeddedPresets())
        cases.push_back ({ "preset-" + preset.sourceFileName.upToLastOccurrenceOf (".", false, false).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-"),
                           [preset] (const std::vector<float>& input) { return renderPreset (preset, input); } });

    return cases;
}

std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return std::nullopt;

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

int render (const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::cerr << "galdren_sound_check: cannot make " << folder.getFullPathName() << "\n";
        return 2;
    }

    const auto input = makePluckedRiff (sampleRate, renderSeconds);
    const auto nudgedInput = nudged (input);

    for (const auto& c : renderCases())
    {
        if (! writeFloatWav (folder.getChildFile (c.name + ".wav"), c.render (input), sampleRate) || ! writeFloatWav (folder.getChildFile (c.name + ".nudged.wav"), c.render (nudgedInput), sampleRate))
        {
            std::cerr << "galdren_sound_check: cannot write " << c.name << "\n";
            return 2;
        }

        std::cout << "rendered " << c.name << std::endl;
    }

    return 0;
}

/** How far b lies from a: the largest sample difference, and the difference's RMS in dB
    relative to a's RMS (-inf when equal). */
struct Difference
{
    bool identical = true;
    double maxAbs = 0.0;
    double relativeDb = -std::numeric_limits<double>::infinity();
};

std::optional<Difference> differenceOf (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::nullopt;

    Difference d;
    double signal = 0.0, error = 0.0;

    for (int c = 0; c < a.getNumChannels(); ++c)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto x = a.getSample (c, i), y = b.getSample (c, i);
            d.identical = d.identical && std::memcmp (&x, &y, sizeof (float)) == 0;
            const auto e = (double) y - (double) x;
            d.maxAbs = std::max (d.maxAbs, std::abs (e));
            signal += (double) x * x;
            error += e * e;
        }
    }

    if (error > 0.0)
        d.relativeDb = 10.0 * std::log10 (error / std::max (signal, 1.0e-30));

    return d;
}

int compare (const juce::File& before, const juce::File& after)
{
    auto failed = false;
    auto files = before.findChildFiles (juce::File::findFiles, false, "*.wav");
    files.sort();

    std::printf ("%-40s %-13s %12s %10s   %12s %10s\n", "render", "verdict", "max diff", "diff dB", "nudge max", "nudge dB");

    for (const auto& file : files)
    {
        if (file.getFileName().endsWith (".nudged.wav"))
            continue;

        const auto name = file.getFileNameWithoutExtension();
        const auto reference = readWav (file);
        const auto candidate = readWav (after.getChildFile (file.getFileName()));
        const auto nudge = readWav (before.getChildFile (name + ".nudged.wav"));
        const auto d = reference && candidate ? differenceOf (*reference, *candidate) : std::nullopt;
        const auto n = reference && nudge ? differenceOf (*reference, *nudge) : std::nullopt;

        if (! d || ! n)
        {
            std::printf ("%-40s %-13s\n", name.toRawUTF8(), "MISSING");
            failed = true;
            continue;
        }

        const auto within = d->maxAbs <= n->maxAbs && d->relativeDb <= n->relativeDb;
        const auto* verdict = d->identical ? "identical" : within ? "within nudge" : "EXCEEDS";
        failed = failed || ! (d->identical || within);
        std::printf ("%-40s %-13s %12.3g %10.1f   %12.3g %10.1f\n", name.toRawUTF8(), verdict, d->maxAbs, d->relativeDb, n->maxAbs, n->relativeDb);
    }

    return failed ? 1 : 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && (std::string (argv[1]) == "--help" || std::string (argv[1]) == "-h"))
    {
        std::cout << usage;
        return 0;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser; // the processor starts a timer
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (argc == 3 && std::string (argv[1]) == "render")
        return render (cwd.getChildFile (argv[2]));

    if (argc == 4 && std::string (argv[1]) == "compare")
        return compare (cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]));

    std::cerr << usage;
    return 2;
}
