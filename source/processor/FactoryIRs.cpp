/*
 * Turns the embedded WAV resources into the factory impulse-response list and holds the checks
 * that decide which blocks qualify. getFactoryIRs builds the list once, keeping only the blocks
 * that isValidFactoryWav accepts. It derives each entry's display name and cab number from its
 * file name. isValidFactoryWav walks the RIFF chunks and requires every chunk to lie inside the
 * block.
 */
#include "processor/FactoryIRs.h"

#include "processor/EmbeddedResources.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <limits>

namespace
{
// The largest int, so unnumbered files sort after every numbered one.
constexpr int unnumbered = std::numeric_limits<int>::max();

// Assembles count bytes least significant first: bytes 0x01, 0x02 give 0x0201 = 513.
std::uint32_t readLittleEndian (const unsigned char* bytes, int count) noexcept
{
    std::uint32_t value = 0;
    for (int i = count; --i >= 0;)
        value = (value << 8) | bytes[i];
    return value;
}

bool isUsableFormat (const unsigned char* chunk, std::uint32_t chunkSize) noexcept
{
    // Below 16 bytes, the reads at offsets 0 to 15 would leave the chunk.
    if (chunkSize < 16)
        return false;

    const auto formatTag = readLittleEndian (chunk, 2);
    const auto channels = readLittleEndian (chunk + 2, 2);
    const auto sampleRate = readLittleEndian (chunk + 4, 4);
    const auto bitsPerSample = readLittleEndian (chunk + 14, 2);
    return (formatTag == 1 || formatTag == 3)
           && (channels == 1 || channels == 2)
           && sampleRate >= 8000 && sampleRate <= 384000
           && (bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32);
}
} // namespace

bool isValidFactoryWav (const void* data, juce::int64 size)
{
    // Rejecting blocks of 43 bytes or fewer keeps the fixed reads of the first 12 bytes in range.
    if (data == nullptr || size <= 43)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0)
        return false;

    // 64-bit positions: a 32-bit chunk size added to an offset must not wrap.
    bool haveFormat = false, haveData = false;
    // Chunks start after the 12-byte RIFF/WAVE header, and each needs 8 bytes of id and size.
    for (juce::int64 position = 12; position + 8 <= size;)
    {
        const auto* id = bytes + position;
        const auto chunkSize = readLittleEndian (id + 4, 4);
        const juce::int64 end = position + 8 + (juce::int64) chunkSize;
        if (end > size)
            return false;

        if (std::memcmp (id, "fmt ", 4) == 0)
        {
            if (! isUsableFormat (id + 8, chunkSize))
                return false;
            haveFormat = true;
        }
        else if (std::memcmp (id, "data", 4) == 0)
        {
            if (chunkSize == 0)
                return false;
            haveData = true;
        }

        // A 5-byte chunk at 12 ends at 25, and the next one starts at 26, after the pad byte.
        position = end + (chunkSize & 1u);
    }
    return haveFormat && haveData;
}

int cabNumberFromResourceName (const juce::String& sourceFileName)
{
    const juce::String prefix ("Hux Cab ");
    if (! sourceFileName.startsWith (prefix) || ! sourceFileName.endsWithIgnoreCase (".wav"))
        return unnumbered;

    auto number = sourceFileName.substring (prefix.length());
    const auto extension = number.lastIndexOf (".wav");
    if (extension >= 0)
        number = number.substring (0, extension);
    number = number.trim();

    // An empty number passes here and becomes 1 below.
    if (! number.containsOnly ("0123456789"))
        return unnumbered;

    // Saturate: a long run of digits must not overflow.
    juce::int64 value = 0;
    for (auto digit : number)
        value = std::min<juce::int64> (value * 10 + (digit - '0'), unnumbered);
    // "Hux Cab 007.wav" gives 7, and "Hux Cab 0.wav" gives 1.
    return (int) std::max<juce::int64> (1, value);
}

const std::vector<FactoryIR>& getFactoryIRs()
{
    static const std::vector<FactoryIR> list = [] {
        std::vector<FactoryIR> irs;
        for (const auto& resource : listEmbeddedResources (".wav"))
            if (isValidFactoryWav (resource.data, resource.size))
                irs.push_back ({ resource.data,
                                 resource.size,
                                 resource.sourceFileName.upToLastOccurrenceOf (".", false, false).trim(),
                                 cabNumberFromResourceName (resource.sourceFileName) });

        // Stable, on a list already in natural file-name order. Files with no number all share the
        // largest int and fall back to name order.
        std::stable_sort (irs.begin(), irs.end(), [] (const FactoryIR& a, const FactoryIR& b) {
            if (a.cabNumber != b.cabNumber)
                return a.cabNumber < b.cabNumber;
            return a.name.compareNatural (b.name) < 0;
        });
        return irs;
    }();
    return list;
}

int getFactoryIRCount()
{
    return (int) getFactoryIRs().size();
}
