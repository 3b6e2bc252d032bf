#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace juce::galdren_standalone
{
/** What the program says on standard error about its audio device when it starts without a
    display (where no one can choose one): what it plays through, that a muted input plays
    nothing through it and how to switch it to LIVE, or why it plays through nothing. Not for a
    device it waits for: the reconnector says that. Message thread. */
String describeAudioWithoutWindow (AudioDeviceManager&, bool inputMuted);
} // namespace juce::galdren_standalone
