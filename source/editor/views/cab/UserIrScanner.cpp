/*
 * Runs one background scan at a time. start cancels and joins any running scan, takes a fresh
 * serial and runs scanFiles on a new thread, which posts its result through callAsync. cancel and
 * the destructor raise cancelScan, which scanFiles checks before each file, then join, so the
 * object outlives each scan that captures it.
 */
#include "UserIrScanner.h"

#include <algorithm>

UserIrScanner::~UserIrScanner()
{
    cancel();
}

void UserIrScanner::cancel()
{
    // The serial moves before the join, so a result the old scan already posted no longer passes
    // isCurrent.
    ++currentSerial;
    cancelScan = true;

    if (scanThread.joinable())
        scanThread.join();

    // Lowered after the join so the next scan does not start cancelled.
    cancelScan = false;
}

void UserIrScanner::start (juce::StringArray paths, juce::String preferredPath, ResultHandler onFinished)
{
    cancel();
    const auto serial = ++currentSerial;

    // The test hooks are copied at start, so changing them later does not reach a running scan.
    scanThread = std::thread ([this, serial, paths = std::move (paths), preferredPath = std::move (preferredPath), onFinished = std::move (onFinished), hook = beforePostingForTests, posted = afterPostingForTests] {
        // The list travels in a shared_ptr: a posted std::function is copied, the list must not be.
        auto result = std::make_shared<Result> (scanFiles (paths, preferredPath, cancelScan));
        result->serial = serial;

        if (hook)
            hook (cancelScan);

        juce::MessageManager::callAsync ([onFinished, result] { onFinished (result); });

        if (posted)
            posted(); });
}

UserIrScanner::Result UserIrScanner::scanFiles (const juce::StringArray& paths,
                                                const juce::String& preferredPath,
                                                const std::atomic<bool>& cancel,
                                                const UserIrFileLimits& limits)
{
    // An empty or folder preferred path counts as none. Otherwise the preferred file goes first
    // and its copy in paths is skipped, while other duplicates are each tried.
    const auto hasPreferred = preferredPath.isNotEmpty() && ! juce::File (preferredPath).isDirectory();
    juce::StringArray order;

    if (hasPreferred)
        order.add (preferredPath);

    for (const auto& path : paths)
        if (! hasPreferred || path != preferredPath)
            order.add (path);

    Result result;
    juce::int64 loadedBytes = 0;

    const auto refuse = [&] (const juce::String& path, UserIrRefusal why) {
        if (hasPreferred && path == preferredPath)
            result.preferredRefusal = why;
        else
            result.refused.push_back ({ path, why });
    };

    for (const auto& path : order)
    {
        // Files not yet tried when a cancel arrives are neither loaded nor listed as refused.
        if (cancel)
            break;

        if ((int) result.irs.size() >= limits.maxFiles)
        {
            refuse (path, UserIrRefusal::tooManyFiles);
            continue;
        }

        auto outcome = UserIrFileLoader::loadFile (juce::File (path), limits);

        if (! outcome.ir.has_value())
        {
            refuse (path, outcome.refusal);
            continue;
        }

        const auto bytes = (juce::int64) outcome.ir->samples.getNumSamples() * (juce::int64) sizeof (float);

        if (loadedBytes + bytes > limits.maxTotalBytes)
        {
            // The loop goes on after this refusal, so a smaller later file can still fit.
            refuse (path, UserIrRefusal::tooMuchAudio);
            continue;
        }

        outcome.ir->path = path;
        loadedBytes += bytes;
        result.irs.push_back (std::move (*outcome.ir));
    }

    std::stable_sort (result.irs.begin(), result.irs.end(), [] (const auto& a, const auto& b) { return a.name.compare (b.name) < 0; });
    std::stable_sort (result.refused.begin(), result.refused.end(), [] (const auto& a, const auto& b) {
        return juce::File (a.path).getFileName().compare (juce::File (b.path).getFileName()) < 0;
    });

    // preferredPosition keeps its default of 1 when the preferred file was refused or absent.
    if (const auto it = std::find_if (result.irs.begin(), result.irs.end(), [&] (const auto& ir) { return hasPreferred && ir.path == preferredPath; });
        it != result.irs.end())
        result.preferredPosition = (int) (it - result.irs.begin()) + 1;

    return result;
}
