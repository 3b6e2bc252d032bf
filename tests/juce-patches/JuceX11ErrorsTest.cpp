#include <gtest/gtest.h>

// JUCE's X11 declarations (its display and its dynamically loaded Xlib functions), after the
// test framework, whose names Xlib's macros would replace.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessagePump.h"

#include <functional>
#include <memory>
#include <utility>

namespace
{
/** The host's side: its own display connection and the process's error handler, which a
    toolkit's handler would end the program from; this one counts. */
struct HostErrors
{
    static inline ::Display* hostDisplay = nullptr;
    static inline int onHostDisplay = 0;
    static inline int elsewhere = 0;

    static int handler (::Display* display, XErrorEvent*)
    {
        ++(display == hostDisplay ? onHostDisplay : elsewhere);
        return 0;
    }
};

/** Another component of the host's process (a second toolkit, another plug-in) that installs
    its handler after the plug-in has started and passes every error on to the one it found. */
struct ChainingComponent
{
    static inline XErrorHandler found = nullptr;
    static inline int seen = 0;

    static int handler (::Display* display, XErrorEvent* event)
    {
        ++seen;
        return found != nullptr ? found (display, event) : 0;
    }
};

/** A host with its display, its handler and a window of its own, into which the plug-in's
    editor goes. */
class JuceX11Errors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (juce::XWindowSystem::getInstanceWithoutCreating(), nullptr) << "JUCE's windowing must start after the host's";
        HostErrors::onHostDisplay = HostErrors::elsewhere = ChainingComponent::seen = 0;
        ChainingComponent::found = nullptr;
        x11 = juce::X11Symbols::getInstance();
        ASSERT_TRUE (x11->loadAllSymbols());

        display = x11->xOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        HostErrors::hostDisplay = display;
        previous = x11->xSetErrorHandler (HostErrors::handler);

        parent = x11->xCreateWindow (display, x11->xDefaultRootWindow (display), 0, 0, 200, 200, 0, CopyFromParent, InputOutput, nullptr, 0, nullptr);
        x11->xMapWindow (display, parent);
        x11->xSync (display, False);
    }

    void TearDown() override
    {
        if (display != nullptr)
            x11->xCloseDisplay (display);
    }

    /** The host destroys its window, and the plug-in's with it. */
    void destroyHostWindow()
    {
        x11->xDestroyWindow (display, parent);
        x11->xSync (display, False);
    }

    /** The plug-in's editor, in the host's window. */
    template <typename Editor = juce::Component>
    std::unique_ptr<Editor> openEditor() const
    {
        auto editor = std::make_unique<Editor>();
        editor->setSize (100, 100);
        editor->addToDesktop (0, (void*) parent);
        editor->setVisible (true);
        return editor;
    }

    /** An error of the host's own, on its display: a window of its own destroyed twice. */
    void causeHostError()
    {
        const auto window = x11->xCreateWindow (display, x11->xDefaultRootWindow (display), 0, 0, 10, 10, 0, CopyFromParent, InputOnly, nullptr, 0, nullptr);
        x11->xDestroyWindow (display, window);
        x11->xDestroyWindow (display, window);
        x11->xSync (display, False);
    }

    /** JUCE's windowing goes, as when the plug-in is unloaded. */
    void endPluginWindowing()
    {
        juce::XWindowSystem::deleteInstance();
        x11 = juce::X11Symbols::getInstance();
        ASSERT_TRUE (x11->loadAllSymbols());
    }

    juce::X11Symbols* x11 = nullptr;
    ::Display* display = nullptr;
    XErrorHandler previous = nullptr;
    ::Window parent = 0;
};
} // namespace

// A plug-in's editor lives in a window of the host's. When the host destroys that window while
// the plug-in asks about its own (Ardour closing the editor while JUCE looks up the focus), the
// error arises on the plug-in's display connection and must not reach the host's handler; the
// host's own errors still do, and the host has its handler when JUCE's windowing goes.
TEST_F (JuceX11Errors, ErrorsOnThePluginsDisplayStayOutOfTheHostsHandler)
{
    {
        const auto editor = openEditor();
        ASSERT_NE (editor->getPeer(), nullptr);

        destroyHostWindow();
        editor->getPeer()->isMinimised();
        EXPECT_EQ (HostErrors::elsewhere, 0);

        causeHostError();
        EXPECT_EQ (HostErrors::onHostDisplay, 1);

        editor->removeFromDesktop();
    }

    endPluginWindowing();
    EXPECT_EQ (x11->xSetErrorHandler (previous), &HostErrors::handler);
}

// The process has one error handler. A component that installs its own while the plug-in's
// editor is open, and chains to the one it found, must find the host's: once the plug-in's
// windowing has gone (and its code with the module), the host's errors still reach the host.
TEST_F (JuceX11Errors, AHandlerChainedAfterThePluginsReachesTheHost)
{
    {
        const auto editor = openEditor();
        ASSERT_NE (editor->getPeer(), nullptr);

        ChainingComponent::found = x11->xSetErrorHandler (ChainingComponent::handler);
        EXPECT_EQ (ChainingComponent::found, &HostErrors::handler);

        // The plug-in's failing calls stay with it, and leave the chaining handler in place.
        destroyHostWindow();
        editor->getPeer()->isMinimised();
        editor->removeFromDesktop();
        EXPECT_EQ (HostErrors::elsewhere, 0);
    }

    endPluginWindowing();
    EXPECT_EQ (x11->xSetErrorHandler (ChainingComponent::handler), &ChainingComponent::handler);

    causeHostError();
    EXPECT_EQ (ChainingComponent::seen, 1);
    EXPECT_EQ (HostErrors::onHostDisplay, 1);
    EXPECT_EQ (HostErrors::elsewhere, 0);
    x11->xSetErrorHandler (previous);
}

namespace
{
/** An editor whose resized() runs a function: JUCE calls it while it handles the window's
    ConfigureNotify, inside the trap of that event. */
struct EditorWithAHook : juce::Component
{
    void resized() override
    {
        if (onResized != nullptr)
            std::exchange (onResized, nullptr)();
    }

    std::function<void()> onResized;
};
} // namespace

// A component installs its chaining handler while the plug-in handles an event (a host callback
// that the editor's event leads to, say), and so chains to the trap's handler. The handler stays
// after the trap, and every error of the host's, during that trap, after it and during and after
// the traps that follow, goes once through the chaining handler and once to the host's.
TEST_F (JuceX11Errors, AHandlerChainedInsideATrapPassesEachHostErrorOnOnce)
{
    {
        const auto editor = openEditor<EditorWithAHook>();
        ASSERT_NE (editor->getPeer(), nullptr);
        bool hooked = false;

        editor->onResized = [&] {
            ChainingComponent::found = x11->xSetErrorHandler (ChainingComponent::handler);
            causeHostError();
            hooked = true;
        };
        // The host resizes the editor's window until JUCE has seen a size of the host's (a size
        // that JUCE itself sets meanwhile may come after the host's).
        unsigned int width = 150;
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            if (! hooked)
            {
                x11->xResizeWindow (display, (::Window) editor->getPeer()->getNativeHandle(), ++width, 150);
                x11->xSync (display, False);
            }
            return hooked;
        }));
        EXPECT_NE (ChainingComponent::found, &HostErrors::handler) << "chained to the trap's handler";
        EXPECT_EQ (ChainingComponent::seen, 1);
        EXPECT_EQ (HostErrors::onHostDisplay, 1);

        causeHostError();
        EXPECT_EQ (ChainingComponent::seen, 2);
        EXPECT_EQ (HostErrors::onHostDisplay, 2);

        // More traps, which find the chaining handler; the plug-in's own errors stay with it.
        destroyHostWindow();
        editor->getPeer()->isMinimised();
        causeHostError();
        EXPECT_EQ (ChainingComponent::seen, 3);
        EXPECT_EQ (HostErrors::onHostDisplay, 3);
        EXPECT_EQ (HostErrors::elsewhere, 0);
        editor->removeFromDesktop();
    }

    endPluginWindowing();
    EXPECT_EQ (x11->xSetErrorHandler (previous), &ChainingComponent::handler);
}
