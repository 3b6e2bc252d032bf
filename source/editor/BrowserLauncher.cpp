#include "editor/BrowserLauncher.h"

namespace
{
// The page comes in as "$1", so no character of it is read by the shell.
constexpr auto detachedBrowserCommand = R"(setsid sh -c 'xdg-open "$1" || x-www-browser "$1"' browser "$1" </dev/null >/dev/null 2>&1 &)";
} // namespace

void launchInBrowser (const juce::URL& url)
{
    juce::ChildProcess shell;

    if (shell.start (juce::StringArray{ "/bin/sh", "-c", detachedBrowserCommand, "launcher", url.toString (true) }, 0))
        shell.waitForProcessToFinish (-1);
}
