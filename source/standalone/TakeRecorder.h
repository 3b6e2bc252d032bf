#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace juce::galdren_standalone
{
/** Records takes: the device input as it arrives ("DI") and the processed output ("Amp"), as two
    24-bit WAV files at the device's rate, written side by side into the recordings folder.

    Takes start and stop on the message thread. The audio thread only copies each block into a
    prepared scratch buffer and queues it on a writer; the thread "GALDREN Recorder Writer" drains
    the queues into the files. While a take runs the output limiter ("safeMode") is on.
    `isRecording` and the reports change only on the message thread: everything is posted. */
class TakeRecorder
{
public:
    TakeRecorder (AudioDeviceManager& deviceManager, const Value& shouldMuteInput);
    ~TakeRecorder();

    /** The processor's "safeMode" parameter, which a take forces on. */
    void setSafeModeParameter (RangedAudioParameter* parameter) noexcept { safeMode = parameter; }

    /** Starts a take into the folder; returns an error text, empty when the take runs (or already ran). */
    String startRecording (const File& folder);

    /** Ends a running take. With `restoreSafeMode` the limiter goes back off when the take turned
        it on. A non-empty error text (or audio that could not be written in time) is reported
        through onRecordingError, else a finished take through onRecordingFinished. */
    void stopRecording (bool restoreSafeMode, const String& errorText);

    bool isTakeRunning() const noexcept { return recording.load(); }

    /** The device stopped: a running take ends with an error. Devices usually stop on the message
        thread; JACK's shutdown stops one on its own thread, and then the take ends on the next
        message (no callback can write meanwhile). */
    void endTakeForLostDevice();

    /** Audio thread: the device's input before any muting, and the output after processing. */
    void writeDryInput (const float* const* channels, int numChannels, int numSamples) noexcept;
    void writeProcessedOutput (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Stops the writer thread, waiting at most 1500 ms. */
    void stopWriterThread();

    /** The thread that writes the files; tests stall it to fill the queues. */
    TimeSliceThread& getWriterThread() noexcept { return writerThread; }

    Value isRecording { var (false) };
    std::function<void (const String& message)> onRecordingError;
    std::function<void (int takeNumber)> onRecordingFinished;

    static constexpr int queueSamples = 32768;

private:
    /** One file of a take: the writer the audio thread may use and the samples it had to drop. */
    struct TakeFile
    {
        std::unique_ptr<AudioFormatWriter::ThreadedWriter> writer;
        std::atomic<AudioFormatWriter::ThreadedWriter*> liveWriter { nullptr };
        AudioBuffer<float> scratch;
        std::atomic<int64> droppedSamples { 0 };
    };

    String createRecordingWriter (TakeFile&, const File&, double sampleRate, int numChannels, int scratchSamples);
    void writeRecordingBlock (TakeFile&, const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Unpublishes the writer, waits until no audio callback can still hold it, then deletes it
        (which writes out its queue and finishes the file). */
    void retireWriter (TakeFile&);

    void engageSafeMode (bool on);
    void releaseSafeMode();
    void postIsRecording (bool value);
    void postReport (const String& errorText, int takeNumber);
    String describeDroppedAudio (int takeNumber) const;

    AudioDeviceManager& deviceManager;
    Value muteInput;
    RangedAudioParameter* safeMode = nullptr;

    TimeSliceThread writerThread { "GALDREN Recorder Writer" };
    TakeFile dryInput, amp;
    std::atomic<bool> recording { false };
    std::atomic<int> tapsInFlight { 0 };
    double takeSampleRate = 44100.0;
    bool restoreSafeModeAfterTake = false;
    int takeNumber = 0;

    // Posted messages do nothing once this is gone with the recorder (both on the message thread).
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeRecorder)
};
} // namespace juce::galdren_standalone
