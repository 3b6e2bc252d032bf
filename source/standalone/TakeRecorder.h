#pragma once

#include "TakeWriter.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace juce::galdren_standalone
{
/** Records takes: the device input as it arrives ("DI") and the processed output ("Amp"), as two
    24-bit WAV files at the device's rate, written side by side into the recordings folder.

    Takes start and stop on the message thread. The audio thread only copies each block into the
    queue of the take's writer, for both files or for neither, so that they start and end on the
    same sample; the thread "GALDREN Recorder Writer" drains the queue into the files and brings
    their headers up to date every two seconds, so that a crash loses seconds, not the take. A
    write that fails ends the take at once. A take counts as saved only when both files are in
    place and whole; any other end is reported with its reason and what was kept where. While a take runs the output limiter ("safeMode") is on.
    `isRecording`, `isDeviceRunning` and the reports change only on the message thread: everything
    is posted. */
class TakeRecorder
{
public:
    TakeRecorder (AudioDeviceManager& deviceManager, const Value& shouldMuteInput);
    ~TakeRecorder();

    /** The processor's "safeMode" parameter, which a take forces on. */
    void setSafeModeParameter (RangedAudioParameter* parameter) noexcept { safeMode = parameter; }

    /** Starts a take into the folder; returns an error text, empty when the take runs (or already
        ran). `folderUnusable`, when given, tells whether the folder was the trouble (it cannot be
        made or written), so that another folder may do. */
    String startRecording (const File& folder, bool* folderUnusable = nullptr);

    /** Ends a running take. With `restoreSafeMode` the limiter goes back off when the take turned
        it on. A take that ends without an error text, with both files in place and whole, is
        reported through onRecordingFinished; every other end through onRecordingError. */
    void stopRecording (bool restoreSafeMode, const String& errorText);

    bool isTakeRunning() const noexcept { return recording.load(); }

    /** The device started, or stopped (which ends a running take with an error). Devices usually
        start and stop on the message thread; JACK's shutdown stops one on its own thread, and then
        the take ends on the next message (no callback can write meanwhile). */
    void deviceStarted();
    void deviceStopped();

    /** Audio thread: the device's input before any muting and before the processor runs, then
        the output after processing. A callback's block goes into both files or into neither. */
    void writeDryInput (const float* const* channels, int numChannels, int numSamples) noexcept;
    void writeProcessedOutput (const float* const* channels, int numChannels) noexcept;

    /** Stops the writer thread, waiting at most 1500 ms. */
    void stopWriterThread();

    /** The thread that writes the files; tests stall it to fill the queues. */
    TimeSliceThread& getWriterThread() noexcept { return writerThread; }

    Value isRecording { var (false) };
    /** Whether an audio device runs, so that a take can start (bool). */
    Value isDeviceRunning { var (false) };
    std::function<void (const String& message)> onRecordingError;
    std::function<void (int takeNumber)> onRecordingFinished;

    static constexpr int queueSamples = 32768;
    static constexpr double headerUpdateSeconds = 2.0;

private:
    /** One file of a take and the first failure of its file (an errno, or
        RecordingStream::fileGone). */
    struct TakeFile
    {
        File file;
        std::atomic<int> failure { 0 };
    };

    /** Opens a WAV writer on the take file; returns an error text, empty when `fileWriter` is set. */
    String createRecordingWriter (TakeFile&, const File&, double sampleRate, int numChannels, std::unique_ptr<AudioFormatWriter>& fileWriter);

    /** Unpublishes the writer, waits until no audio callback can still hold it, then deletes it
        (which writes out its queue and finishes the files). */
    void retireWriter();

    void engageSafeMode (bool on);
    void releaseSafeMode();
    void postValue (Value&, bool);
    void postReport (const String& errorText, int takeNumber);

    /** What the player is told about the take that just ended: empty when it was saved. */
    String describeEnd (int takeNumber, const String& errorText) const;
    String describeDroppedAudio (int takeNumber) const;

    AudioDeviceManager& deviceManager;
    Value muteInput;
    RangedAudioParameter* safeMode = nullptr;

    TimeSliceThread writerThread { "GALDREN Recorder Writer" };
    TakeFile dryInput, amp;
    std::unique_ptr<TakeWriter> writer;
    std::atomic<TakeWriter*> liveWriter { nullptr };
    TakeWriter* blockWriter = nullptr; // audio thread: the writer of the block between the two taps
    std::atomic<int64> droppedSamples { 0 };
    std::atomic<bool> recording { false };
    std::atomic<int> tapsInFlight { 0 };
    double takeSampleRate = 44100.0;
    File takeFolder;
    bool restoreSafeModeAfterTake = false;
    int takeNumber = 0;
    int takeSerial = 0; // counts the takes started, so that a late failure report finds its own

    // Posted messages do nothing once this is gone with the recorder (both on the message thread).
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeRecorder)
};
} // namespace juce::galdren_standalone
