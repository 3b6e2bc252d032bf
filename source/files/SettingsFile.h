#pragma once

#include "DocumentLimits.h"

#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <map>
#include <optional>

/** A settings file in JUCE's properties XML form (a "PROPERTIES" element of "VALUE"s, as
    PropertiesFile reads and writes it), kept safe from what happens to it outside:

    - It is read without blocking and bounded (a FIFO or device in its place is refused), and
      parsed by GuardedXml (a document type declaration refuses it), in time linear in its size.
      Of keys written twice, the last counts, as with PropertiesFile. Whatever value is saved
      reads back as it was.
    - A file that is there but cannot be read is put aside under "<name>.unreadable" (a dated name
      when that is taken) before anything is written; when it cannot be put aside, nothing is ever
      written over it. loadProblem() then says so, once per file.
    - A save writes only the keys this object changed since it last read or wrote the file, into
      the file as it is now on disk, so that several programs sharing it keep each other's
      values; the write replaces the file whole or not at all, so reading takes no lock. A lock
      on "<name>.lock" beside the file is held from the save's read to its rename, so that no
      program's keys are lost to another's save in between. A save waits at most lockWaitMs for
      another program holding it, then says so and keeps its values for the next save; where the
      file system has no locks, saves go ahead without one.
    - A save never makes the file larger than maxFileBytes, which it could not read back: it
      leaves out the largest values until the file fits, and says which.
    - A change is saved after savingDelayMs (at once for 0); a failed save is tried again at the
      next change, or by saveIfNeeded(); the destructor saves only a change not yet tried.

    Message thread.
*/
class SettingsFile : public juce::PropertySet,
                     private juce::Timer
{
public:
    /** Loads the file; savingDelayMs < 0 saves only when asked. */
    SettingsFile (const juce::File& file, int savingDelayMs);
    ~SettingsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    /** Empty, or the sentence telling that the file could not be read and where it was kept. */
    const juce::String& loadProblem() const noexcept { return problem; }

    /** Writes the changed keys now; empty on success, else why not (or which values were left out). */
    juce::String save();

    /** Writes the changed keys when there are any (a pending delayed save at once). */
    juce::String saveIfNeeded();

    /** Told why when a save that a change started failed; the next change tries again. */
    std::function<void (const juce::String& reason)> onSaveFailed;

    static constexpr juce::int64 maxFileBytes = DocumentLimits::settingsFileBytes;
    static constexpr int lockWaitMs = 2000;

private:
    using Values = std::map<juce::String, juce::String>;
    /** What tells one state of the file from another: device, inode, size, change times. */
    using Stamp = std::array<juce::int64, 7>;

    void propertyChanged() override;
    void timerCallback() override;

    /** The values in the file, or nothing when it is there but unreadable. */
    static std::optional<Values> read (const juce::File&);
    static std::optional<Stamp> stampOf (const juce::File&);
    /** The file's text; the values it cannot hold within maxFileBytes are named in leftOut. */
    static juce::MemoryBlock toText (const Values&, juce::StringArray& leftOut);
    Values currentValues();
    void setAside();
    void saveAfterChange();

    const juce::File file;
    const int savingDelay;
    /** The values as this object last read or wrote them: a save writes what differs. */
    Values lastSynced;
    /** The file's values as this object last read or wrote it, and the file's stamp then: a save
        reads the file again only when another program has written it since. */
    Values onDisk;
    std::optional<Stamp> onDiskStamp;
    juce::String problem;
    bool mayWrite = true;
    bool needsWriting = false;
    bool changeUntried = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};
