/*
 * Checks the embedded typefaces and the font helpers: each face getter must return one shared
 * typeface, each font getter must carry that face and clamp its height, the faces must render
 * differently from the default sans, and font data that cannot be parsed yields no typeface, which
 * the font helper answers with the default sans at the asked height and style.
 */
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"
#include "ui/lookandfeel/Fonts.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct FaceCase
{
    const char* name;
    juce::Font (*getFont) (float);
    juce::Typeface::Ptr (*getTypeface)();
    const char* family;
};

// One row per embedded face; the name also labels the instantiated test.
const FaceCase faceCases[] = {
    { "MontserratMedium", getMontserratMediumFont, getMontserratMediumTypeface, "Montserrat" },
    { "MontserratLight", getMontserratLightFont, getMontserratLightTypeface, "Montserrat" },
    { "MontserratBold", getMontserratBoldFont, getMontserratBoldTypeface, "Montserrat" },
    { "Jost", getJostFont, getJostTypeface, "Jost" },
};

// Renders white sample text centred in a 160 by 40 image and counts pixels brighter than 0.5,
// giving a rough measure of how much ink a font lays down.
int inkedPixels (const juce::Font& font)
{
    const auto image = renderPainting (160, 40, [&font] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("Hamburg 0123", 0, 0, 160, 40, juce::Justification::centred);
    });
    return countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getBrightness() > 0.5f; });
}

class EmbeddedFace : public ::testing::TestWithParam<FaceCase>
{
};

TEST_P (EmbeddedFace, CarriesItsTypefaceAtAClampedHeight)
{
    const auto& face = GetParam();
    ASSERT_NE (face.getTypeface(), nullptr);
    EXPECT_EQ (face.getTypeface(), face.getTypeface()) << "made once";

    // Asked heights map to clamped ones: 0 rises to 0.1 and 20000 falls to 10000, while 18 passes
    // through unchanged.
    const std::pair<float, float> heights[] = { { 0.0f, 0.1f }, { 18.0f, 18.0f }, { 20000.0f, 10000.0f } };
    for (auto [asked, expected] : heights)
    {
        const auto font = face.getFont (asked);
        EXPECT_FLOAT_EQ (font.getHeight(), expected) << asked;
        EXPECT_EQ (font.getTypefacePtr(), face.getTypeface());
        EXPECT_EQ (font.getTypefaceName(), face.family);
    }
}

TEST_P (EmbeddedFace, DrawsGlyphsOfItsOwn)
{
    const auto font = GetParam().getFont (24.0f);
    const auto defaultSans = juce::Font (juce::Font::getDefaultSansSerifFontName(), 24.0f, juce::Font::plain);

    const auto ink = inkedPixels (font);
    EXPECT_GT (ink, 100);
    // An ink count different from the default sans at the same height is taken as a sign that the
    // face's own glyphs were drawn.
    EXPECT_NE (ink, inkedPixels (defaultSans));
}

INSTANTIATE_TEST_SUITE_P (Fonts, EmbeddedFace, ::testing::ValuesIn (faceCases), [] (const auto& info) { return std::string (info.param.name); });

TEST (Fonts, DataThatIsNoFaceGivesTheDefaultSansAtTheSameHeight)
{
    std::vector<char> junk (256);
    // Deterministic filler bytes, i * 37 + 11 cut to a char, that form no font.
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = (char) (i * 37 + 11);
    const std::vector<char> truncatedTrueType = { 0, 1, 0, 0, 0, 12, 0, (char) 128, 0, 3, 0, 64 };

    struct Case
    {
        const char* label;
        const void* data;
        size_t size;
    };
    const Case cases[] = {
        { "null", nullptr, 100 },
        { "empty", junk.data(), 0 },
        { "junk", junk.data(), junk.size() },
        { "truncated header", truncatedTrueType.data(), truncatedTrueType.size() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto typeface = makeTypefaceFromFontData (c.data, c.size);
        EXPECT_EQ (typeface, nullptr);

        for (int style : { (int) juce::Font::plain, (int) juce::Font::bold })
        {
            const auto font = makeFontWithTypeface (typeface, 17.0f, style);
            EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
            EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
            EXPECT_EQ (font.getStyleFlags(), style);
            EXPECT_GT (inkedPixels (font), 100);
        }
    }
}
} // namespace
