/*
 * Tests the factory impulse-response list and the WAV check applied to it. WavBuilder assembles
 * little-endian RIFF/WAVE bytes chunk by chunk, so each case can change one field: format tag,
 * channels, rate, bit depth, chunk size, padding or chunk order. isValidFactoryWav must then
 * accept or reject the result. Further cases pin down how a cab number is read from "Hux Cab
 * N.wav" names, and check that getFactoryIRs returns the same list of 25 responses in name order,
 * each pointing at its embedded bytes.
 */
#include "processor/EmbeddedResources.h"
#include "processor/FactoryIRs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
/** Builds small WAV files chunk by chunk, well-formed or not. */
class WavBuilder
{
public:
    // Writes the fmt fields in order: tag, channels, rate, bytes per second, block align and bits.
    // For example, 48000 x 1 x 16 / 8 gives 96000 bytes per second. chunkSize then zero-pads the
    // 16-byte body (18 for the extensible-sized case) or cuts it (14 drops the bits field).
    WavBuilder& format (int tag, int channels, int sampleRate, int bits, int chunkSize = 16)
    {
        std::vector<std::uint8_t> body;
        put (body, (std::uint32_t) tag, 2);
        put (body, (std::uint32_t) channels, 2);
        put (body, (std::uint32_t) sampleRate, 4);
        put (body, (std::uint32_t) (sampleRate * channels * bits / 8), 4);
        put (body, (std::uint32_t) (channels * bits / 8), 2);
        put (body, (std::uint32_t) bits, 2);
        body.resize ((size_t) chunkSize);
        return chunk ("fmt ", body);
    }

    // Fills the data with 0x11 and passes pad through, so an odd size can be left without its pad
    // byte.
    WavBuilder& data (size_t numBytes, bool pad = true) { return chunk ("data", std::vector<std::uint8_t> (numBytes, 0x11), pad); }

    /** Appends a chunk; an odd-sized one gets its pad byte unless pad is false. */
    WavBuilder& chunk (const char* id, const std::vector<std::uint8_t>& body, bool pad = true)
    {
        // The id must have at least four characters, and exactly four are copied. The size field
        // gives the body alone, without the pad byte.
        bytes.insert (bytes.end(), id, id + 4);
        put (bytes, (std::uint32_t) body.size(), 4);
        bytes.insert (bytes.end(), body.begin(), body.end());
        if (pad && body.size() % 2 == 1)
            bytes.push_back (0);
        return *this;
    }

    /** A chunk header whose size claims more than follows. */
    WavBuilder& chunkClaiming (const char* id, std::uint32_t claimedSize, size_t actualBytes)
    {
        bytes.insert (bytes.end(), id, id + 4);
        put (bytes, claimedSize, 4);
        // Writes actualBytes bytes of 0x22 after a header claiming claimedSize, so the claim runs
        // past the end of the file.
        bytes.insert (bytes.end(), actualBytes, 0x22);
        return *this;
    }

    WavBuilder& raw (std::vector<std::uint8_t> extra)
    {
        bytes.insert (bytes.end(), extra.begin(), extra.end());
        return *this;
    }

    // The RIFF size counts the "WAVE" tag plus all chunks, hence + 4. The riff argument replaces
    // only the leading tag, for example with "RIFX".
    std::vector<std::uint8_t> build (const char* riff = "RIFF") const
    {
        std::vector<std::uint8_t> file (riff, riff + 4);
        put (file, (std::uint32_t) (bytes.size() + 4), 4);
        file.insert (file.end(), { 'W', 'A', 'V', 'E' });
        file.insert (file.end(), bytes.begin(), bytes.end());
        return file;
    }

private:
    // Writes low byte first. For example, 96000 = 0x00017700 becomes 00 77 01 00.
    static void put (std::vector<std::uint8_t>& out, std::uint32_t value, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i)
            out.push_back ((std::uint8_t) (value >> (8 * i)));
    }

    std::vector<std::uint8_t> bytes;
};

// A 16-bit mono 48 kHz fmt chunk with no data, which each case extends.
WavBuilder monoPcm16() { return WavBuilder().format (1, 1, 48000, 16); }

// Four bytes, an even size, so chunks built from it never need a pad byte.
const std::vector<std::uint8_t> listBody { 'x', 'y', 'z', 'w' };

struct WavCase
{
    const char* label;
    std::vector<std::uint8_t> file;
    bool valid;
};

class WavValidation : public ::testing::TestWithParam<WavCase>
{
};

TEST_P (WavValidation, AcceptsOnlyLoadableFiles)
{
    const auto& file = GetParam().file;
    // The size is passed as juce::int64.
    EXPECT_EQ (isValidFactoryWav (file.data(), (juce::int64) file.size()), GetParam().valid);
}

// Taken together, the cases accept 1 or 2 channels, 8 to 384 kHz, 16, 24 or 32 bits, tag 1 or 3,
// an fmt body of 16 bytes or more, chunks in either order, an unpadded odd final chunk and fewer
// than 8 trailing bytes. They require non-empty data.
INSTANTIATE_TEST_SUITE_P (
    Files,
    WavValidation,
    ::testing::Values (
        WavCase { "MonoPcm16", monoPcm16().data (64).build(), true },
        WavCase { "StereoPcm24At44k", WavBuilder().format (1, 2, 44100, 24).data (60).build(), true },
        WavCase { "Float32At384k", WavBuilder().format (3, 1, 384000, 32).data (64).build(), true },
        WavCase { "ExtensibleSizedFormat", WavBuilder().format (1, 1, 8000, 16, 18).data (64).build(), true },
        WavCase { "OddChunkWithPad", monoPcm16().data (63).chunk ("LIST", listBody).build(), true },
        WavCase { "DataBeforeFormat", WavBuilder().data (64).format (1, 1, 48000, 16).build(), true },
        WavCase { "OddLastChunkWithoutPad", monoPcm16().data (63, false).build(), true },
        WavCase { "TrailingBytesShorterThanAHeader", monoPcm16().data (64).raw ({ 1, 2, 3, 4, 5 }).build(), true },
        WavCase { "OddChunkWithoutPad", monoPcm16().data (63, false).chunk ("LIST", listBody).build(), false },
        WavCase { "ChunkPastTheEnd", monoPcm16().chunkClaiming ("data", 100, 64).build(), false },
        WavCase { "ChunkSizeNear4GiB", monoPcm16().data (64).chunkClaiming ("junk", 0xfffffff0u, 8).build(), false },
        WavCase { "FortyBits", WavBuilder().format (1, 1, 48000, 40).data (64).build(), false },
        WavCase { "EightBits", WavBuilder().format (1, 1, 48000, 8).data (64).build(), false },
        WavCase { "ThreeChannels", WavBuilder().format (1, 3, 48000, 16).data (66).build(), false },
        WavCase { "NoChannels", WavBuilder().format (1, 0, 48000, 16).data (64).build(), false },
        WavCase { "FourHundredKilohertz", WavBuilder().format (1, 1, 400000, 16).data (64).build(), false },
        WavCase { "BelowEightKilohertz", WavBuilder().format (1, 1, 7999, 16).data (64).build(), false },
        WavCase { "CompressedFormat", WavBuilder().format (2, 1, 48000, 16).data (64).build(), false },
        WavCase { "ShortFormatChunk", WavBuilder().format (1, 1, 48000, 16, 14).data (64).build(), false },
        WavCase { "EmptyData", monoPcm16().data (0).chunk ("LIST", listBody).build(), false },
        WavCase { "NoData", monoPcm16().chunk ("LIST", std::vector<std::uint8_t> (32, 1)).build(), false },
        WavCase { "NoFormat", WavBuilder().data (64).build(), false },
        WavCase { "NotRiff", monoPcm16().data (64).build ("RIFX"), false },
        WavCase { "HeaderOnly", monoPcm16().build(), false }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (WavValidation, RejectsNullAndTinyBlocks)
{
    const auto file = monoPcm16().data (64).build();
    // A null pointer is refused even when it comes with a non-zero size.
    EXPECT_FALSE (isValidFactoryWav (nullptr, 100));
    // 43 bytes is one short of the 44 that a RIFF header (12), a 16-byte fmt chunk (24) and a data
    // header (8) need together.
    EXPECT_FALSE (isValidFactoryWav (file.data(), 43));
}

struct CabNumberCase
{
    const char* label;
    const char* fileName;
    int number;
};

class CabNumber : public ::testing::TestWithParam<CabNumberCase>
{
};

TEST_P (CabNumber, ComesFromNumberedFileNames)
{
    EXPECT_EQ (cabNumberFromResourceName (GetParam().fileName), GetParam().number);
}

// The cases show the rule: the "Hux Cab " prefix and the lower-case ".wav" must match exactly,
// blanks around the digits are trimmed, 0 or no digits give 1, and overflow or any other name
// gives INT_MAX.
INSTANTIATE_TEST_SUITE_P (
    FileNames,
    CabNumber,
    ::testing::Values (
        CabNumberCase { "Numbered", "Hux Cab 12.wav", 12 },
        CabNumberCase { "LeadingZeros", "Hux Cab 007.wav", 7 },
        CabNumberCase { "BlanksAroundTheNumber", "Hux Cab  3 .wav", 3 },
        CabNumberCase { "ZeroCountsAsOne", "Hux Cab 0.wav", 1 },
        CabNumberCase { "EmptyCountsAsOne", "Hux Cab .wav", 1 },
        CabNumberCase { "CapitalExtension", "Hux Cab 12.WAV", INT_MAX },
        CabNumberCase { "NotANumber", "Hux Cab 1a.wav", INT_MAX },
        CabNumberCase { "DoubleExtension", "Hux Cab 5.wav.wav", INT_MAX },
        CabNumberCase { "PrefixIsCaseSensitive", "hux cab 3.wav", INT_MAX },
        CabNumberCase { "NotAWav", "Hux Cab 3.aif", INT_MAX },
        CabNumberCase { "TooLargeSaturates", "Hux Cab 99999999999.wav", INT_MAX },
        CabNumberCase { "FactoryName", "ARAGONITE.wav", INT_MAX }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (FactoryIRs, AllTwentyFiveInNameOrder)
{
    const std::vector<juce::String> expected {
        "ARAGONITE", "BRONZE I", "BRONZE II", "CARBIDE", "COBALT I", "COBALT II", "COBALT III",
        "COPPER I", "COPPER II", "COPPER III", "GRAPHITE I", "GRAPHITE II", "IVORY I", "IVORY II",
        "LITHIUM I", "LITHIUM II", "LITHIUM III", "OBSIDIAN I", "OBSIDIAN II", "OBSIDIAN III",
        "STEEL I", "STEEL II", "STEEL III", "TUNGSTEN I", "TUNGSTEN II"
    };

    const auto& irs = getFactoryIRs();
    ASSERT_EQ (irs.size(), expected.size());
    EXPECT_EQ (getFactoryIRCount(), 25);
    // Both calls must return the same address, so the list is one shared object rather than a new
    // copy each time.
    EXPECT_EQ (&irs, &getFactoryIRs());

    for (size_t i = 0; i < irs.size(); ++i)
    {
        EXPECT_EQ (irs[i].name, expected[i]);
        // No factory name follows the "Hux Cab N" pattern, so every response carries the INT_MAX
        // cab number.
        EXPECT_EQ (irs[i].cabNumber, INT_MAX);

        int size = 0;
        // resourceNameForFile maps, for example, "BRONZE I.wav" to "BRONZE_I_wav" before the
        // lookup.
        const char* data = getNamedResource (resourceNameForFile (expected[i] + ".wav").toRawUTF8(), size);
        // Pointer equality: each response refers to the embedded bytes instead of a copy of them.
        EXPECT_EQ (irs[i].data, (const void*) data) << expected[i];
        EXPECT_EQ (irs[i].size, size) << expected[i];
    }
}
} // namespace
