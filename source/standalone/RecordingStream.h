#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace juce::galdren_standalone
{
/** The stream a take's WAV writer writes one file through. It has no buffer of its own, so
    whatever the writer counts as written is in the file, and a WAV header that the writer
    updates tells no more audio than the file holds. A write that does not go through whole is
    taken back, so the file ends on the last whole write. The first failure is reported once:
    an errno, or `fileGone` when, at a header update (the writer moving back), the file is no
    longer at its path (deleted, or moved with its folder).

    Opened on the message thread, then used by one thread at a time (the recorder's writer
    thread while the take runs); `onFailure` runs on the thread that met the failure. */
class RecordingStream : public OutputStream
{
public:
    /** Opens an existing file for writing from its start. */
    explicit RecordingStream (const File& file);
    ~RecordingStream() override;

    /** The errno of a failed open; 0 when the file is open. */
    int getOpenError() const noexcept { return openError; }

    std::function<void (int failure)> onFailure;
    static constexpr int fileGone = -1;

    void flush() override {}
    int64 getPosition() override { return position; }
    bool setPosition (int64 newPosition) override;
    bool write (const void* data, size_t numBytes) override;

private:
    void fail (int failure);
    bool isStillAtItsPath() const;

    const File file;
    int fd = -1;
    int openError = 0;
    int64 position = 0, end = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (RecordingStream)
};
} // namespace juce::galdren_standalone
