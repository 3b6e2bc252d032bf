#include "UserIrScanner.h"

#include <algorithm>

UserIrScanner::~UserIrScanner()
{
    cancel();
}

void UserIrScanner::cancel()
{
    ++currentSerial;
    cancelScan = true;

    if (scanThread.joinable())
        scanThread.join();

    cancelScan = false;
}

void UserIrScanner::start (juce::StringArray paths, juce::String preferredPath, ResultHandler onFinished)
{
    cancel();
    const auto serial = ++currentSerial;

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
    Result result;
    juce::int64 loadedBytes = 0;

    for (const auto& path : paths)
    {
        if (cancel)
            break;

        if ((int) result.irs.size() >= limits.maxFiles)
            continue;

        auto ir = UserIrFileLoader::loadFile (juce::File (path), limits);

        if (! ir.has_value())
            continue;

        const auto bytes = (juce::int64) ir->samples.getNumSamples() * (juce::int64) sizeof (float);

        if (loadedBytes + bytes > limits.maxTotalBytes)
            continue;

        ir->path = path;
        loadedBytes += bytes;
        result.irs.push_back (std::move (*ir));
    }

    std::stable_sort (result.irs.begin(), result.irs.end(), [] (const auto& a, const auto& b) { return a.name.compare (b.name) < 0; });

    const juce::File preferred (preferredPath);

    if (preferredPath.isEmpty() || preferred.isDirectory())
        return result;

    const auto found = [&result] (auto matches) {
        const auto it = std::find_if (result.irs.begin(), result.irs.end(), matches);
        return it == result.irs.end() ? 0 : (int) (it - result.irs.begin()) + 1;
    };

    if (const auto byPath = found ([&] (const auto& ir) { return ir.path == preferredPath; });
        byPath > 0)
        result.preferredPosition = byPath;
    else if (const auto byName = found ([&] (const auto& ir) { return ir.name == preferred.getFileNameWithoutExtension(); });
             byName > 0)
        result.preferredPosition = byName;

    return result;
}
