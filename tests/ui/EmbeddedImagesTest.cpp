/*
 * Checks the embedded PNG resources against one table of the editor's pictures and their pixel
 * sizes. Every picture in the table must decode at its size. The set of embedded PNG names must
 * equal the set of names in the table. Names that are not pictures, and a null name, must give an
 * invalid image. Both positive tests read editorImages, so a picture added to the resources needs
 * a row here, or the index test fails; a row whose picture is missing fails both.
 */
#include "ui/EmbeddedImages.h"
#include "processor/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// One row of editorImages: the resource name in the form loadEmbeddedImage takes, and the expected
// width and height in pixels.
struct ImageSize
{
    const char* name;
    int width, height;
};

// Every picture the editor draws, at the pixel size its views are laid out for.
const ImageSize editorImages[]{
    { "GAL_Z0_BG_png", 1488, 1080 },
    { "huxDSP_SPLASH_png", 189, 64 },
    { "TUNER_ICON_png", 60, 60 },
    { "GALDREN_ICON_png", 256, 256 },
    { "GAL_ICON_PED_ON_png", 72, 48 },
    { "GAL_ICON_PED_OFF_png", 72, 48 },
    { "GAL_ICON_CAB_ON_png", 72, 48 },
    { "GAL_ICON_CAB_OFF_png", 72, 48 },
    { "GAL_ICON_AMP_ON_png", 96, 48 },
    { "GAL_ICON_AMP_OFF_png", 96, 48 },
    { "GAL_ICON_SFX_ON_png", 96, 48 },
    { "GAL_ICON_SFX_OFF_png", 96, 48 },
    { "GAL_PEDALS_BG_png", 1984, 1152 },
    { "GAL_PEDALS_CMP_KNOB_png", 121, 121 },
    { "GAL_PEDALS_OD_KNOB_png", 121, 121 },
    { "GAL_PEDALS_S_KNOB_png", 121, 121 },
    { "GAL_PEDALS_CMP_LED_png", 112, 128 },
    { "GAL_PEDALS_OD_LED_png", 128, 128 },
    { "GAL_PEDALS_S_LED_png", 160, 160 },
    { "GAL_PEDALS_CMP_TOGGLE_png", 96, 96 },
    { "GAL_PEDALS_OD_TOGGLE_png", 96, 96 },
    { "GAL_PEDALS_S_TOGGLE_png", 96, 96 },
    { "GAL_PEDALS_OD_SWITCH_png", 96, 96 },
    { "GAL_AMP_GLEAN_BG_png", 1984, 1152 },
    { "GAL_AMP_7170_BG_png", 1984, 1152 },
    { "GAL_AMP_GLEAN_KNOB_png", 96, 96 },
    { "GAL_AMP_7170_KNOB_png", 96, 96 },
    { "GAL_AMP_GLEAN_LED_png", 256, 320 },
    { "GAL_7170_POWER_ON_png", 288, 224 },
    { "GAL_7170_ALL_ON_png", 288, 224 },
    { "GAL_GLEAN_ICON_png", 160, 80 },
    { "GAL_7170_ICON_png", 160, 80 },
    { "GAL_AMP_RACK_GRID_png", 128, 128 },
    { "CAB_BG_png", 1984, 1152 },
    { "CAB_EQLED_ON_png", 224, 192 },
    { "CAB_BRUNTLED_ON_png", 224, 192 },
    { "CAB_SLIDER_GREEN_png", 192, 192 },
    { "CAB_SLIDER_WHITE_png", 192, 192 },
    { "CAB_SLIDER_PINK_png", 192, 192 },
    { "CAB_SLIDER_OFF_png", 192, 192 },
    { "CAB_SLIDER_BLUE_png", 192, 192 },
    { "GAL_RACK_BG_png", 1984, 1152 },
    { "GAL_RACK_DLY_KNOB_png", 160, 160 },
    { "GAL_RACK_REV_KNOB_png", 160, 160 },
    { "GAL_RACK_CHO_KNOB_png", 160, 160 },
    { "GAL_RACK_CHO_LED_ON_png", 160, 160 },
    { "GAL_RACK_DLY_SWITCH_ON_png", 128, 160 },
    { "GAL_RACK_REV_SWITCH_ON_png", 128, 160 },
    { "GAL_RACK_CHO_SWITCH_ON_png", 128, 160 },
    { "GAL_RACK_DLY_LED_SYNC_ON_png", 128, 160 },
    { "GAL_RACK_DLY_SWITCH_MS_png", 128, 160 },
    { "GAL_RACK_DLY__CHO_png", 128, 160 },
    { "GAL_RACK_DLY__VIB_png", 128, 160 },
};

TEST (EmbeddedImages, EveryEditorPictureLoadsAtItsLayoutSize)
{
    for (const auto& expected : editorImages)
    {
        // SCOPED_TRACE tags every failure with the row's name, since this one test walks every
        // row.
        SCOPED_TRACE (expected.name);
        const auto image = loadEmbeddedImage (expected.name);
        // ASSERT ends the whole test at the first picture that does not decode, before its sizes
        // are compared against an invalid image.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), expected.width);
        EXPECT_EQ (image.getHeight(), expected.height);
    }
}

TEST (EmbeddedImages, TheIndexHoldsExactlyTheEditorPictures)
{
    // Compared as sets, so row order does not matter and a repeated name collapses. Any PNG
    // without a row, or any row without a PNG, makes the sets differ.
    std::set<juce::String> expected, embedded;
    for (const auto& image : editorImages)
        expected.insert (image.name);
    for (const auto& resource : listEmbeddedResources (".png"))
        embedded.insert (resource.resourceName);
    EXPECT_EQ (embedded, expected);
}

TEST (EmbeddedImages, NamesThatAreNoPictureGiveAnInvalidImage)
{
    // The cases are an empty name, a right name in the wrong case, a file-style name with a dot,
    // and names without the _png suffix.
    for (const char* name : { "", "gal_pedals_bg_png", "GAL_PEDALS_BG.png", "Default_hux", "MontserratBold_ttf" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (loadEmbeddedImage (name).isValid());
    }
    // A null name must also give an invalid image.
    EXPECT_FALSE (loadEmbeddedImage (nullptr).isValid());
}
} // namespace
