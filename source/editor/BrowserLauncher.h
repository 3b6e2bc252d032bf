#pragma once

#include <juce_core/juce_core.h>

/** Opens a web page in the desktop's browser (xdg-open, else x-www-browser), in a session of its
    own. The shell that starts the browser puts it in the background and ends; it has been reaped
    when this returns, so no child process is left behind. Nothing is reported when no browser
    opens. Message thread. */
void launchInBrowser (const juce::URL&);
