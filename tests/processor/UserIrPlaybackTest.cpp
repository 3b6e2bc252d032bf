// A state naming a user IR plays that IR, whatever kind of file holds it.

#include "ProcessorRunner.h"
#include "StateTestHelpers.h"
#include "support/TemporaryHome.h"
#include "support/UserIrFiles.h"
#include "processor/PluginStateFormat.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;

/** A decaying noise response, unlike any factory cab. */
std::vector<float> responseSamples()
{
    // The fixed seed makes every call return the same samples, so the tested file and the
    // reference hold one response.
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> samples (2048);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * noise (rng) * std::pow (0.997f, (float) i);

    return samples;
}

struct IrFileKind
{
    const char* name;
    const char* extension;
    int bitsPerSample;
    double sampleRate;
};

// Google Test prints a parameter through this, so failures name the kind instead of dumping its
// bytes.
void PrintTo (const IrFileKind& kind, std::ostream* out)
{
    *out << kind.name;
}

juce::File writeKind (const juce::File& folder, const IrFileKind& kind)
{
    // A single channel is written, named after the kind and given its extension, at the kind's bit
    // depth and rate.
    return writeIrChannels (folder.getChildFile (juce::String (kind.name) + kind.extension), { responseSamples() }, kind.sampleRate, kind.bitsPerSample);
}

/** What the processor plays after a state names path (none: the factory cab) for cab 1, the one
    heard with the blender at its default. */
std::vector<float> playedWith (const juce::String& path)
{
    GaldrenAudioProcessor processor;
    processorrunner::prepare (processor, processorrunner::layouts[0], hostRate, blockSize);

    // The processor's own state goes through XML, its user-IR entry is rewritten, and it is
    // restored, so the load runs through the same path a host's saved state takes.
    const auto saved = saveState (processor);
    auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    // An empty path writes an empty list with the flag off, which leaves cab 1 on its factory
    // response.
    PluginStateFormat::writeUserIRState (*document, PluginStateFormat::userIrTag, path.isEmpty() ? juce::StringArray() : juce::StringArray (path), path.isNotEmpty(), 1, false, 0);
    restoreState (processor, PluginStateFormat::toStateBlock (*document));
    processor.handleUpdateNowIfNeeded(); // the cab loads its new response on the message thread

    // Half a second is 24000 samples, with one impulse at sample 0 and one at 12000, so the
    // response is heard twice.
    std::vector<float> input ((size_t) hostRate / 2);
    input[0] = 1.0f;
    input[input.size() / 2] = 1.0f;
    // Only the first output channel is compared.
    return processorrunner::render (processor, input, blockSize).front();
}

class UserIrKind : public ::testing::TestWithParam<IrFileKind>
{
protected:
    TemporaryHome home;
    // The IR folder lives in a temporary home, so each test starts with no files from the others.
    juce::File folder = home.getFolder().getChildFile ("irs");

    void SetUp() override { folder.createDirectory(); }
};
} // namespace

TEST_P (UserIrKind, PlaysTheFileAndNotTheFactoryCab)
{
    const auto file = writeKind (folder, GetParam());
    // The reference is 16-bit WAV at the kind's own sample rate, so only the file format and bit
    // depth differ from the tested file.
    const auto reference = writeKind (folder, { "Reference", ".wav", 16, GetParam().sampleRate });

    const auto factory = playedWith ({});
    const auto played = playedWith (file.getFullPathName());
    const auto expected = playedWith (reference.getFullPathName());

    // The file must change the sound by more than 0.01 from the factory cab, yet play within 0.01
    // of the reference.
    EXPECT_GT (processorrunner::maxDifference (played, factory), 0.01f);
    EXPECT_LT (processorrunner::maxDifference (played, expected), 0.01f);
}

// The cases cover WAV at 16, 24 and 32-bit float, a 44.1 kHz file on a 48 kHz host, and AIFF under
// both .aiff and .aif.
INSTANTIATE_TEST_SUITE_P (UserIrPlayback,
                          UserIrKind,
                          ::testing::Values (IrFileKind { "Wav16", ".wav", 16, 48000.0 },
                                             IrFileKind { "Wav24", ".wav", 24, 48000.0 },
                                             IrFileKind { "WavFloat", ".wav", 32, 48000.0 },
                                             IrFileKind { "WavFloatAt44k", ".wav", 32, 44100.0 },
                                             IrFileKind { "Aiff16", ".aiff", 16, 48000.0 },
                                             IrFileKind { "Aiff24", ".aif", 24, 48000.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });
