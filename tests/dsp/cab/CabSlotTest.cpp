/*
 * Checks that a cab slot plays the selected impulse response and changes between responses
 * smoothly. Most tests prepare a slot with four factory WAVs and a two-entry user bank, then feed
 * it a steady input of 1. Each two-tap response passes that input at its own level, so the output
 * level shows which response is playing. Selection calls take effect only at update(), after which
 * the next block must follow a raised-cosine crossfade. resetToIndex starts a silent slot with a
 * linear fade-in. The last test checks long responses against an exact convolution across a
 * hand-over.
 */
#include "TestIrs.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
// User taps are ±0.25, so their levels differ from every factory level and from each other.
constexpr float userTapA = 0.25f;
constexpr float userTapB = -0.25f;

/** A slot with four factory IRs and a bank of two user IRs ("user A", "user B"), fed with DC. */
class CabSlotTest : public ::testing::Test
{
protected:
    // Must run before any play, since it sets the rate and block size the helpers use. wavs keeps
    // the factory WAV data alive for the slot. Example levels: user A passes 0.125 × 1.25 / sqrt
    // (1.0625) ≈ 0.1516, and user B ≈ 0.0909.
    void prepare (double rate = 48000.0, int block = 512)
    {
        sampleRate = rate;
        blockSize = block;
        wavs = std::make_unique<testirs::FactoryWavs> (rate, std::initializer_list<float> { 0.0f, 0.5f, -0.5f, -0.8f });

        // Uses the same taps as wavs, through factoryLevel, so the expected levels include the
        // WAVs' 16-bit rounding.
        for (int i = 0; i < 4; ++i)
            levels["factory " + std::to_string (i + 1)] = testirs::factoryLevel ((std::array<float, 4> { 0.0f, 0.5f, -0.5f, -0.8f })[(size_t) i]);
        levels["user A"] = testirs::dcLevel (1.0f, userTapA);
        levels["user B"] = testirs::dcLevel (1.0f, userTapB);

        slot.setFactoryIrs (wavs->list());
        slot.setUserIrBank (&bank);
        slot.prepare ({ rate, static_cast<juce::uint32> (block), 1 });
        publish ({ "user A", "user B" });
    }

    // Bank positions follow the order of names, so { "user B", "user A" } puts user B at position
    // 1. Any name other than "user A" gets user B's tap.
    void publish (std::initializer_list<const char*> names)
    {
        AmpCore::UserIRBank::List irs;
        for (auto* name : names)
            irs.push_back (testirs::makeUserIr (sampleRate, juce::String (name) == "user A" ? userTapA : userTapB, name));
        AmpCore::publishUserIrBank (bank, std::move (irs));
    }

    /** Factory IR index plays at full level once its fade-in is over. */
    void startOn (int index)
    {
        slot.resetToIndex (index);
        // Waits out the 50 ms fade-in plus one more block; at 48 kHz with 512-sample blocks that
        // is 2400 + 512 = 2912 samples.
        play (static_cast<int> (sampleRate * 0.05) + blockSize);
    }

    /** numSamples of DC through the slot in blocks of blockSize; the output. */
    std::vector<float> play (int numSamples)
    {
        // The buffer starts at 1.0 and is processed in place, so the input is DC.
        std::vector<float> out (static_cast<size_t> (numSamples), 1.0f);
        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block may be shorter; for example, 2912 samples are five blocks of 512 plus
            // one of 352.
            const auto n = std::min (blockSize, numSamples - start);
            float* channels[] = { out.data() + start };
            juce::dsp::AudioBlock<float> block (channels, 1, static_cast<size_t> (n));
            slot.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        return out;
    }

    // Returns the first name in map order whose level lies within 1e-4 of the given level.
    // Otherwise it returns a message carrying the level, so a failing EXPECT_EQ shows it.
    std::string audible (float level) const
    {
        for (const auto& [name, reference] : levels)
            if (std::abs (level - reference) < 1.0e-4f)
                return name;
        return "no known response (" + std::to_string (level) + ")";
    }

    /** out moves from one response's level to another's along the raised-cosine crossfade of
        length samples (0: out stays at the level of to). */
    ::testing::AssertionResult crossfades (const std::vector<float>& out, const std::string& from, const std::string& to, int length) const
    {
        // Example with length 240: sample 120 gets mix 0.5, halfway between the two levels. From
        // sample 240 on, mix is 1, so the output must equal the level of to. Each sample may
        // differ by at most 2e-5.
        const auto a = levels.at (from), b = levels.at (to);
        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto p = static_cast<int> (i);
            const auto mix = length > 0 && p < length ? 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * (float) p / (float) length) : 1.0f;
            const auto expected = length > 0 ? a + (b - a) * mix : b;
            if (std::abs (out[i] - expected) > 2.0e-5f)
                return ::testing::AssertionFailure() << "sample " << i << " is " << out[i] << ", expected " << expected
                                                     << " (from " << from << " to " << to << " over " << length << ")";
        }
        return ::testing::AssertionSuccess();
    }

    double sampleRate = 48000.0;
    int blockSize = 512;
    std::unique_ptr<testirs::FactoryWavs> wavs;
    std::map<std::string, float> levels;
    AmpCore::UserIRBank bank;
    CabSlot slot;
};

//==============================================================================
enum class Op
{
    factory,   // setFactoryIndex (value)
    user,      // setUserIndex (value)
    clearUser, // clearUserIndex
    swapBank,  // publish the bank as { user B, user A }
    emptyBank, // publish an empty bank
    // Calls update(), which is where pending selections are applied.
    update,
    // Two blocks are enough, because 2 × 512 is longer than the 240-sample crossfade at 48 kHz.
    play // two blocks: any crossfade ends
};

struct Step
{
    Op op;
    int value = 0;
};

struct SelectionCase
{
    const char* name;
    std::vector<Step> steps; // from factory 1 playing
    // Level of the first sample of the checked block, before any crossfade has moved it.
    const char* from;        // audible before the next block
    const char* to;          // audible after it
    // 240 is the crossfade length at 48 kHz.
    int crossfadeLength;     // of the next block, 0 for none
};

// gtest calls this to name a case in failure messages.
void PrintTo (const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class CabSlotSelection : public CabSlotTest, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P (CabSlotSelection, NextBlockPlaysTheSelectedResponse)
{
    prepare();
    startOn (1);

    // The steps start with factory 1 fully faded in. Afterwards the first block must follow the
    // expected crossfade, and the last sample of the second block must be at the level of to.
    for (const auto& step : GetParam().steps)
    {
        switch (step.op)
        {
            case Op::factory: slot.setFactoryIndex (step.value); break;
            case Op::user: slot.setUserIndex (step.value); break;
            case Op::clearUser: slot.clearUserIndex(); break;
            case Op::swapBank: publish ({ "user B", "user A" }); break;
            case Op::emptyBank: publish ({}); break;
            case Op::update: slot.update(); break;
            case Op::play: play (2 * blockSize); break;
        }
    }

    EXPECT_TRUE (crossfades (play (blockSize), GetParam().from, GetParam().to, GetParam().crossfadeLength));
    EXPECT_EQ (audible (play (blockSize).back()), GetParam().to);
}

using O = Op;

// An index of 99 plays factory 4, the last one. A position beyond the bank, or an emptied bank,
// keeps the current response without a crossfade. In UserBeforeBankArrives, position 2 of an empty
// bank leaves factory 1 playing until the swapped bank puts user A at position 2.
INSTANTIATE_TEST_SUITE_P (
    Sequences,
    CabSlotSelection,
    ::testing::Values (
        SelectionCase { "FactoryChange", { { O::factory, 3 }, { O::update } }, "factory 1", "factory 3", 240 },
        SelectionCase { "FactoryIndexIsClamped", { { O::factory, 99 }, { O::update } }, "factory 1", "factory 4", 240 },
        SelectionCase { "NoUpdateNoChange", { { O::factory, 3 } }, "factory 1", "factory 1", 0 },
        // 2 -> 3 -> 2 loads nothing: the next selection is not held back behind a pending load.
        SelectionCase { "TwoThreeTwoLoadsNothing", { { O::factory, 2 }, { O::update }, { O::play }, { O::factory, 3 }, { O::factory, 2 }, { O::update }, { O::factory, 4 }, { O::update } }, "factory 2", "factory 4", 240 },
        SelectionCase { "UserIr", { { O::user, 1 }, { O::update } }, "factory 1", "user A", 240 },
        SelectionCase { "UserThenOtherFactory", { { O::user, 1 }, { O::update }, { O::play }, { O::factory, 3 }, { O::clearUser }, { O::update } }, "user A", "factory 3", 240 },
        SelectionCase { "FactoryStaysAfterLeavingUser", { { O::user, 1 }, { O::update }, { O::play }, { O::factory, 3 }, { O::clearUser }, { O::update }, { O::play }, { O::update } }, "factory 3", "factory 3", 0 },
        SelectionCase { "NewBankReloadsSamePosition", { { O::user, 1 }, { O::update }, { O::play }, { O::swapBank }, { O::update } }, "user A", "user B", 240 },
        // Selecting the same position reloads it, so the next selection waits for one more update.
        SelectionCase { "SamePositionAgainReloads", { { O::user, 1 }, { O::update }, { O::play }, { O::user, 1 }, { O::update }, { O::user, 2 }, { O::update }, { O::play }, { O::update } }, "user A", "user B", 240 },
        SelectionCase { "PositionBeyondBankKeepsPlaying", { { O::user, 1 }, { O::update }, { O::play }, { O::user, 3 }, { O::update } }, "user A", "user A", 0 },
        SelectionCase { "EmptyBankKeepsPlaying", { { O::user, 2 }, { O::update }, { O::play }, { O::emptyBank }, { O::update } }, "user B", "user B", 0 },
        SelectionCase { "LeavingAMissingPositionReturnsToFactory", { { O::user, 2 }, { O::update }, { O::play }, { O::emptyBank }, { O::update }, { O::play }, { O::clearUser }, { O::update } }, "user B", "factory 1", 240 },
        SelectionCase { "UserBeforeBankArrives", { { O::emptyBank }, { O::user, 2 }, { O::update }, { O::play }, { O::swapBank }, { O::update } }, "factory 1", "user A", 240 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct RateCase
{
    double sampleRate;
    // About 5 ms at each rate; at 44.1 kHz, 220.5 samples are given as 221.
    int crossfadeLength;
    // 50 ms at each rate, e.g. 2205 samples at 44.1 kHz.
    int fadeInLength;
};

void PrintTo (const RateCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz";
}

class CabSlotRates : public CabSlotTest, public ::testing::WithParamInterface<RateCase>
{
};

TEST_P (CabSlotRates, CrossfadeIsRaisedCosineOfAboutFiveMs)
{
    prepare (GetParam().sampleRate, 512);
    startOn (2);

    slot.setFactoryIndex (3);
    slot.update();
    EXPECT_TRUE (crossfades (play (512), "factory 2", "factory 3", GetParam().crossfadeLength));
}

TEST_P (CabSlotRates, SilentUntilRestartedThenFadesInLinearlyOverFiftyMs)
{
    prepare (GetParam().sampleRate, 512);
    // After prepare alone the slot outputs silence.
    const auto silent = play (1024);
    EXPECT_EQ (testsignals::peak (silent.data(), 1024), 0.0f);

    slot.resetToIndex (2);
    const auto length = GetParam().fadeInLength;
    const auto out = play (length + 512);
    const auto level = levels.at ("factory 2");

    // Sample 0 also lacks the engine's history; its gain is 0 anyway.
    EXPECT_EQ (out[0], 0.0f);
    // Linear ramp: at 48 kHz, sample 1200 is at half of factory 2's level.
    for (int i = 1; i < length + 512; ++i)
        ASSERT_NEAR (out[(size_t) i], level * std::min (1.0f, (float) i / (float) length), 2.0e-5f) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (
    SampleRates,
    CabSlotRates,
    ::testing::Values (RateCase { 44100.0, 221, 2205 }, RateCase { 48000.0, 240, 2400 }, RateCase { 96000.0, 480, 4800 }),
    [] (const auto& info) { return std::to_string ((int) info.param.sampleRate); });

//==============================================================================
TEST_F (CabSlotTest, UpdateDuringCrossfadeIsAppliedByTheNextUpdate)
{
    // 64-sample blocks make the crossfade span several blocks: 240 = 3 × 64 + 48.
    prepare (48000.0, 64);
    startOn (1);

    slot.setFactoryIndex (2);
    slot.update();
    auto out = play (64); // the 240-sample crossfade runs over four blocks

    // This selection arrives mid-crossfade. The crossfade to factory 2 runs on unchanged over all
    // 320 samples, and factory 3 stays pending.
    slot.setFactoryIndex (3);
    slot.update();
    const auto rest = play (4 * 64);
    out.insert (out.end(), rest.begin(), rest.end());
    EXPECT_TRUE (crossfades (out, "factory 1", "factory 2", 240));

    // An update with no new selection call is enough to start the pending change to factory 3.
    slot.update();
    EXPECT_TRUE (crossfades (play (5 * 64), "factory 2", "factory 3", 240));
}

TEST_F (CabSlotTest, FadeInContinuesThroughACrossfade)
{
    prepare();
    slot.resetToIndex (1);
    // The change comes right after resetToIndex, so fade-in gain and crossfade mix multiply: at
    // sample 120 the gain is 0.05 and the mix is 0.5.
    slot.setFactoryIndex (2);
    slot.update();

    const auto out = play (3072);
    const auto from = levels.at ("factory 1"), to = levels.at ("factory 2");

    // Starts at sample 1, because sample 0 has gain 0.
    for (int i = 1; i < 3072; ++i)
    {
        const auto mix = i < 240 ? 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * (float) i / 240.0f) : 1.0f;
        const auto gain = std::min (1.0f, (float) i / 2400.0f);
        ASSERT_NEAR (out[(size_t) i], gain * (from + (to - from) * mix), 2.0e-5f) << "sample " << i;
    }
}

TEST_F (CabSlotTest, BlockThatCannotBeCrossfadedDoesNotStallTheSlot)
{
    prepare();
    startOn (1);

    slot.setFactoryIndex (2);
    slot.update();

    // A two-channel block goes to a slot prepared for one channel; for that block only finite
    // output is checked.
    juce::AudioBuffer<float> stereo (2, 256);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (stereo.getWritePointer (channel), 1.0f, 256);
    juce::dsp::AudioBlock<float> stereoBlock (stereo);
    slot.process (juce::dsp::ProcessContextReplacing<float> (stereoBlock));
    EXPECT_TRUE (testsignals::allFinite (stereo));

    // After that block, the pending change to factory 2 still completes, and later changes still
    // crossfade.
    play (512);
    EXPECT_EQ (audible (play (512).back()), "factory 2");

    slot.setFactoryIndex (3);
    slot.update();
    EXPECT_TRUE (crossfades (play (512), "factory 2", "factory 3", 240));
}

TEST_F (CabSlotTest, ReleaseSilencesUntilRestartedWithTheSelection)
{
    prepare();
    startOn (2);
    slot.setUserIndex (1);

    // reset silences the slot. resetToIndex(3) then restarts it on user A, the user selection made
    // before the reset, while the factory index still becomes 3.
    slot.reset();
    EXPECT_EQ (testsignals::peak (play (512).data(), 512), 0.0f);

    slot.resetToIndex (3);
    play (3000);
    EXPECT_EQ (audible (play (512).back()), "user A");
    EXPECT_EQ (slot.getFactoryIndex(), 3);
}

TEST_F (CabSlotTest, UpdateRestartsASlotThatIsNotReady)
{
    prepare();
    slot.setFactoryIndex (3);
    // Without resetToIndex, update alone starts the slot. 3000 samples cover the 2400-sample
    // fade-in.
    slot.update();
    play (3000);
    EXPECT_EQ (audible (play (512).back()), "factory 3");
}

TEST_F (CabSlotTest, NonFiniteUserSamplesNeverReachTheOutput)
{
    prepare();
    startOn (1);

    auto ir = testirs::makeUserIr (48000.0, userTapA, "broken");
    // The NaN replaces the second tap. The output must stay finite and settle at 0.125, which is
    // dcLevel (1, 0), the level of {1, 0}.
    ir.samples.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    AmpCore::UserIRBank::List irs;
    irs.push_back (std::move (ir));
    AmpCore::publishUserIrBank (bank, std::move (irs));

    slot.setUserIndex (1);
    slot.update();
    const auto out = play (2048);
    EXPECT_TRUE (testsignals::allFinite (out.data(), 2048));
    EXPECT_NEAR (out.back(), 0.125f, 1.0e-4f); // only the first tap is left
}

TEST_F (CabSlotTest, UserIrWithAnImplausibleRateIsNotLoaded)
{
    prepare();
    startOn (1);

    AmpCore::UserIRBank::List irs;
    // At a rate of 1 Hz the IR is not used, so factory 1 keeps playing with no crossfade.
    irs.push_back (testirs::makeUserIr (1.0, userTapA, "slow"));
    AmpCore::publishUserIrBank (bank, std::move (irs));

    slot.setUserIndex (1);
    slot.update();
    EXPECT_TRUE (crossfades (play (512), "factory 1", "factory 1", 0));
}

TEST_F (CabSlotTest, WithoutFactoryIrsPlaysAUnitImpulse)
{
    // setFactoryIrs is never called here. 0.125 is dcLevel (1, 0), the level of a normalised unit
    // impulse.
    slot.setUserIrBank (&bank);
    slot.prepare ({ 48000.0, 512, 1 });
    slot.resetToIndex (1);
    play (3000);
    EXPECT_NEAR (play (512).back(), 0.125f, 1.0e-5f); // normalised like every response
}

TEST_F (CabSlotTest, ProcessDoesNotAllocate)
{
    prepare();
    slot.resetToIndex (1);
    slot.setFactoryIndex (2);
    slot.update();

    // The buffer and context are built before counting begins, so only the process calls are
    // counted. 8 × 512 = 4096 samples cover the fade-in and the crossfade.
    std::vector<float> out (512, 1.0f);
    float* channels[] = { out.data() };
    juce::dsp::AudioBlock<float> block (channels, 1, 512);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    const ScopedAllocationCount allocations;
    for (int i = 0; i < 8; ++i) // crossfade and fade-in
        slot.process (context);
    EXPECT_EQ (allocations.count(), 0u);
}
//==============================================================================
// Long responses through a hand-over: before it the output is the old response's convolution
// of all the input, then the raised-cosine crossfade mixes that with the new response's
// convolution of the input since the hand-over (the standby engine starts from silence), at
// every sample, for block sizes small and large and calls of changing length.
TEST (CabSlotLongResponses, CrossfadeMixesTheTwoConvolutions)
{
    constexpr double rate = 48000.0;
    constexpr int crossfadeLength = 240, fadeInLength = 2400;
    // Sets flush-to-zero for denormals during this scope.
    juce::ScopedNoDenormals noDenormals;

    for (const auto block : { 16, 64, 256 })
    {
        AmpCore::UserIRBank bank;
        AmpCore::UserIRBank::List irs (2);
        irs[0].samples = testirs::decayingNoise (16384, 11u);
        irs[1].samples = testirs::decayingNoise (9000, 12u);

        for (auto& ir : irs)
            ir.sampleRate = rate;

        // Taken before publishing, because publishUserIrBank moves the list out.
        // CabResponse::fromSamples gives the normalised taps the slot plays.
        const auto before = CabResponse::fromSamples (irs[0].samples, rate).samples;
        const auto after = CabResponse::fromSamples (irs[1].samples, rate).samples;
        AmpCore::publishUserIrBank (bank, std::move (irs));

        CabSlot slot;
        slot.setUserIrBank (&bank);
        slot.prepare ({ rate, (juce::uint32) block, 1 });
        // The user position is selected before resetToIndex, so the slot starts on the first
        // burst.
        slot.setUserIndex (1);
        slot.resetToIndex (1);

        const auto input = testsignals::noise (30000, 13u, 0.5f);
        // For a block of 16 this is 6008, which lies past the 2400-sample fade-in and in the
        // middle of a block.
        const size_t handOver = 6000 + (size_t) block / 2; // past the fade-in, mid-block
        auto output = input;
        // Call lengths cycle through these values; for a block of 16 they are 16, 9, 3 and 13.
        const std::vector<int> calls { block, block / 2 + 1, 3, block - 3 };

        for (size_t position = 0, call = 0; position < output.size(); ++call)
        {
            if (position == handOver)
            {
                slot.setUserIndex (2);
                slot.update();
            }

            auto length = std::min ((size_t) calls[call % calls.size()], output.size() - position);
            // Clipping makes one call end exactly at handOver; without it, position == handOver
            // could be skipped over.
            if (position < handOver)
                length = std::min (length, handOver - position);

            float* channels[] = { output.data() + position };
            juce::dsp::AudioBlock<float> audio (channels, 1, length);
            slot.process (juce::dsp::ProcessContextReplacing<float> (audio));
            position += length;
        }

        const auto old = testirs::directConvolution (before, input);
        // The new engine starts from silence at the hand-over, so fresh[p] lines up with output
        // sample handOver + p.
        const auto fresh = testirs::directConvolution (after, std::vector<float> (input.begin() + (long) handOver, input.end()));
        const auto tolerance = testirs::roundingTolerance (before, 0.5f) + testirs::roundingTolerance (after, 0.5f);

        // Starts after the fade-in, because earlier samples carry its gain.
        for (size_t i = fadeInLength; i < output.size(); ++i)
        {
            const auto p = (int) i - (int) handOver;
            const auto mix = p < 0 ? 0.0 : p < crossfadeLength ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * p / crossfadeLength) : 1.0;
            const auto expected = (1.0 - mix) * old[i] + (p < 0 ? 0.0 : mix * fresh[(size_t) p]);
            ASSERT_NEAR (output[i], expected, tolerance) << "block " << block << ", sample " << i;
        }
    }
}
} // namespace
