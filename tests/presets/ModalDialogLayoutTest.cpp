/*
 * Checks where the dialog stack of a DialogTestHost puts its dialogs, their buttons and the
 * prompt's text field, by comparing bounds with fixed rectangles and by sampling pixels of a
 * rendered host. Each case opens its dialog first, through openRecordingDialog or dialogs.open,
 * and only then measures it. The expected origins centre the card: a 640 by 224 card in a 992 by
 * 720 area, the size the corner sample (991, 719) implies, sits at ((992 - 640) / 2, (720 - 224) /
 * 2) = (176, 248).
 */
#include "DialogTestHost.h"
#include "presets/ModalDialogs.h"
#include "support/ImageRendering.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace
{
using namespace huxDSP::presets;

using Kind = DialogKind;

TEST (ModalDialogLayout, CardSitsInTheMiddleOfTheHostAndDimsEverythingAroundIt)
{
    const juce::Colour dimmed (0xff404040); // the grey backdrop under 50 % black
    for (auto kind : { Kind::notice, Kind::question, Kind::prompt })
    {
        SCOPED_TRACE ((int) kind);
        DialogTestHost host;
        std::vector<juce::String> answers;
        openRecordingDialog (host, kind, answers);
        // ASSERT ends the whole test here, so a missing dialog is never dereferenced.
        ASSERT_NE (host.dialogs.getFrontDialog(), nullptr);
        EXPECT_EQ (host.dialogs.getFrontDialog()->getBounds(), juce::Rectangle<int> (176, 248, 640, 224));

        const auto image = renderComponent (host);
        // Each point lies one pixel outside an edge of the card (175 and 816 = 176 + 640, 247 and
        // 472 = 248 + 224), plus two host corners.
        for (auto [x, y] : { std::pair { 0, 0 }, { 991, 719 }, { 175, 360 }, { 816, 360 }, { 496, 247 }, { 496, 472 } })
            EXPECT_TRUE (pixelNear (image, x, y, dimmed, 1)) << "beside the card";
        // These points lie just inside the edges; the wider tolerance of 8 means the card must
        // differ clearly from the dimmed grey.
        for (auto [x, y] : { std::pair { 177, 360 }, { 814, 360 }, { 496, 249 }, { 496, 470 } })
            EXPECT_FALSE (pixelNear (image, x, y, dimmed, 8)) << "on the card";
    }
}

TEST (ModalDialogLayout, UnsizedDialogIsPlacedAs640By384)
{
    DialogTestHost host;
    auto& overlay = host.dialogs.open (std::make_unique<HuxDialogBase> ("Title"), nullptr);
    EXPECT_EQ (overlay.getBounds(), host.getLocalBounds());
    // Without a size of its own the dialog gets 640 by 384, centred: (720 - 384) / 2 = 168.
    EXPECT_EQ (overlay.getDialog()->getBounds(), juce::Rectangle<int> (176, 168, 640, 384));
}

TEST (ModalDialogLayout, ButtonsAndFieldSitWhereTheUserExpectsThem)
{
    struct Case
    {
        Kind kind;
        std::vector<std::pair<const char*, juce::Rectangle<int>>> buttons;
    };
    // A single button is centred: (640 - 128) / 2 = 256. A pair keeps a 20 px gap (182 + 128 =
    // 310, then 330), which centres the 276 px pair: (640 - 276) / 2 = 182.
    const Case cases[] = {
        { Kind::notice, { { "OK", { 256, 180, 128, 32 } } } },
        { Kind::question, { { "OK", { 182, 180, 128, 32 } }, { "CANCEL", { 330, 180, 128, 32 } } } },
        { Kind::prompt, { { "CONFIRM", { 182, 180, 128, 32 } }, { "CANCEL", { 330, 180, 128, 32 } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.kind);
        DialogTestHost host;
        std::vector<juce::String> answers;
        openRecordingDialog (host, c.kind, answers);
        auto& dialog = *host.dialogs.getFrontDialog();
        for (const auto& [text, bounds] : c.buttons)
        {
            auto* button = findButton (dialog, text);
            ASSERT_NE (button, nullptr) << text;
            EXPECT_EQ (button->getBounds(), bounds) << text;
            EXPECT_FALSE (button->getWantsKeyboardFocus()) << "a click on " << text << " leaves the focus in the field";
        }
        if (c.kind == Kind::prompt)
        {
            auto* field = findTextField (dialog);
            ASSERT_NE (field, nullptr);
            // The field keeps a 24 px margin on each side: 24 + 592 + 24 = 640.
            EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (24, 116, 592, 32));
            EXPECT_EQ (field->getText(), "  Crunch \t");
        }
    }
}
} // namespace
