/*
 * Gives the keys under which the standalone program stores its state in its settings.
 * lastInputPrefix starts a whole family of keys, and the audio reset removes every key that begins
 * with it.
 */
#pragma once

/** Names of the values the standalone program keeps in its settings file. */
namespace juce::galdren_standalone::settingsKeys
{
inline constexpr const char* filterState = "filterState";
inline constexpr const char* audioSetup = "audioSetup";
inline constexpr const char* shouldMuteInput = "shouldMuteInput";
inline constexpr const char* preferredDriverType = "galdrenStandalonePreferredDriverType";
inline constexpr const char* lastInputPrefix = "galdrenStandaloneLastInput_";
inline constexpr const char* recordingsFolderPath = "recordingsFolderPath";
inline constexpr const char* recordingsFolderPrompted = "recordingsFolderPrompted";
inline constexpr const char* windowX = "windowX";
inline constexpr const char* windowY = "windowY";
} // namespace juce::galdren_standalone::settingsKeys
