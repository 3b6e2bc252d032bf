// Every factory preset plays a guitar DI right: no clipping, also with hot input, a loudness
// near the default preset's, and a held note that its gate lets ring. Peak, RMS and crest are
// recorded as test properties (see --gtest_output=xml).

#include "ProcessorRunner.h"
#include "files/FactoryPresetInstaller.h"
#include "support/PluckedRiff.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The DI: a held A2 first, then a plucked riff, then silence for the tails.
constexpr double heldSeconds = 3.5;
constexpr double riffSeconds = 6.0;
constexpr double tailSeconds = 1.5;
constexpr float heldNoteRmsDb = -21.0f;

int samples (double seconds)
{
    return (int) std::lround (seconds * sampleRate);
}

float toDb (float gain)
{
    return 20.0f * std::log10 (std::max (gain, 1.0e-9f));
}

/** A plucked A2 left to ring, at heldNoteRmsDb over its first second; it then fades as a
    string does, about 4 dB a second. */
std::vector<float> heldNote()
{
    auto note = testsignals::pluckedString (sampleRate, 110.0, samples (heldSeconds), 0.5f, 3);
    const auto level = testsignals::rmsDb (note.data(), samples (1.0));
    for (auto& x : note)
        x *= std::pow (10.0f, (heldNoteRmsDb - level) / 20.0f);
    return note;
}

const std::vector<float>& diSignal()
{
    static const auto signal = [] {
        auto di = heldNote();
        const auto notes = testsignals::guitarRiff (sampleRate);
        di.insert (di.end(), notes.begin(), notes.end());
        di.resize (di.size() + (size_t) samples (tailSeconds), 0.0f);
        return di;
    }();
    return signal;
}

/** Hot input: each part peaks at -6 dBFS, as a guitar with strong pickups does. */
constexpr float hotPeak = 0.5f;

std::vector<float> scaledToPeak (std::vector<float> part)
{
    const auto gain = hotPeak / testsignals::peak (part.data(), (int) part.size());
    for (auto& x : part)
        x *= gain;
    return part;
}

/** The low E, A and D strings plucked in turn, two seconds each: twelve harmonics falling off
    as 1 / k ^ rollOff (about 1 for a bridge pickup, 2 for a neck pickup's rounder tone), the
    higher ones dying away sooner. */
std::vector<float> pluckedLowStrings (double rollOff)
{
    std::vector<float> out;
    for (const auto hz : { 82.4, 110.0, 146.8 })
    {
        std::vector<float> note ((size_t) samples (2.0));
        for (size_t i = 0; i < note.size(); ++i)
        {
            const auto t = (double) i / sampleRate;
            auto sum = 0.0;
            for (int k = 1; k <= 12; ++k)
                sum += std::exp (-(1.0 + 0.5 * k) * t) * std::pow (k, -rollOff) * std::sin (juce::MathConstants<double>::twoPi * k * hz * t);
            note[i] = (float) sum;
        }
        const auto scaled = scaledToPeak (note);
        out.insert (out.end(), scaled.begin(), scaled.end());
    }
    return out;
}

/** Open E major, A power chord and G major, each strummed down over 30 ms and left to ring for
    two seconds. */
std::vector<float> strummedChords()
{
    const std::vector<std::vector<double>> chords { { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 }, { 110.0, 164.81, 220.0 }, { 98.0, 123.47, 146.83, 196.0, 246.94, 392.0 } };
    std::vector<float> out;
    unsigned seed = 21;
    for (const auto& chord : chords)
    {
        std::vector<float> strum ((size_t) samples (2.0), 0.0f);
        const auto stagger = (size_t) samples (0.03) / chord.size();
        for (size_t string = 0; string < chord.size(); ++string)
        {
            const auto note = testsignals::pluckedString (sampleRate, chord[string], (int) (strum.size() - string * stagger), 0.5f, seed++);
            for (size_t i = 0; i < note.size(); ++i)
                strum[string * stagger + i] += note[i];
        }
        const auto scaled = scaledToPeak (strum);
        out.insert (out.end(), scaled.begin(), scaled.end());
    }
    return out;
}

struct HotInput
{
    const char* name;
    std::vector<float> samples;
};

const std::vector<HotInput>& hotInputs()
{
    static const std::vector<HotInput> inputs { { "benchmarkRiff", scaledToPeak (makePluckedRiff (sampleRate, 4.0)) },
                                                { "lowStringsBridgePickup", pluckedLowStrings (1.0) },
                                                { "lowStringsNeckPickup", pluckedLowStrings (2.0) },
                                                { "strummedChords", strummedChords() } };
    return inputs;
}

constexpr processorrunner::Layout monoToStereo { "MonoToStereo", 1, 2, 0 }, stereoMO { "StereoMO", 2, 2, 0 };

using Changes = std::initializer_list<std::pair<const char*, float>>;

/** The input through a processor holding the preset with some plain values changed, in the
    layout given. */
processorrunner::Channels renderPreset (const juce::String& fileName, const std::vector<float>& input, const processorrunner::Layout& layout, Changes changes = {})
{
    const auto preset = processorrunner::findFactoryPreset (fileName);
    GaldrenAudioProcessor processor;
    processor.setStateInformation (preset.data, preset.size);
    for (const auto& [id, value] : changes)
        processorrunner::setPlain (processor, id, value);

    processorrunner::prepare (processor, layout, sampleRate, blockSize);
    return processorrunner::render (processor, input, blockSize);
}

/** The DI, or its first seconds, through a processor holding the preset with some plain values
    changed; mono in, stereo out. */
processorrunner::Channels render (const juce::String& fileName, Changes changes = {}, double seconds = heldSeconds + riffSeconds + tailSeconds)
{
    const auto& di = diSignal();
    const auto length = std::min (di.size(), (size_t) samples (seconds));
    return renderPreset (fileName, std::vector<float> (di.begin(), di.begin() + (long) length), monoToStereo, changes);
}

float peakOf (const processorrunner::Channels& out)
{
    return std::max (testsignals::peak (out[0].data(), (int) out[0].size()), testsignals::peak (out[1].data(), (int) out[1].size()));
}

/** RMS of both channels between two times, in dB. */
float rmsDbOf (const processorrunner::Channels& out, double fromSeconds, double toSeconds)
{
    const auto from = samples (fromSeconds), n = samples (toSeconds) - from;
    const auto left = testsignals::rms (out[0].data() + from, n), right = testsignals::rms (out[1].data() + from, n);
    return toDb (std::sqrt (0.5f * (left * left + right * right)));
}

float playedRmsDb (const processorrunner::Channels& out)
{
    return rmsDbOf (out, 0.0, heldSeconds + riffSeconds);
}

class FactoryPresetSound : public ::testing::TestWithParam<juce::String>
{
};
} // namespace

TEST_P (FactoryPresetSound, PlaysTheDiWithoutClippingNearTheDefaultLevelAndLetsAHeldNoteRing)
{
    const auto output = render (GetParam());
    const auto peakDb = toDb (peakOf (output));
    const auto rmsDb = playedRmsDb (output);
    const auto defaultRmsDb = playedRmsDb (render ("Default.hux"));

    RecordProperty ("peakDb", juce::String (peakDb, 1).toStdString());
    RecordProperty ("rmsDb", juce::String (rmsDb, 1).toStdString());
    RecordProperty ("crestDb", juce::String (peakDb - rmsDb, 1).toStdString());

    EXPECT_TRUE (testsignals::allFinite (output[0].data(), (int) output[0].size()) && testsignals::allFinite (output[1].data(), (int) output[1].size()));
    EXPECT_LE (peakDb, -1.0f);
    EXPECT_NEAR (rmsDb, defaultRmsDb, 6.0f);

    // Two seconds into the held note the gate must still pass it, as loud as with the gate off.
    // The rack is bypassed for this, so that its echoes cannot stand in for a note that was cut.
    const auto held = rmsDbOf (render (GetParam(), { { "tabBypassSfx", 1.0f } }, 2.5), 2.0, 2.5);
    const auto ungated = rmsDbOf (render (GetParam(), { { "tabBypassSfx", 1.0f }, { "gateThreshold", 0.0f } }, 2.5), 2.0, 2.5);
    EXPECT_GT (held, ungated - 1.0f) << "the gate cuts a held note of " << heldNoteRmsDb << " dBFS RMS";
}

// Hot but ordinary input (each part peaking at -6 dBFS) stays at or below -1 dBFS in every
// factory preset, with a mono or a stereo input: many run without their limiter, and the
// standalone program's sound card clips at full scale.
TEST_P (FactoryPresetSound, StaysBelowMinus1DbfsWithHotInput)
{
    for (const auto& layout : { monoToStereo, stereoMO })
    {
        for (const auto& input : hotInputs())
        {
            const auto peakDb = toDb (peakOf (renderPreset (GetParam(), input.samples, layout)));
            RecordProperty (std::string ("peakDb") + layout.name + input.name, juce::String (peakDb, 2).toStdString());
            EXPECT_LE (peakDb, -1.0f) << input.name << ", " << layout.name;
        }
    }
}

// Whatever rings on (reverb, bloom, room, echoes), a minute after the playing stops the output lies
// far below anything audible, so that a host may take the plug-in for silent. At 16 kHz to keep
// it quick: the tails ring there as they do at 48 kHz.
TEST_P (FactoryPresetSound, FallsBelowMinus200DbfsWithinAMinuteOfSilence)
{
    constexpr double rate = 16000.0;
    constexpr double playedSeconds = 5.0, silentSeconds = 60.0;
    const auto preset = processorrunner::findFactoryPreset (GetParam());
    GaldrenAudioProcessor processor;
    processor.setStateInformation (preset.data, preset.size);
    processorrunner::prepare (processor, { "MonoToStereo", 1, 2, 0 }, rate, blockSize);

    auto input = testsignals::pluckedString (rate, 110.0, (int) (playedSeconds * rate), 0.5f, 3);
    input.resize ((size_t) ((playedSeconds + silentSeconds + 1.0) * rate), 0.0f);
    const auto output = processorrunner::render (processor, input, blockSize);

    const auto from = (int) ((playedSeconds + silentSeconds) * rate);
    const auto after = std::max (testsignals::peak (output[0].data() + from, (int) output[0].size() - from), testsignals::peak (output[1].data() + from, (int) output[1].size() - from));
    EXPECT_LT (after, 1.0e-10f) << 20.0 * std::log10 ((double) after) << " dBFS a minute into the silence";
}

INSTANTIATE_TEST_SUITE_P (Embedded,
                          FactoryPresetSound,
                          ::testing::ValuesIn ([] {
                              std::vector<juce::String> names;
                              for (const auto& preset : FactoryPresetInstaller::listEmbeddedPresets())
                                  names.push_back (preset.sourceFileName);
                              return names;
                          }()),
                          [] (const auto& info) { return processorrunner::identifierOf (info.param); });
