#include "TestIrs.h"
#include "dsp/cab/CabConvolver.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
/** A decaying noise burst. */
CabResponse makeResponse (double sampleRate, int length, unsigned seed = 7u)
{
    return CabResponse::fromSamples (testirs::decayingNoise (length, seed), sampleRate);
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

/** Feeds input through the convolver in calls of the lengths given, repeated until it ends. */
std::vector<float> processInCalls (CabConvolver& convolver, const std::vector<float>& input, const std::vector<int>& callLengths)
{
    auto output = input;

    for (size_t position = 0, call = 0; position < output.size(); ++call)
    {
        const auto length = std::min ((size_t) callLengths[call % callLengths.size()], output.size() - position);
        convolver.process (output.data() + position, output.data() + position, (int) length);
        position += length;
    }

    return output;
}

class CabConvolverMatchesJuce : public ::testing::TestWithParam<Case>
{
};
} // namespace

// The cab convolver stands in for juce::dsp::Convolution (no trim, no normalising, zero latency):
// every sample must be the one that class gives, give or take rounding (the two cut the response
// into other partitions), for block sizes on both sides of that class's change of transform
// size, calls shorter than a block and of uneven lengths, and responses resampled up, down or
// not at all. Convolvers that share their transforms must give the samples they give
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

    // Both lie within rounding of the exact convolution; JUCE's many tiny transforms at block 1
    // round about as much as the whole tolerance.
    const auto tolerance = 3.0 * testirs::roundingTolerance (response.atRate (c.hostRate), 0.5f);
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
            ASSERT_NEAR (mine[i], theirs[i], tolerance) << "sample " << position + i;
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

namespace
{
struct SharedSumsCase
{
    const char* name;
    int ourBlock, partnerBlock, responseLength;
    std::vector<std::pair<int, unsigned>> partnerLoads; // in call first, the response of seed second; 7 is ours
    int differingFrom, differingTo;                     // the partner hears other samples in the calls from ..< to
    std::vector<int> callLengths;                       // repeated until the signal ends
};

void PrintTo (const SharedSumsCase& c, std::ostream* os)
{
    *os << c.name;
}

class CabConvolverSharedSums : public ::testing::TestWithParam<SharedSumsCase>
{
};
} // namespace

// A convolver takes the sums of products another has made through the shared transforms only
// when they are its own: through the same response, over inputs all the same. Both give what
// they give alone whether the partner heard other samples a while (its inputs then agree with
// ours in part, then again in all), sums another response of the same length, cuts the same
// one for another block size, comes with ours's response after ours summed alone, turns to
// another response and back, or takes so many blocks a call that each of the two sums alone
// for a while, in calls of any length.
TEST_P (CabConvolverSharedSums, BothGiveWhatTheyGiveAlone)
{
    const auto& c = GetParam();
    juce::ScopedNoDenormals noDenormals;

    CabConvolver::SharedTransforms shared;
    CabConvolver ours, partner, oursAlone, partnerAlone;
    ours.shareTransformsThrough (&shared);
    partner.shareTransformsThrough (&shared);
    ours.prepare (48000.0, c.ourBlock);
    oursAlone.prepare (48000.0, c.ourBlock);
    partner.prepare (48000.0, c.partnerBlock);
    partnerAlone.prepare (48000.0, c.partnerBlock);

    const auto ourResponse = makeResponse (48000.0, c.responseLength);
    ours.load (ourResponse);
    oursAlone.load (ourResponse);

    const auto input = testsignals::noise (24000, 3u, 0.5f), other = testsignals::noise (24000, 4u, 0.5f);

    for (size_t position = 0, call = 0; position < input.size(); ++call)
    {
        for (const auto& [loadCall, seed] : c.partnerLoads)
        {
            if ((size_t) loadCall == call)
            {
                const auto partnerResponse = makeResponse (48000.0, c.responseLength, seed);
                partner.load (partnerResponse);
                partnerAlone.load (partnerResponse);
            }
        }

        const auto length = std::min ((size_t) c.callLengths[call % c.callLengths.size()], input.size() - position);
        const auto& heard = (int) call >= c.differingFrom && (int) call < c.differingTo ? other : input;
        std::vector<float> mine (input.begin() + (long) position, input.begin() + (long) (position + length));
        std::vector<float> theirs (heard.begin() + (long) position, heard.begin() + (long) (position + length));
        auto myAlone = mine, theirAlone = theirs;

        ours.process (mine.data(), mine.data(), (int) length);
        partner.process (theirs.data(), theirs.data(), (int) length);
        oursAlone.process (myAlone.data(), myAlone.data(), (int) length);
        partnerAlone.process (theirAlone.data(), theirAlone.data(), (int) length);

        for (size_t i = 0; i < length; ++i)
        {
            ASSERT_EQ (mine[i], myAlone[i]) << "ours, sample " << position + i;
            ASSERT_EQ (theirs[i], theirAlone[i]) << "partner's, sample " << position + i;
        }

        position += length;
    }
}

INSTANTIATE_TEST_SUITE_P (CabConvolver,
                          CabConvolverSharedSums,
                          ::testing::Values (SharedSumsCase { "InputDiffersAWhile", 16, 16, 5000, { { 0, 7u } }, 300, 303, { 16 } },
                                             SharedSumsCase { "InputDiffersAWhileShortCalls", 16, 16, 16384, { { 0, 7u } }, 400, 420, { 16, 7, 9, 1, 16 } },
                                             SharedSumsCase { "OtherResponseSameLength", 16, 16, 5000, { { 0, 8u } }, 0, 0, { 16 } },
                                             SharedSumsCase { "OtherBlockSize", 16, 64, 16384, { { 0, 7u } }, 0, 0, { 16, 16, 64, 3 } },
                                             SharedSumsCase { "PartnerComesAfterOursSummedAlone", 16, 16, 5000, { { 200, 7u } }, 0, 0, { 16 } },
                                             SharedSumsCase { "PartnerTurnsToAnotherAndBack", 16, 16, 16384, { { 0, 7u }, { 300, 8u }, { 600, 7u } }, 0, 0, { 16, 7, 9 } },
                                             SharedSumsCase { "CallsOfManyBlocksInputDiffersAWhile", 16, 16, 5000, { { 0, 7u } }, 2, 3, { 640 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (CabConvolver, IsSilentUntilLoadedAndAfterReset)
{
    // A response within the head, and one whose later runs sum their output ahead of time.
    for (const auto length : { 500, 16384 })
    {
        CabConvolver convolver;
        convolver.prepare (48000.0, 64);
        std::vector<float> block (64, 0.5f);
        convolver.process (block.data(), block.data(), 64);
        EXPECT_EQ (testsignals::peak (block.data(), 64), 0.0f);

        convolver.load (makeResponse (48000.0, length));
        const auto sound = processInCalls (convolver, testsignals::noise (20000, 4u, 0.5f), { 64 });
        EXPECT_GT (testsignals::peak (sound.data(), 64), 0.0f);

        // The ring of what came before stops at a reset.
        convolver.reset();
        const auto after = processInCalls (convolver, std::vector<float> ((size_t) length + 4096, 0.0f), { 64 });
        EXPECT_EQ (testsignals::peak (after.data(), (int) after.size()), 0.0f) << "response of " << length;
    }
}

namespace
{
struct ResetCase
{
    const char* name;
    double rate;
    int maximumBlock, responseLength;
    std::vector<int> resetsAt;    // samples played before each reset, counted from the previous one
    std::vector<int> callLengths; // repeated until the signal ends
    enum Partner
    {
        none,
        playsOn,     // shares the transforms and plays on through the resets
        resetsAlike, // shares the transforms and is reset with ours
    } partner = none;
};

void PrintTo (const ResetCase& c, std::ostream* os)
{
    *os << c.name;
}

class CabConvolverReset : public ::testing::TestWithParam<ResetCase>
{
};
} // namespace

// A reset leaves the long rings as they are (what they held counts as zeros until written
// again), so it must give the samples of a new convolver, whose rings are zeros, bit for bit:
// wherever the reset falls in a block and in the runs' cycles (their sums, input transforms and
// output ahead of time part-way), two resets closer than a partition or a block, calls of any
// length, after a long play at a high rate, and with a partner sharing the transforms that plays
// on or is reset alike.
TEST_P (CabConvolverReset, PlaysAsANewConvolver)
{
    const auto& c = GetParam();
    juce::ScopedNoDenormals noDenormals;

    const auto response = makeResponse (c.rate, c.responseLength);
    CabConvolver::SharedTransforms shared;
    CabConvolver played, partner, fresh;

    if (c.partner != ResetCase::none)
        for (auto* convolver : { &played, &partner })
            convolver->shareTransformsThrough (&shared);

    for (auto* convolver : { &played, &partner, &fresh })
    {
        convolver->prepare (c.rate, c.maximumBlock);
        convolver->load (response);
    }

    const auto processBoth = [&] (const std::vector<float>& input) {
        auto heard = processInCalls (played, input, c.callLengths);

        if (c.partner != ResetCase::none)
            processInCalls (partner, input, c.callLengths);

        return heard;
    };

    for (size_t i = 0; i < c.resetsAt.size(); ++i)
    {
        processBoth (testsignals::noise (c.resetsAt[i], 20u + (unsigned) i, 0.5f));
        played.reset();

        if (c.partner == ResetCase::resetsAlike)
            partner.reset();
    }

    // Long enough for every run's ring to fill and the line ahead to go round.
    const auto future = testsignals::noise (2 * c.responseLength + 40000, 9u, 0.5f);
    EXPECT_EQ (processBoth (future), processInCalls (fresh, future, c.callLengths));
}

INSTANTIATE_TEST_SUITE_P (CabConvolver,
                          CabConvolverReset,
                          ::testing::Values (ResetCase { "ResponseInTheHead", 48000.0, 64, 500, { 3000 + 37 }, { 64 } },
                                             ResetCase { "MidBlock", 48000.0, 64, 16384, { 20000 + 37 }, { 64 } },
                                             ResetCase { "OnABlockMidTheLongestRunsCycle", 48000.0, 64, 16384, { 9 * 2048 + 1024 }, { 64 } },
                                             ResetCase { "RightAfterTheRunsOutputs", 48000.0, 16, 16384, { 4 * 512 }, { 16 } },
                                             ResetCase { "TwoWithinAPartition", 48000.0, 64, 16384, { 20000, 300 }, { 64 } },
                                             ResetCase { "TwoWithinABlock", 48000.0, 64, 16384, { 20000, 10 }, { 64 } },
                                             ResetCase { "BeforeTheRingsFilledAgain", 48000.0, 64, 16384, { 20000, 5000, 7000 }, { 64 } },
                                             ResetCase { "ShortUnevenCalls", 48000.0, 64, 16384, { 20011, 777 }, { 7, 1, 64, 13 } },
                                             ResetCase { "LongBlocks", 48000.0, 256, 30000, { 70000 + 100 }, { 256, 1000 } },
                                             ResetCase { "AfterALongPlayAt384k", 384000.0, 64, 76800, { 400000 + 5 }, { 64 } },
                                             ResetCase { "PartnerPlaysOn", 48000.0, 64, 16384, { 20000 + 37 }, { 64, 13 }, ResetCase::playsOn },
                                             ResetCase { "PartnerResetAlike", 48000.0, 64, 16384, { 20000 + 37, 300 }, { 64, 13 }, ResetCase::resetsAlike }),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
struct DirectCase
{
    const char* name;
    double hostRate, responseRate;
    int maximumBlock, responseLength, inputLength;
    std::vector<int> callLengths; // repeated until the input ends
};

void PrintTo (const DirectCase& c, std::ostream* os)
{
    *os << c.name;
}

class CabConvolverMatchesDirectConvolution : public ::testing::TestWithParam<DirectCase>
{
};
} // namespace

// The partitions grow along the response, so every sample is the exact convolution's give or
// take rounding: at block sizes small and large, odd and changing from call to call, calls far
// shorter than the prepared size among them, with
// responses that end inside the head, on and either side of the boundary where a run of longer
// partitions begins, and long enough for every run, through many cycles of the longest one.
TEST_P (CabConvolverMatchesDirectConvolution, WithinRounding)
{
    const auto& c = GetParam();
    juce::ScopedNoDenormals noDenormals;
    const auto response = makeResponse (c.responseRate, c.responseLength);
    const auto taps = response.atRate (c.hostRate);

    if (c.hostRate == c.responseRate)
    {
        ASSERT_EQ (taps.getNumSamples(), c.responseLength) << "nothing trimmed, so the case meets its boundary";
    }

    CabConvolver convolver;
    convolver.prepare (c.hostRate, c.maximumBlock);
    convolver.load (response);

    const auto input = testsignals::noise (c.inputLength, 3u, 0.5f);
    const auto expected = testirs::directConvolution (taps, input);
    const auto output = processInCalls (convolver, input, c.callLengths);
    const auto tolerance = testirs::roundingTolerance (taps, 0.5f);

    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR (output[i], expected[i], tolerance) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (CabConvolver,
                          CabConvolverMatchesDirectConvolution,
                          ::testing::Values (DirectCase { "Block16ThreeRuns", 48000.0, 48000.0, 16, 16384, 20000, { 16 } },
                                             DirectCase { "Block16ShorterCalls", 48000.0, 48000.0, 16, 5000, 9000, { 16, 1, 7, 15, 3, 16, 9 } },
                                             DirectCase { "Block1", 48000.0, 48000.0, 1, 3000, 6000, { 1 } },
                                             DirectCase { "Block3Odd", 48000.0, 48000.0, 3, 3000, 6000, { 3, 1, 2, 3 } },
                                             DirectCase { "Block32JustShortOfARun", 48000.0, 48000.0, 32, 1407, 3000, { 32, 20 } },
                                             DirectCase { "Block32JustBeginsARun", 48000.0, 48000.0, 32, 1408, 3000, { 32, 20 } },
                                             DirectCase { "Block32JustShortOfTheLastRun", 48000.0, 48000.0, 32, 9215, 12000, { 32, 20 } },
                                             DirectCase { "Block32JustBeginsTheLastRun", 48000.0, 48000.0, 32, 9216, 12000, { 32, 20 } },
                                             DirectCase { "Block64LongRun", 48000.0, 48000.0, 64, 30000, 34000, { 64, 64, 17, 47 } },
                                             DirectCase { "Block100Uneven", 44100.0, 48000.0, 100, 20000, 24000, { 100, 33, 64 } },
                                             DirectCase { "Block256", 48000.0, 48000.0, 256, 16384, 20000, { 256, 255, 1 } },
                                             DirectCase { "Block512Upsampled", 96000.0, 48000.0, 512, 3000, 9000, { 512, 300 } },
                                             DirectCase { "Block2048HeadOnly", 48000.0, 48000.0, 2048, 9000, 12000, { 2048, 1000 } },
                                             DirectCase { "Block2048CallsOf64", 48000.0, 48000.0, 2048, 16384, 24000, { 64 } },
                                             DirectCase { "Block1024VaryingCalls", 48000.0, 48000.0, 1024, 12000, 20000, { 1024, 1, 333, 64, 700, 5, 1000, 256 } },
                                             DirectCase { "Block4096LongAndShortCalls", 44100.0, 48000.0, 4096, 9000, 16000, { 4096, 4000, 17 } },
                                             DirectCase { "OneTap", 48000.0, 48000.0, 32, 1, 1000, { 32, 5 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

// The blocks stop growing with the prepared size at 256 samples: prepared for more, the convolver
// cuts the response as it does for 256, so that short calls cost what they do there, and gives
// the same samples.
TEST (CabConvolver, PreparedSizesAbove256CutAsAt256)
{
    juce::ScopedNoDenormals noDenormals;
    const auto response = makeResponse (48000.0, 16384);
    const auto input = testsignals::noise (30000, 4u, 0.5f);
    const std::vector<int> calls { 64, 200, 7, 256, 129 };

    CabConvolver at256;
    at256.prepare (48000.0, 256);
    at256.load (response);
    const auto expected = processInCalls (at256, input, calls);

    for (const auto prepared : { 257, 1024, 2048, 8192 })
    {
        CabConvolver convolver;
        convolver.prepare (48000.0, prepared);
        convolver.load (response);
        EXPECT_EQ (processInCalls (convolver, input, calls), expected) << "prepared for " << prepared;
    }
}

// A response loaded mid-stream plays from there on as if the convolver had just been prepared
// with it: nothing of the old response or the old input is left in any run.
TEST (CabConvolver, LoadMidStreamStartsAfresh)
{
    juce::ScopedNoDenormals noDenormals;

    for (const auto block : { 16, 64, 128 })
    {
        const auto before = makeResponse (48000.0, 16384), after = makeResponse (48000.0, 12000);
        const auto input = testsignals::noise (30000, 5u, 0.5f);
        const std::vector<float> first (input.begin(), input.begin() + 10007), rest (input.begin() + 10007, input.end());

        CabConvolver convolver;
        convolver.prepare (48000.0, block);
        convolver.load (before);
        processInCalls (convolver, first, { block, block / 2 + 3 });
        convolver.load (after);

        const auto output = processInCalls (convolver, rest, { block });
        const auto expected = testirs::directConvolution (after.samples, rest);
        const auto tolerance = testirs::roundingTolerance (after.samples, 0.5f);

        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_NEAR (output[i], expected[i], tolerance) << "block " << block << ", sample " << i;
    }
}

// A convolver that takes over another's running state plays as the other from there on, sample
// for sample, whatever each heard before and wherever the take-over falls in a block and in the
// runs' cycles; one whose response is cut otherwise keeps its own state.
TEST (CabConvolver, TakeOverPlaysAsTheOtherFromThenOn)
{
    juce::ScopedNoDenormals noDenormals;

    for (const auto block : { 16, 64, 256 })
    {
        SCOPED_TRACE (block);
        const auto response = makeResponse (48000.0, 16384);
        CabConvolver leader, follower, stranger;

        for (auto* c : { &leader, &follower, &stranger })
            c->prepare (48000.0, block);
        leader.load (response);
        follower.load (response);
        stranger.load (makeResponse (48000.0, 500));

        // Different pasts, ending part-way through a block and through the runs' cycles.
        const auto past = 20000 + block / 2 + 3;
        processInCalls (leader, testsignals::noise (past, 6u, 0.5f), { block });
        processInCalls (follower, testsignals::noise (past - 5, 7u, 0.5f), { block });
        processInCalls (stranger, testsignals::noise (3000, 8u, 0.5f), { block });

        follower.takeOverFrom (leader);
        stranger.takeOverFrom (leader);

        const auto future = testsignals::noise (40000, 9u, 0.5f);
        EXPECT_EQ (processInCalls (follower, future, { block, 7 }), processInCalls (leader, future, { block, 7 }));

        CabConvolver strangerAlone;
        strangerAlone.prepare (48000.0, block);
        strangerAlone.load (makeResponse (48000.0, 500));
        processInCalls (strangerAlone, testsignals::noise (3000, 8u, 0.5f), { block });
        const auto tail = testsignals::noise (2000, 10u, 0.5f);
        EXPECT_EQ (processInCalls (stranger, tail, { block }), processInCalls (strangerAlone, tail, { block }));
    }
}

// Every block of a run's cycle does its own share of work, the transforms included, and none
// of it allocates: run through several cycles of the longest run, in calls of changing length,
// sharing transforms with a twin.
TEST (CabConvolver, ProcessDoesNotAllocate)
{
    for (const auto block : { 16, 64, 256 })
    {
        CabConvolver::SharedTransforms shared;
        CabConvolver convolver, twin;

        for (auto* c : { &convolver, &twin })
        {
            c->shareTransformsThrough (&shared);
            c->prepare (48000.0, block);
            c->load (makeResponse (48000.0, 30000));
        }

        auto samples = testsignals::noise (40000, 9u, 0.5f);
        auto twinSamples = samples;
        const std::vector<int> calls { block, block / 2, 1, block - 1 };

        const ScopedAllocationCount allocations;
        for (size_t position = 0, call = 0; position < samples.size(); ++call)
        {
            const auto length = std::min ((size_t) calls[call % calls.size()], samples.size() - position);
            convolver.process (samples.data() + position, samples.data() + position, (int) length);
            twin.process (twinSamples.data() + position, twinSamples.data() + position, (int) length);
            position += length;
        }
        EXPECT_EQ (allocations.count(), 0u) << "block " << block;
    }
}
