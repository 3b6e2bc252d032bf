#pragma once

#include "files/UserIrFileLoader.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

/** Reads user impulse-response files on a background thread, one scan at a time, and hands the
    result to the message thread.

    Each scan carries a serial number. Starting a scan or cancelling one makes every earlier
    serial stale, so a result that was already posted when a newer choice came (or after the
    owner stopped it) can be recognised and ignored: isCurrent. The owner's destructor (through
    this one's) stops a running scan before the next file and waits for it.

    start, cancel and isCurrent: message thread. The scan itself runs on its own thread.
*/
class UserIrScanner
{
public:
    /** A file that was not loaded, and why. */
    struct Refused
    {
        juce::String path;
        UserIrRefusal refusal;
    };

    struct Result
    {
        AmpCore::UserIRBank::List irs;                // sorted by name, code point by code point
        int preferredPosition = 1;                    // 1-based position of the preferred file in irs, else 1
        std::optional<UserIrRefusal> preferredRefusal; // why the preferred file was left out
        std::vector<Refused> refused;                 // the other files left out, sorted by file name
        int serial = 0;
    };

    /** Runs on the message thread with the scan's result. It may find its owner gone: it must
        hold only weak references. */
    using ResultHandler = std::function<void (std::shared_ptr<Result>)>;

    UserIrScanner() = default;
    ~UserIrScanner();

    /** Stops a running scan, then reads paths in order on a new thread and posts the result to
        onFinished. preferredPath names the file to select (may be empty). */
    void start (juce::StringArray paths, juce::String preferredPath, ResultHandler onFinished);

    /** Stops a running scan before its next file and waits for it; its result turns stale. */
    void cancel();

    /** Whether the result comes from the latest scan, which nothing stopped. */
    bool isCurrent (const Result& result) const noexcept { return result.serial == currentSerial; }

    /** The scan's work, on the calling thread: loads the files that pass the limits (checking
        cancel before each one), sorts them by name and finds the preferred one. The preferred
        file is tried first, also when paths leave it out, so that the limits of the whole load
        never keep it out. */
    static Result scanFiles (const juce::StringArray& paths,
                             const juce::String& preferredPath,
                             const std::atomic<bool>& cancel,
                             const UserIrFileLimits& limits = {});

    /** For tests: runs on the scan thread once its files are read, before the result is posted,
        with the scan's cancel flag. Set it before start. */
    std::function<void (const std::atomic<bool>& cancelled)> beforePostingForTests;

    /** For tests: runs on the scan thread once the result is posted. Set it before start. */
    std::function<void()> afterPostingForTests;

private:
    std::atomic<bool> cancelScan{ false };
    std::thread scanThread;
    int currentSerial = 0;

    JUCE_DECLARE_NON_COPYABLE (UserIrScanner)
};
