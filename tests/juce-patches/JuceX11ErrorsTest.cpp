#include <gtest/gtest.h>

// JUCE's X11 declarations (its display and its dynamically loaded Xlib functions), after the
// test framework, whose names Xlib's macros would replace.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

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
} // namespace

// A plug-in's editor lives in a window of the host's. When the host destroys that window while
// the plug-in asks about its own (Ardour closing the editor while JUCE looks up the focus), the
// error arises on the plug-in's display connection and must not reach the host's handler; the
// host's own errors still do, and the host gets its handler back when JUCE's windowing goes.
TEST (JuceX11Errors, ErrorsOnThePluginsDisplayStayOutOfTheHostsHandler)
{
    ASSERT_EQ (juce::XWindowSystem::getInstanceWithoutCreating(), nullptr) << "JUCE's windowing must start after the host's";
    auto* x11 = juce::X11Symbols::getInstance();
    ASSERT_TRUE (x11->loadAllSymbols());

    auto* display = x11->xOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    HostErrors::hostDisplay = display;
    const auto previous = x11->xSetErrorHandler (HostErrors::handler);

    const auto parent = x11->xCreateWindow (display, x11->xDefaultRootWindow (display), 0, 0, 200, 200, 0, CopyFromParent, InputOutput, nullptr, 0, nullptr);
    x11->xMapWindow (display, parent);
    x11->xSync (display, False);

    {
        juce::Component editor;
        editor.setSize (100, 100);
        editor.addToDesktop (0, (void*) parent);
        editor.setVisible (true);
        ASSERT_NE (editor.getPeer(), nullptr);

        // The host destroys its window, and the plug-in's with it, then the plug-in asks.
        x11->xDestroyWindow (display, parent);
        x11->xSync (display, False);
        editor.getPeer()->isMinimised();
        EXPECT_EQ (HostErrors::elsewhere, 0);

        x11->xDestroyWindow (display, parent);
        x11->xSync (display, False);
        EXPECT_EQ (HostErrors::onHostDisplay, 1);

        editor.removeFromDesktop();
    }

    juce::XWindowSystem::deleteInstance();
    x11 = juce::X11Symbols::getInstance();
    ASSERT_TRUE (x11->loadAllSymbols());
    EXPECT_EQ (x11->xSetErrorHandler (previous), &HostErrors::handler);
    x11->xCloseDisplay (display);
}
