#pragma once

#include <juce_graphics/juce_graphics.h>

/** The picture compiled into the program under resourceName (for example "GAL_PEDALS_BG_png"),
    decoded once and then shared through the framework's image cache. An invalid Image when no
    resource has that name or its bytes are not a picture. Message thread. */
juce::Image loadEmbeddedImage (const char* resourceName);
