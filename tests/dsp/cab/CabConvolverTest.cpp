#include "dsp/cab/CabConvolver.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <ostream>

namespace
{
/** A decaying noise burst, long enough for several segments at every block size used below. */
CabResponse makeResponse (double sampleRate, int length)
{
    const auto burst = testsignals::noise (length, 7u);
    juce::AudioBuffer<float> samples (1, length);

    for (int i = 0; i < length; ++i)
        samples.setSample (0, i, burst[(size_t) i] * std::exp (-6.0f * (float) i / (float) length));

    return CabResponse::fromSamples (samples, sampleRate);
}

struct Case
{
    const char* name;
    double hostRate, responseRate;
    int maximumBlock;
    std::vector<int> callLengths; // repeated until the signal ends
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

class CabConvolverMatchesJuce : public ::testing::TestWithParam<Case>
{
};
} // namespace

// The cab convolver stands in for juce::dsp::Convolution (no trim, no normalising, zero latency):
// every sample must be the one that class gives, for block sizes on both sides of its change of
// transform size, calls shorter than a block and of uneven lengths, and responses resampled up,
// down or not at all. Convolvers that share their transforms must give the samples they give
// alone: a twin fed the same samples through the same response takes the shared transforms, and
// another cab that misses every third call (as a cab switched off does) holds other samples in
// its blocks at the same places and sums other spectra.
TEST_P (CabConvolverMatchesJuce, SampleForSample)
{
    const auto& c = GetParam();
    juce::ScopedNoDenormals noDenormals;
    const auto response = makeResponse (c.responseRate, 3000);

    CabConvolver::SharedTransforms shared;
    CabConvolver ours, twin, skipping, skippingAlone;

    for (auto* convolver : { &ours, &twin, &skipping, &skippingAlone })
    {
        if (convolver != &skippingAlone)
            convolver->shareTransformsThrough (&shared);

        convolver->prepare (c.hostRate, c.maximumBlock);
        convolver->load (convolver == &skipping || convolver == &skippingAlone ? makeResponse (c.responseRate, 2000) : response);
    }

    juce::dsp::Convolution reference;
    auto copy = response.samples;
    reference.loadImpulseResponse (std::move (copy), response.sampleRate, juce::dsp::Convolution::Stereo::no, juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    reference.prepare ({ c.hostRate, (juce::uint32) c.maximumBlock, 1 });

    const auto input = testsignals::noise (12000, 3u, 0.5f);
    size_t position = 0;

    for (size_t call = 0; position < input.size(); ++call)
    {
        const auto length = std::min ((size_t) c.callLengths[call % c.callLengths.size()], input.size() - position);
        std::vector<float> mine (input.begin() + (long) position, input.begin() + (long) (position + length));
        auto theirs = mine, twins = mine, skipped = mine, skippedAlone = mine;

        ours.process (mine.data(), mine.data(), (int) length);
        twin.process (twins.data(), twins.data(), (int) length);

        if (call % 3 != 2)
        {
            skipping.process (skipped.data(), skipped.data(), (int) length);
            skippingAlone.process (skippedAlone.data(), skippedAlone.data(), (int) length);
        }

        float* channels[] = { theirs.data() };
        juce::dsp::AudioBlock<float> block (channels, 1, length);
        reference.process (juce::dsp::ProcessContextReplacing<float> (block));

        for (size_t i = 0; i < length; ++i)
        {
            ASSERT_EQ (mine[i], theirs[i]) << "sample " << position + i;
            ASSERT_EQ (twins[i], mine[i]) << "twin, sample " << position + i;
            ASSERT_EQ (skipped[i], skippedAlone[i]) << "skipping, sample " << position + i;
        }

        position += length;
    }
}

INSTANTIATE_TEST_SUITE_P (CabConvolver,
                          CabConvolverMatchesJuce,
                          ::testing::Values (Case { "Block128", 48000.0, 48000.0, 128, { 128 } },
                                             Case { "Block256ShortCalls", 48000.0, 48000.0, 256, { 256, 100, 7, 149, 1 } },
                                             Case { "Block1", 48000.0, 48000.0, 1, { 1 } },
                                             Case { "Block100Uneven", 44100.0, 48000.0, 100, { 100, 33, 64 } },
                                             Case { "Block512Upsampled", 96000.0, 48000.0, 512, { 512, 300 } },
                                             Case { "Block64Downsampled", 22050.0, 48000.0, 64, { 64, 5 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (CabConvolver, IsSilentUntilLoadedAndAfterReset)
{
    CabConvolver convolver;
    convolver.prepare (48000.0, 64);
    std::vector<float> block (64, 0.5f);
    convolver.process (block.data(), block.data(), 64);
    EXPECT_EQ (testsignals::peak (block.data(), 64), 0.0f);

    convolver.load (makeResponse (48000.0, 500));
    std::fill (block.begin(), block.end(), 0.5f);
    convolver.process (block.data(), block.data(), 64);
    EXPECT_GT (testsignals::peak (block.data(), 64), 0.0f);

    // The ring of what came before stops at a reset.
    convolver.reset();
    std::fill (block.begin(), block.end(), 0.0f);
    convolver.process (block.data(), block.data(), 64);
    EXPECT_EQ (testsignals::peak (block.data(), 64), 0.0f);
}
