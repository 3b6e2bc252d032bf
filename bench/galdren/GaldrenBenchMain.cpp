// Real-time cost of the whole processor, rendered offline: one result line per run (usage below).
#include "ProcessorBench.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace
{
// Printed on --help, and after a wrong argument.
constexpr const char* usage = R"(usage: galdren_bench [--scenario defaults|all-on|automation|ir-switch|peer-like|tone-glide] [--rate HZ] [--block N]
                     [--calls block|N|random[:SEED]] [--layout stereo|mono|mono-stereo]
                     [--input MONO.wav | --seconds S] [--set ID=VALUE[,ID=VALUE...]]... [--output RENDER.wav]
                     [--starts N]
       galdren_bench --help

--block is the size the processor is prepared for; --calls how many samples each call brings:
that size (the default), N up to it, or a seeded random number from 1 to it per call.
--set gives parameters plain values (as the editor shows them) on top of the scenario's.
Without --input the built-in plucked-string riff is rendered (60 s unless --seconds says).
--starts N gives the processor a host transport that stands for one call and starts again on
the next, every N calls, and prints the thread CPU time of the calls holding a start (median
and maximum) beside that of the other calls that play.
A WAV whose rate differs from --rate is refused rather than resampled, so both sides of a
comparison see the same samples.
)";

// Prints the message on standard error after the program's name and returns 2, the exit status of
// every refused run, so that main can return its result directly.
int fail (const std::string& message)
{
    std::cerr << "galdren_bench: " << message << "\n";
    return 2;
}

// Like fail, but the usage text follows the message; used for faults in the command line rather
// than in the input.
int wrongArgument (const std::string& message)
{
    fail (message);
    std::cerr << usage;
    return 2;
}

/** The first channel of a mono WAV; empty with a message when the file does not fit the run. */
std::vector<float> readMonoWav (const juce::File& file, double sampleRate, std::string& error)
{
    // Only the basic formats are registered, WAV among them; createReaderFor gives null for a file
    // it cannot open or decode, which becomes the "cannot read" message.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName().toStdString();
        return {};
    }

    if (reader->numChannels != 1)
    {
        error = "refused: " + file.getFileName().toStdString() + " has " + std::to_string (reader->numChannels) + " channels, the benchmark takes mono input";
        return {};
    }

    // Rates within half a hertz count as equal, so a 48000 Hz file passes a run at 48000 Hz and is
    // refused by one at 44100 Hz.
    if (std::abs (reader->sampleRate - sampleRate) > 0.5)
    {
        error = "refused: " + file.getFileName().toStdString() + " is at " + std::to_string ((int) reader->sampleRate)
                + " Hz and the run at " + std::to_string ((int) sampleRate) + " Hz (pass --rate to match; nothing is resampled)";
        return {};
    }

    // The whole file is read at once into a single channel; the two flags take only the reader's
    // left channel, which in a mono file is its only one.
    juce::AudioBuffer<float> samples (1, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
    // A file with no samples gives an empty vector and no error text, which main reports as "empty
    // input".
    return { samples.getReadPointer (0), samples.getReadPointer (0) + samples.getNumSamples() };
}
} // namespace

int main (int argc, char** argv)
{
    // The processor starts a JUCE timer, which needs the message manager; its loop never runs.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    BenchSettings settings;
    std::string inputPath, outputPath;
    double seconds = 60.0;

    // Every option but --help takes the next argument as its value, so i moves on by two. atof and
    // atoi give 0 for text that is not a number; the range check after the loop turns such zeros
    // for rate, block and seconds into a refusal.
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];

        if (option == "--help" || option == "-h")
        {
            std::cout << usage;
            return 0;
        }

        // Any option that comes last on the line, even an unknown one, is reported as missing its
        // value.
        if (i + 1 >= argc)
            return wrongArgument ("missing value after " + option);

        const std::string value = argv[++i];

        if (option == "--scenario")
        {
            const auto scenario = scenarioFromName (value);
            if (! scenario)
                return wrongArgument ("unknown scenario " + value + " (defaults, all-on, automation, ir-switch, peer-like, tone-glide)");
            settings.scenario = *scenario;
        }
        else if (option == "--layout")
        {
            const auto layout = layoutFromName (value);
            if (! layout)
                return wrongArgument ("unknown layout " + value + " (stereo, mono, mono-stereo)");
            settings.layout = *layout;
        }
        else if (option == "--rate")
            settings.sampleRate = std::atof (value.c_str());
        else if (option == "--block")
            settings.blockSize = std::atoi (value.c_str());
        else if (option == "--calls")
        {
            const auto calls = callsFromName (value);
            if (! calls)
                return wrongArgument ("--calls takes block, a number of samples, random or random:SEED, not " + value);
            settings.calls = *calls;
        }
        else if (option == "--starts")
        {
            settings.startEvery = std::atoi (value.c_str());
            // A period of 1 is refused: call % 1 is 0 on every call, so the transport would stand
            // on every call and never play.
            if (settings.startEvery < 2)
                return wrongArgument ("--starts takes a number of calls, 2 or more, not " + value);
        }
        else if (option == "--seconds")
            seconds = std::atof (value.c_str());
        else if (option == "--input")
            inputPath = value;
        else if (option == "--output")
            outputPath = value;
        else if (option == "--set")
        {
            if (! addParameterValues (settings, value))
                return wrongArgument ("--set takes id=value[,id=value...] with numbers, not " + value);
        }
        else
            return wrongArgument ("unknown option " + option);
    }

    // Written as the negation of the in-range test, so that a NaN from atof fails as well as a
    // value out of range.
    if (! (settings.sampleRate >= 8000.0 && settings.sampleRate <= 384000.0) || settings.blockSize < 1 || ! (seconds > 0.0))
        return wrongArgument ("rate, block and seconds must be positive (rate 8000 to 384000 Hz)");

    // Only fixed lengths need this check: block calls always equal the block, and random ones are
    // drawn from 1 to it.
    if (settings.calls.kind == BenchCalls::Kind::fixed && settings.calls.length > settings.blockSize)
        return wrongArgument ("calls may not be longer than the block the processor is prepared for");

    std::vector<float> input;

    if (inputPath.empty())
    {
        input = makePluckedRiff (settings.sampleRate, seconds);
    }
    else
    {
        std::string error;
        // The path is resolved against the working directory, so a relative --input is taken from
        // where the bench was started.
        input = readMonoWav (juce::File::getCurrentWorkingDirectory().getChildFile (inputPath), settings.sampleRate, error);

        if (input.empty())
            return fail (error.empty() ? "empty input" : error);
    }

    // At least one whole block of input is needed, since the pre-roll reads blocks at offsets from
    // 0 to the input's length minus one block.
    if ((int) input.size() < settings.blockSize)
        return fail ("the input is shorter than one block");

    juce::AudioBuffer<float> rendered;
    BenchResult result;

    try
    {
        // The render buffer is passed only when --output asks for it. A --set id that the
        // processor lacks throws invalid_argument when the parameter is looked up, and the run
        // ends with that message.
        result = runProcessorBench (settings, input, outputPath.empty() ? nullptr : &rendered);
    }
    catch (const std::invalid_argument& e)
    {
        return fail (e.what());
    }

    // The WAV is written before any result line, so a failed write ends the run with status 2 and
    // prints no figures.
    if (! outputPath.empty() && ! writeFloatWav (juce::File::getCurrentWorkingDirectory().getChildFile (outputPath), rendered, settings.sampleRate))
        return fail ("cannot write " + outputPath);
    std::cout << formatResultLine (settings, result) << "\n";

    // The starts line is printed only when --starts was given, and the tuner line only when the
    // tuner thread was found and running over the render.
    if (settings.startEvery > 0)
        std::cout << formatStartsLine (settings, result) << "\n";

    if (result.tunerRan)
        std::cout << formatTunerLine (settings, result) << "\n";

    return 0;
}
