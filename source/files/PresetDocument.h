#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** Which preset is loaded (a path key such as "Factory/Default") and the state text it had when
    it was loaded or saved, so that the editor can show whether the sound has been modified.

    The path and the clean text sit under one lock, held only to copy or assign them; the flags
    are atomics that the editor's tick reads. Snapshot texts are built by the caller, on the
    message thread.
*/
class PresetDocument
{
public:
    static constexpr const char* defaultPath = "Factory/Default";

    struct Contents
    {
        juce::String path;
        juce::String cleanSnapshot;
        bool cleanSnapshotValid = false;
    };

    /** Makes snapshotText the clean reference for path (blank: the default path) and clears
        the modified flag. Returns true when a change message became due. */
    bool markClean (const juce::String& path, const juce::String& snapshotText);

    /** Takes over a restored document as it was saved; the modified flag is left for the next comparison. */
    void restore (const juce::String& path, const juce::String& cleanSnapshot);

    Contents getContents() const;
    juce::String getCurrentPath() const;
    bool isModified() const noexcept { return modified.load(); }

    /** Compares a fresh snapshot text (made only when the clean one is valid) with the clean
        one and stores the answer; a flip makes a change message due. */
    void updateModified (const std::function<juce::String()>& makeSnapshotText);

    /** True once per due change message. */
    bool takeChangeNotification() noexcept { return changeNotificationPending.exchange (false); }

private:
    juce::CriticalSection lock;
    juce::String currentPresetPath { defaultPath };
    juce::String cleanSnapshot;
    bool cleanSnapshotValid = false;

    std::atomic<bool> modified { false };
    std::atomic<bool> changeNotificationPending { false };
};
