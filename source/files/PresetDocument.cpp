/*
 * Keeps the loaded preset's path and clean text under a lock, with the modified and notification
 * flags as atomics, so the editor knows when a change message is due.
 */
#include "PresetDocument.h"

bool PresetDocument::markClean (const juce::String& path, const juce::String& snapshotText)
{
    const auto trimmed = path.trim();

    {
        const juce::ScopedLock scope (lock);
        currentPresetPath = trimmed.isEmpty() ? juce::String (defaultPath) : trimmed;
        cleanSnapshot = snapshotText;
        // An empty snapshot leaves nothing to compare against, so updateModified then reports
        // unmodified.
        cleanSnapshotValid = snapshotText.isNotEmpty();
    }

    modified = false;
    // True only when no message was already pending: two markClean calls before
    // takeChangeNotification give true, then false.
    return ! changeNotificationPending.exchange (true);
}

void PresetDocument::restore (const juce::String& path, const juce::String& restoredSnapshot)
{
    const juce::ScopedLock scope (lock);
    currentPresetPath = path.isEmpty() ? juce::String (defaultPath) : path;
    cleanSnapshot = restoredSnapshot;
    cleanSnapshotValid = true;
}

PresetDocument::Contents PresetDocument::getContents() const
{
    const juce::ScopedLock scope (lock);
    return { currentPresetPath, cleanSnapshot, cleanSnapshotValid };
}

juce::String PresetDocument::getCurrentPath() const
{
    const juce::ScopedLock scope (lock);
    return currentPresetPath;
}

void PresetDocument::updateModified (const std::function<juce::String()>& makeSnapshotText)
{
    const auto clean = getContents();
    // The snapshot is built outside the lock, and only when the clean text is valid.
    const auto nowModified = clean.cleanSnapshotValid && makeSnapshotText() != clean.cleanSnapshot;

    if (modified.exchange (nowModified) != nowModified)
        changeNotificationPending = true;
}
