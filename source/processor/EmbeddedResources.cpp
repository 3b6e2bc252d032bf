/*
 * Maps the generated resource names to BinaryData's blocks through an index built once and sorted
 * by a 32-bit name hash. findResource binary-searches that hash and confirms each candidate by a
 * full string comparison. The other lookups reuse the same index. The index is a function-local
 * static, so its first-use construction runs once even when threads race.
 */
#include "processor/EmbeddedResources.h"

#include <BinaryData.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// The hash is kept beside the resource so a search compares numbers before strings.
struct IndexEntry
{
    std::uint32_t hash;
    EmbeddedResource resource;
};

// A multiply-by-31 hash over the bytes, wrapping modulo 2^32: "ab" gives 97 × 31 + 98 = 3105.
std::uint32_t nameHash (const char* name) noexcept
{
    std::uint32_t hash = 0;
    for (auto* byte = reinterpret_cast<const unsigned char*> (name); *byte != 0; ++byte)
        hash = hash * 31u + *byte;
    return hash;
}

/** The index, sorted by hash. BinaryData's own names drop some characters instead of replacing
    them, and its lookup trusts the hash alone, so the names are made here from the file names
    and every hit is confirmed against the full name. */
const std::vector<IndexEntry>& resourceIndex()
{
    static const std::vector<IndexEntry> index = [] {
        std::vector<IndexEntry> entries;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            EmbeddedResource resource;
            resource.sourceFileName = juce::CharPointer_UTF8 (BinaryData::originalFilenames[i]);
            resource.resourceName = resourceNameForFile (resource.sourceFileName);
            // BinaryData's own name fetches the bytes and writes their count into resource.size.
            resource.data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], resource.size);
            entries.push_back ({ nameHash (resource.resourceName.toRawUTF8()), resource });
        }
        // Stable, so entries with equal hashes keep BinaryData's order.
        std::stable_sort (entries.begin(), entries.end(), [] (const IndexEntry& a, const IndexEntry& b) { return a.hash < b.hash; });
        return entries;
    }();
    return index;
}

const EmbeddedResource* findResource (const char* resourceNameUTF8)
{
    if (resourceNameUTF8 == nullptr || *resourceNameUTF8 == 0)
        return nullptr;

    const auto& index = resourceIndex();
    const auto hash = nameHash (resourceNameUTF8);
    // Different names can share a hash, so every entry from the first with this hash onward is
    // checked by strcmp until the hash changes.
    auto entry = std::lower_bound (index.begin(), index.end(), hash, [] (const IndexEntry& e, std::uint32_t h) { return e.hash < h; });
    for (; entry != index.end() && entry->hash == hash; ++entry)
        if (std::strcmp (entry->resource.resourceName.toRawUTF8(), resourceNameUTF8) == 0)
            return &entry->resource;
    return nullptr;
}
} // namespace

// Works per character, so an accented letter is not an ASCII letter and also becomes "_".
juce::String resourceNameForFile (const juce::String& fileName)
{
    const auto isDigit = [] (juce::juce_wchar c) { return c >= '0' && c <= '9'; };
    const auto isLetter = [] (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };

    juce::String name;
    for (auto c : fileName)
        name += isLetter (c) || isDigit (c) ? c : (juce::juce_wchar) '_';
    return isDigit (name[0]) ? "_" + name : name;
}

const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    const auto* resource = findResource (resourceNameUTF8);
    // A miss sets the size to 0 rather than leaving it untouched.
    dataSizeInBytes = resource != nullptr ? resource->size : 0;
    return resource != nullptr ? resource->data : nullptr;
}

const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    if (resourceNameUTF8 == nullptr)
        return nullptr;

    // A linear scan with no hash: the result is the first index entry whose name matches exactly.
    for (const auto& entry : resourceIndex())
        if (std::strcmp (entry.resource.resourceName.toRawUTF8(), resourceNameUTF8) == 0)
            return entry.resource.sourceFileName.toRawUTF8();
    return nullptr;
}

std::vector<EmbeddedResource> listEmbeddedResources (const juce::String& extension)
{
    std::vector<EmbeddedResource> found;
    for (const auto& entry : resourceIndex())
    {
        int size = 0;
        // The bytes are fetched again by name, so only entries whose lookup yields at least one
        // byte are listed.
        if (entry.resource.sourceFileName.endsWithIgnoreCase (extension)
            && getNamedResource (entry.resource.resourceName.toRawUTF8(), size) != nullptr && size > 0)
            found.push_back (entry.resource);
    }

    // Natural order puts "Cab 2" before "Cab 10".
    std::sort (found.begin(), found.end(), [] (const EmbeddedResource& a, const EmbeddedResource& b) {
        return a.sourceFileName.compareNatural (b.sourceFileName) < 0;
    });
    return found;
}
