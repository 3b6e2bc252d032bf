/*
 * Builds the one line the program logs about its audio when it starts without a display. With an
 * open device it names it as "name (driver)" with its rate and buffer size, and adds how to unmute
 * when the input is muted; with none it explains why nothing plays.
 */
#include "HeadlessStartNotice.h"

#include "AudioDevicePreferences.h"

namespace juce::galdren_standalone
{
String describeAudioWithoutWindow (AudioDeviceManager& deviceManager, bool inputMuted)
{
    if (auto* device = getOpenAudioDevice (deviceManager))
    {
        const auto name = device->getName() + " (" + device->getTypeName() + ")";
        const auto format = String (roundToInt (device->getCurrentSampleRate())) + " Hz, " + String (device->getCurrentBufferSizeSamples()) + " samples";

        if (inputMuted)
            return "GALDREN: the input is MUTED, so " + name + " gets silence (" + format + "). To switch the input to LIVE, start GALDREN once with a display and click MUTED: it stays LIVE from then on, with or without a display.";

        return "GALDREN: playing through " + name + " at " + format + ".";
    }

    // getDeviceNames (false) lists each driver's output devices, each kept once as "name
    // (driver)".
    StringArray typeNames, offered;
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        typeNames.add (type->getTypeName());
        for (const auto& name : type->getDeviceNames (false))
            offered.addIfNotAlreadyThere (name + " (" + type->getTypeName() + ")");
    }

    const String restart = " Nothing plays until GALDREN is started again with one";
    // An empty list means no driver offers any output device, so the message names the drivers
    // joined with " and "; otherwise devices exist but none of them opened.
    if (offered.isEmpty())
        return "GALDREN: no audio device to play through: " + typeNames.joinIntoString (" and ") + " offer none (no sound card found, no JACK server running)." + restart + ": connect a sound card or start a JACK server (for example: jackd -d dummy -r 48000 -p 256).";

    return "GALDREN: no audio device to play through: none of " + offered.joinIntoString (", ") + " could be opened." + restart + " that can.";
}
} // namespace juce::galdren_standalone
