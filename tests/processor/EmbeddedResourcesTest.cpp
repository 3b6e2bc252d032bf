/*
 * Checks the embedded-resource index: lookups by exact resource name, refusal of near misses, the
 * rule that turns a file name into a resource name, listing by extension, and that the embedded
 * fonts load. Each lookup case states the name asked for and the source file name it must give
 * back, or null when both calls must fail. Some failing names are built by withSameHash to keep h
 * x 31 + byte unchanged, and hashOf recomputes that sum so a separate test proves the pairs really
 * share it.
 */
#include "processor/EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
// One lookup to check: the exact name passed to both lookup calls, and the source file name the
// index must report for it.
struct LookupCase
{
    const char* label;
    std::string name;
    const char* sourceFileName; // null: not in the index
};

/** Raises one character and lowers the next by 31: h x 31 + byte over the name stays the same. */
std::string withSameHash (std::string name, size_t position)
{
    // Worked example: "ARAGONITE_wav" at position 9 turns '_' (95) into '`' (96) and 'w' (119)
    // into 'X' (88). The +1 is multiplied by 31 one step more than the -31, so both changes
    // cancel. position + 1 must lie inside the name.
    name[position] = (char) (name[position] + 1);
    name[position + 1] = (char) (name[position + 1] - 31);
    return name;
}

std::uint32_t hashOf (const std::string& name)
{
    // Unsigned arithmetic wraps modulo 2^32. Reading bytes as unsigned char keeps bytes above 127
    // positive.
    std::uint32_t hash = 0;
    for (unsigned char byte : name)
        hash = hash * 31u + byte;
    return hash;
}

class ResourceLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P (ResourceLookup, FindsExactNamesOnly)
{
    const auto& c = GetParam();
    // Starts at -1 rather than 0, so a failed lookup is seen to write 0 instead of leaving the
    // value untouched.
    int size = -1;
    const char* data = getNamedResource (c.name.c_str(), size);
    const char* original = getNamedResourceOriginalFilename (c.name.c_str());

    if (c.sourceFileName == nullptr)
    {
        EXPECT_EQ (data, nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (original, nullptr);
        return;
    }

    // ASSERT, not EXPECT, so EXPECT_STREQ below is never reached with a null pointer.
    ASSERT_NE (data, nullptr);
    EXPECT_GT (size, 0);
    ASSERT_NE (original, nullptr);
    EXPECT_STREQ (original, c.sourceFileName);
}

// Each label becomes the test name, so labels must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P (
    Names,
    ResourceLookup,
    ::testing::Values (
        LookupCase { "ImpulseResponse", "ARAGONITE_wav", "ARAGONITE.wav" },
        LookupCase { "BlankBecomesUnderscore", "TUNGSTEN_II_wav", "TUNGSTEN II.wav" },
        LookupCase { "Font", "MontserratLight_ttf", "MontserratLight.ttf" },
        LookupCase { "WrongCase", "aragonite_wav", nullptr },
        LookupCase { "WrongCaseExtension", "ARAGONITE_WAV", nullptr },
        LookupCase { "FileNameIsNotAResourceName", "ARAGONITE.wav", nullptr },
        LookupCase { "Unknown", "PEWTER_I_wav", nullptr },
        LookupCase { "Empty", "", nullptr },
        LookupCase { "HashOfAnImpulseResponse", withSameHash ("ARAGONITE_wav", 9), nullptr },
        LookupCase { "HashOfAFont", withSameHash ("JostBlack_ttf", 0), nullptr }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (ResourceLookup, CollidingNamesReallyShareTheHash)
{
    // Without this check the two collision cases would only prove that some other name is
    // rejected.
    EXPECT_EQ (hashOf (withSameHash ("ARAGONITE_wav", 9)), hashOf ("ARAGONITE_wav"));
    EXPECT_EQ (hashOf (withSameHash ("JostBlack_ttf", 0)), hashOf ("JostBlack_ttf"));
}

TEST (ResourceLookup, NullNameGivesNothing)
{
    int size = -1;
    EXPECT_EQ (getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (getNamedResourceOriginalFilename (nullptr), nullptr);
}

struct NameCase
{
    const char* label;
    const char* fileName;
    const char* resourceName;
};

class ResourceName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (ResourceName, IsMadeFromTheFileName)
{
    EXPECT_EQ (resourceNameForFile (GetParam().fileName), GetParam().resourceName);
}

INSTANTIATE_TEST_SUITE_P (
    FileNames,
    ResourceName,
    ::testing::Values (
        NameCase { "Plain", "ARAGONITE.wav", "ARAGONITE_wav" },
        NameCase { "Blank", "BRONZE I.wav", "BRONZE_I_wav" },
        NameCase { "LeadingDigit", "00s Chorus Bass.hux", "_00s_Chorus_Bass_hux" },
        NameCase { "Punctuation", "Mid-N-Roll.hux", "Mid_N_Roll_hux" },
        NameCase { "SymbolKeepsItsPlace", "GAL_RACK_DLY&_CHO.png", "GAL_RACK_DLY__CHO_png" }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (EmbeddedResources, ListsByExtensionIgnoringCaseInNaturalOrder)
{
    // The upper-case ".WAV" shows that extension matching ignores case, while the 25 shipped
    // responses end in ".wav".
    const auto irs = listEmbeddedResources (".WAV");
    ASSERT_EQ (irs.size(), 25u);
    EXPECT_EQ (irs.front().sourceFileName, "ARAGONITE.wav");
    EXPECT_EQ (irs.back().sourceFileName, "TUNGSTEN II.wav");
    // Strictly less than zero, so the list holds no duplicate names and sorts "BRONZE I" before
    // "BRONZE II" in natural order.
    for (size_t i = 1; i < irs.size(); ++i)
        EXPECT_LT (irs[i - 1].sourceFileName.compareNatural (irs[i].sourceFileName), 0);

    for (const auto& resource : irs)
    {
        int size = 0;
        // Compares pointers, not contents: a listed resource and a lookup by its name must hand
        // out the same embedded bytes.
        EXPECT_EQ (getNamedResource (resource.resourceName.toRawUTF8(), size), resource.data) << resource.resourceName;
        EXPECT_EQ (size, resource.size);
        // Each listed response must begin with the RIFF signature of a WAV file.
        EXPECT_EQ (std::memcmp (resource.data, "RIFF", 4), 0) << resource.sourceFileName;
    }
}

TEST (EmbeddedResources, FontsLoadAsTheirFaces)
{
    struct Face
    {
        const char* resourceName;
        const char* family;
    };

    for (const auto& face : { Face { "JostBlack_ttf", "Jost" },
                              Face { "MontserratBold_ttf", "Montserrat" },
                              Face { "MontserratLight_ttf", "Montserrat" },
                              Face { "MontserratMedium_ttf", "Montserrat" } })
    {
        int size = 0;
        const char* data = getNamedResource (face.resourceName, size);
        ASSERT_NE (data, nullptr) << face.resourceName;

        // Builds a typeface straight from the embedded bytes. A null result means the font data
        // could not be read.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr) << face.resourceName;
        EXPECT_TRUE (typeface->getName().startsWith (face.family)) << typeface->getName();
    }
    // Exactly the four fonts above carry the ".ttf" extension.
    EXPECT_EQ (listEmbeddedResources (".ttf").size(), 4u);
}
} // namespace
