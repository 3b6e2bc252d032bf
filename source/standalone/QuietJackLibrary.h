#pragma once

namespace juce::galdren_standalone
{
/** Silences the JACK library's own messages on standard error: each attempt to reach a server
    that is not running printed five lines ("Cannot connect to server socket", ...), and the
    program retries every 1.5 s while it waits for one; the program says itself what it plays
    through or waits for. Call before JUCE's JACK device first loads the library; keeps the
    library loaded. Nothing happens where the library is missing. Message thread. */
void quietJackLibrary();
} // namespace juce::galdren_standalone
