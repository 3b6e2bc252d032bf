// Every factory preset plays a guitar DI right: no clipping, a loudness near the default
// preset's, and a held note that its gate lets ring. Peak, RMS and crest are recorded as test
// properties (see --gtest_output=xml).

#include "ProcessorRunner.h"
#include "processor/FactoryPresetInstaller.h"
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

using Changes = std::initializer_list<std::pair<const char*, float>>;

/** The DI, or its first seconds, through a processor holding the preset with some plain values
    changed; mono in, stereo out. */
processorrunner::Channels render (const juce::String& fileName, Changes changes = {}, double seconds = heldSeconds + riffSeconds + tailSeconds)
{
    const auto preset = processorrunner::findFactoryPreset (fileName);
    GaldrenAudioProcessor processor;
    processor.setStateInformation (preset.data, preset.size);
    for (const auto& [id, value] : changes)
        processorrunner::setPlain (processor, id, value);

    processorrunner::prepare (processor, { "MonoToStereo", 1, 2, 0 }, sampleRate, blockSize);
    const auto& di = diSignal();
    const auto length = std::min (di.size(), (size_t) samples (seconds));
    return processorrunner::render (processor, std::vector<float> (di.begin(), di.begin() + (long) length), blockSize);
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
