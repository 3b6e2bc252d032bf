#include "editor/InfoCard.h"

#include "editor/UiShortcutsSetting.h"
#include "processor/GaldrenAudioProcessor.h"
#include "support/ImageRendering.h"
#include "support/MessagePump.h"
#include "support/PixelChecks.h"
#include "support/TemporaryHome.h"
#include "ui/lookandfeel/ClickFlashes.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace
{
juce::TextButton* findButton (juce::Component& card, const juce::String& text)
{
    for (auto* child : card.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

/** A card whose web pages go into a list instead of a browser, on a stopped clock. */
class InfoCardTest : public ::testing::Test
{
protected:
    juce::TextButton& button (const juce::String& text)
    {
        auto* found = findButton (card, text);
        if (found == nullptr)
            throw std::runtime_error ("no button " + text.toStdString());
        return *found;
    }

    /** Clicks the button as the framework does and runs the loop until the click has acted. */
    void click (const juce::String& text, const std::function<bool()>& acted)
    {
        button (text).triggerClick();
        ASSERT_TRUE (pumpMessagesUntil (acted)) << text;
    }

    bool shortcutsEnabled() const { return getUiShortcutsEnabled (processor.valueTreeState.state); }

    /** The middle of the SHORTCUTS button's lamp, in the card. */
    juce::Point<int> lampCentre()
    {
        const auto bounds = button ("SHORTCUTS").getBounds();
        return { bounds.getRight() - 18, bounds.getCentreY() };
    }

    UiClock::ScopedFake clock;
    TemporaryHome home;
    GaldrenAudioProcessor processor;
    std::vector<juce::URL> opened;
    InfoCard card{ processor, [this] (const juce::URL& url)
                   { opened.push_back (url); } };
};

TEST_F (InfoCardTest, ManualAndWebsiteFlashAndOpenTheMakersPages)
{
    const struct
    {
        const char* button;
        const char* path;
    } cases[] = { { "WEBSITE", "" }, { "MANUAL", "manuals" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        const auto count = opened.size();
        click (c.button, [&]
               { return opened.size() > count; });
        ASSERT_EQ (opened.size(), count + 1);
        EXPECT_TRUE (opened.back().toString (false).startsWith ("https://"));
        EXPECT_EQ (opened.back().getSubPath(), c.path);

        clock.advanceMs (50);
        EXPECT_FLOAT_EQ (getFlashAmount (button (c.button)), 1.0f);
    }

    EXPECT_EQ (opened[0].getDomain(), opened[1].getDomain());
    EXPECT_TRUE (shortcutsEnabled()) << "the page buttons leave the shortcuts alone";
}

TEST_F (InfoCardTest, ShortcutsFlipsTheSettingAndItsLampTwiceReturnsIt)
{
    ASSERT_TRUE (shortcutsEnabled());
    const auto lamp = lampCentre();
    EXPECT_TRUE (pixelNear (renderComponent (card), lamp.x, lamp.y, juce::Colours::white, 2));

    click ("SHORTCUTS", [this]
           { return ! shortcutsEnabled(); });
    EXPECT_TRUE (pixelNear (renderComponent (card), lamp.x, lamp.y, Palette::darkShade, 2));
    clock.advanceMs (50);
    EXPECT_FLOAT_EQ (getFlashAmount (button ("SHORTCUTS")), 1.0f);

    // The setting belongs to the processor: a card opened later shows it off too.
    InfoCard later{ processor, [] (const juce::URL&) {} };
    EXPECT_TRUE (pixelNear (renderComponent (later), lamp.x, lamp.y, Palette::darkShade, 2));

    click ("SHORTCUTS", [this]
           { return shortcutsEnabled(); });
    EXPECT_TRUE (pixelNear (renderComponent (card), lamp.x, lamp.y, juce::Colours::white, 2));
    EXPECT_TRUE (opened.empty());
}

TEST_F (InfoCardTest, IsItsOwnSizeAndPaintsItsPanelTitleAndButtons)
{
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (0, 0, 240, 312));

    const auto image = renderComponent (card);
    const auto isBright = [] (juce::Colour c)
    { return c.getBrightness() > 0.8f; };
    EXPECT_GT (countPixels (image, { 0, 30, 240, 50 }, isBright), 100) << "the name";
    EXPECT_GT (countPixels (image, { 0, 150, 240, 20 }, [] (juce::Colour c)
                            { return c.getBrightness() > 0.1f; }),
               2000)
        << "panel and first button";

    for (const auto* text : { "MANUAL", "WEBSITE", "SHORTCUTS" })
    {
        SCOPED_TRACE (text);
        const auto bounds = button (text).getBounds();
        EXPECT_TRUE (card.getLocalBounds().contains (bounds));
        EXPECT_GT (countPixels (image, bounds.reduced (20, 8), isBright), 20) << "its label";
    }
}
} // namespace
