#include "editor/InfoCard.h"

#include "editor/UiShortcutsSetting.h"
#include "processor/GaldrenAudioProcessor.h"
#include "support/ChildProgram.h"
#include "support/ImageRendering.h"
#include "support/MessagePump.h"
#include "support/PixelChecks.h"
#include "support/TemporaryHome.h"
#include "ui/lookandfeel/ClickFlashes.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unistd.h>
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

/** The children of this process by process id, each with its state ('Z': ended, not reaped). */
std::map<pid_t, char> childProcesses()
{
    std::map<pid_t, char> children;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "[0-9]*", juce::File::findDirectories))
    {
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        std::ifstream statFile (entry.getFile().getChildFile ("stat").getFullPathName().toStdString());
        std::string stat;
        std::getline (statFile, stat);
        const auto fields = juce::StringArray::fromTokens (juce::String (stat).fromLastOccurrenceOf (")", false, false).trim(), " ", {});

        if (fields.size() >= 2 && fields[1].getIntValue() == getpid())
            children[entry.getFile().getFileName().getIntValue()] = (char) fields[0][0];
    }

    return children;
}

/** A folder put first on PATH for the life of the object, holding an "xdg-open" that appends the
    page it is given to a log. */
class StubBrowser
{
public:
    StubBrowser()
    {
        folder.getFile().createDirectory();
        const auto script = folder.getFile().getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\necho \"$1\" >> '" + log.getFullPathName() + "'\n", false, false, "\n");
        script.setExecutePermission (true);

        previousPath = std::getenv ("PATH");
        setenv ("PATH", (folder.getFile().getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~StubBrowser()
    {
        setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.getFile().deleteRecursively();
    }

    juce::StringArray pagesOpened() const
    {
        auto pages = juce::StringArray::fromLines (log.loadFileAsString());
        pages.removeEmptyStrings();
        return pages;
    }

private:
    juce::TemporaryFile folder;
    juce::File log = folder.getFile().getSiblingFile (folder.getFile().getFileName() + ".log");
    juce::String previousPath;
};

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

// The browser opens from a shell that puts it in the background: once the page is open, no
// child process of the editor's is left, running or defunct.
TEST (InfoCardBrowser, ManualAndWebsiteOpenThePagesAndLeaveNoChildProcessBehind)
{
    UiClock::ScopedFake clock;
    TemporaryHome home;
    StubBrowser browser;
    GaldrenAudioProcessor processor;
    InfoCard card (processor);
    const auto childrenBefore = childProcesses();
    const auto newChildren = [&] {
        auto children = childProcesses();
        for (const auto& [pid, state] : childrenBefore)
            children.erase (pid);
        return children;
    };

    const struct
    {
        const char* button;
        const char* page;
    } cases[] = { { "MANUAL", "https://www.huxdsp.com/manuals" }, { "WEBSITE", "https://www.huxdsp.com" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        const auto opened = browser.pagesOpened().size();
        findButton (card, c.button)->triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return browser.pagesOpened().size() > opened; }));
        EXPECT_EQ (browser.pagesOpened()[opened], c.page);

        ASSERT_TRUE (pollUntil ([&] {
            for (const auto& [pid, state] : newChildren())
                if (state != 'Z')
                    return false;
            return true;
        })) << "a child still runs";
        EXPECT_TRUE (newChildren().empty()) << newChildren().size() << " defunct children";
    }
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

// Nothing behind the card shows through it: over white or black, its body (inside its rounded
// corners) paints the same pixels, so its text reads against its own colour.
TEST_F (InfoCardTest, ItsBodyIsOpaque)
{
    const auto overBlack = renderComponent (card, juce::Colours::black);
    const auto overWhite = renderComponent (card, juce::Colours::white);
    const auto body = card.getLocalBounds().reduced (16);

    auto differing = 0;
    for (int y = body.getY(); y < body.getBottom(); ++y)
        for (int x = body.getX(); x < body.getRight(); ++x)
            differing += overBlack.getPixelAt (x, y) != overWhite.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0) << "of " << body.getWidth() * body.getHeight() << " pixels";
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
