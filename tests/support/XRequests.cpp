// JUCE's X11 declarations (its display and its dynamically loaded Xlib functions).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/XRequests.h"

#include <juce_gui_basics/juce_gui_basics.h>

unsigned long sentXRequests()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    return display != nullptr ? NextRequest (display) - 1 : 0;
}
