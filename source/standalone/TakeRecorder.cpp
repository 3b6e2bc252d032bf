/*
 * Runs one recording take at a time from start to end. startRecording checks the mute state, the
 * folder and the running device, claims a take number and opens one WAV writer per file; only then
 * does it publish the TakeWriter through liveWriter and set recording. On the audio thread,
 * writeDryInput and writeProcessedOutput pair up through blockWriter and tapsInFlight, so each
 * block goes into both files or neither. stopRecording clears recording, retires the writer once
 * no callback still holds it, restores the limiter if the take turned it on, and posts a report
 * built by describeEnd. Every Value change and report is posted to the message thread and does
 * nothing once `alive` is gone.
 */
#include "TakeRecorder.h"

#include "RecordingFiles.h"
#include "RecordingStream.h"
#include "files/AtomicFileWriter.h"

namespace juce::galdren_standalone
{
namespace
{
constexpr int bitsPerSample = 24;
constexpr int writerThreadStopMs = 1500;

String describeFailure (int failure)
{
    // fileGone gets its own text; any other code is passed to the file writer's reason text.
    return failure == RecordingStream::fileGone ? "Its files were deleted or moved." : AtomicFileWriter::reasonFor (failure);
}
} // namespace

TakeRecorder::TakeRecorder (AudioDeviceManager& manager, const Value& shouldMuteInput)
    : deviceManager (manager), muteInput (shouldMuteInput)
{
    // The writer thread runs for the recorder's whole life, so each take's writer can be handed to
    // it at once.
    writerThread.startThread();
}

TakeRecorder::~TakeRecorder()
{
    // A running take is ended before the thread stops, so deleting its writer can still drain the
    // queue into the files. The limiter is left as it is.
    stopRecording (false, {});
    stopWriterThread();
}

String TakeRecorder::startRecording (const File& folder, bool* folderUnusable)
{
    // Every return goes through refuse, so the caller's flag is always written. It is true only
    // where creating or writing into the folder failed.
    const auto refuse = [folderUnusable] (const String& text, bool becauseOfTheFolder) {
        if (folderUnusable != nullptr)
            *folderUnusable = becauseOfTheFolder;
        return text;
    };

    // A second start while a take runs returns empty text, the same as a success.
    if (recording.load())
        return refuse ({}, false);

    if ((bool) muteInput.getValue())
        return refuse ("Input is muted. Switch to LIVE before recording.", false);

    if (folder == File())
        return refuse ("Choose a recordings folder first.", false);

    if (const auto error = recordingFiles::createFolder (folder); error != 0)
        return refuse ("Couldn't create the recordings folder.\n" + AtomicFileWriter::reasonFor (error), true);

    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || ! device->isOpen() || ! device->isPlaying())
        return refuse ("No active audio device is available.", false);

    // jmax keeps each file at one channel or more; with no active outputs, the Amp file still gets
    // one channel.
    const auto dryChannels = jmax (1, device->getActiveInputChannels().countNumberOfSetBits());
    const auto ampChannels = jmax (1, device->getActiveOutputChannels().countNumberOfSetBits());

    if (device->getInputChannelNames().isEmpty())
        return refuse ("No usable input channel is active.", false);

    // The limiter is turned back off later only if it was off (value at most 0.5) before this
    // take.
    restoreSafeModeAfterTake = safeMode != nullptr && safeMode->getValue() <= 0.5f;
    if (restoreSafeModeAfterTake)
        engageSafeMode (true);

    const auto claim = recordingFiles::claimTakeFiles (folder, recordingFiles::findFreeRecordingNumber (folder));
    takeNumber = claim.takeNumber;

    // Here recording is still false, so stopRecording only releases the limiter and posts
    // isRecording false; it sends no report.
    if (takeNumber <= 0)
    {
        stopRecording (true, {});
        return refuse ("Couldn't allocate a new recording number.", false);
    }

    // The serial is raised before the writers are made, so their failure callbacks capture this
    // take's serial.
    ++takeSerial;
    takeFolder = folder;
    // jmax keeps the rate above zero, because secondsOf and describeDroppedAudio divide by it.
    takeSampleRate = jmax (1.0, device->getCurrentSampleRate());

    std::unique_ptr<AudioFormatWriter> dryWriter, ampWriter;
    auto error = claim.error;
    if (error.isEmpty())
        error = createRecordingWriter (dryInput, claim.dryInput, takeSampleRate, dryChannels, dryWriter);
    if (error.isEmpty())
        error = createRecordingWriter (amp, claim.amp, takeSampleRate, ampChannels, ampWriter);

    if (error.isNotEmpty())
    {
        // The files of a take that never ran hold nothing.
        dryWriter.reset();
        ampWriter.reset();
        claim.dryInput.deleteFile();
        claim.amp.deleteFile();
        stopRecording (true, {});
        return refuse (error, true);
    }

    droppedSamples = 0;
    // The header interval is in samples: 48000 Hz times 2.0 s gives 96000.
    writer = std::make_unique<TakeWriter> (writerThread, std::move (dryWriter), std::move (ampWriter), queueSamples, roundToInt (takeSampleRate * headerUpdateSeconds));
    liveWriter = writer.get();
    // recording is set only after liveWriter is published, so callbacks start writing only once a
    // writer exists.
    recording = true;
    postValue (isRecording, true);
    return refuse ({}, false);
}

void TakeRecorder::stopRecording (bool restoreSafeMode, const String& errorText)
{
    // takeNumber returns to zero. A repeated stop finds recording already false, so it skips the
    // writer and the report but still posts isRecording false.
    const auto number = std::exchange (takeNumber, 0);
    const auto wasRecording = recording.exchange (false);

    if (wasRecording)
        retireWriter();

    if (restoreSafeMode)
        releaseSafeMode();

    postValue (isRecording, false);

    // The report is built after retireWriter, because deleting the writer finishes the headers
    // that readTakeLength reads.
    if (wasRecording)
        postReport (describeEnd (number, errorText), number);
}

void TakeRecorder::deviceStarted()
{
    postValue (isDeviceRunning, true);
}

void TakeRecorder::deviceStopped()
{
    postValue (isDeviceRunning, false);

    // recording is checked again when this runs, since the take may have ended before a posted
    // call arrives.
    const auto endTake = [this] {
        if (recording.load())
            stopRecording (true, "Recording stopped because the active audio device became unavailable.");
    };

    if (MessageManager::existsAndIsCurrentThread())
        endTake();
    else
        MessageManager::callAsync ([weak = std::weak_ptr<bool> (alive), endTake] {
            if (! weak.expired())
                endTake();
        });
}

void TakeRecorder::writeDryInput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    // Cleared first, so the output tap of this callback only ends a block begun in this callback.
    blockWriter = nullptr;

    if (numSamples <= 0 || ! recording.load())
        return;

    // Raised before the writer is loaded, and held until the output has been queued too.
    tapsInFlight.fetch_add (1);

    if (auto* takeWriter = liveWriter.load(); takeWriter != nullptr)
    {
        // When beginBlock refuses the block, neither file gets it and its samples count as
        // dropped.
        if (takeWriter->beginBlock (channels, numChannels, numSamples))
        {
            blockWriter = takeWriter;
            return;
        }

        droppedSamples.fetch_add (numSamples);
    }

    tapsInFlight.fetch_sub (1);
}

void TakeRecorder::writeProcessedOutput (const float* const* channels, int numChannels) noexcept
{
    // The exchange clears blockWriter, so a second output call in the same callback does nothing.
    if (auto* takeWriter = std::exchange (blockWriter, nullptr))
    {
        takeWriter->endBlock (channels, numChannels);
        // The count drops only after endBlock returns, so retireWriter cannot delete the writer
        // while it is still in use.
        tapsInFlight.fetch_sub (1);
    }
}

void TakeRecorder::stopWriterThread()
{
    writerThread.stopThread (writerThreadStopMs);
}

String TakeRecorder::createRecordingWriter (TakeFile& take, const File& file, double sampleRate, int numChannels, std::unique_ptr<AudioFormatWriter>& fileWriter)
{
    take.file = file;
    // The failure is reset before the new stream can report one.
    take.failure = 0;

    auto stream = std::make_unique<RecordingStream> (file);
    if (const auto error = stream->getOpenError(); error != 0)
        return "Couldn't open the recording file:\n" + file.getFullPathName() + "\n" + AtomicFileWriter::reasonFor (error);

    // Called on the writer thread: the first failure of either file ends the take it belongs to.
    stream->onFailure = [this, &take, serial = takeSerial, weak = std::weak_ptr<bool> (alive)] (int failure) {
        auto none = 0;
        // Only the first failure is kept; later ones find a nonzero value and leave it.
        take.failure.compare_exchange_strong (none, failure);

        // The writer thread posts the stop. The serial check drops a late report from an earlier
        // take once a new take has started.
        MessageManager::callAsync ([this, weak, serial] {
            if (! weak.expired() && recording.load() && serial == takeSerial)
                stopRecording (true, {});
        });
    };

    // If this fails, the stream is still owned here and is deleted on return.
    fileWriter.reset (WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));
    if (fileWriter == nullptr)
        return "Couldn't create the WAV writer.";

    stream.release(); // the writer owns it now

    // A failure may already have been reported while the WAV header was being written.
    if (const auto failure = take.failure.load(); failure != 0)
        return "Couldn't write the recording file:\n" + file.getFullPathName() + "\n" + describeFailure (failure);

    return {};
}

void TakeRecorder::retireWriter()
{
    liveWriter = nullptr;

    // A callback that loaded the old pointer has raised tapsInFlight before loading it.
    while (tapsInFlight.load() != 0)
        Thread::yield();

    writer.reset();
}

void TakeRecorder::engageSafeMode (bool on)
{
    if (safeMode == nullptr)
        return;

    // The gesture brackets the change, so the host sees it as one edit.
    safeMode->beginChangeGesture();
    safeMode->setValueNotifyingHost (on ? 1.0f : 0.0f);
    safeMode->endChangeGesture();
}

void TakeRecorder::releaseSafeMode()
{
    if (restoreSafeModeAfterTake)
        engageSafeMode (false);

    restoreSafeModeAfterTake = false;
}

void TakeRecorder::postValue (Value& value, bool newValue)
{
    // The Value belongs to the recorder, so it is set only while `alive` still exists.
    MessageManager::callAsync ([weak = std::weak_ptr<bool> (alive), &value, newValue] {
        if (! weak.expired())
            value = newValue;
    });
}

void TakeRecorder::postReport (const String& errorText, int number)
{
    // An error text takes precedence. With empty text, only a real take number gives a finished
    // report; otherwise nothing is sent.
    if (errorText.isNotEmpty())
    {
        if (onRecordingError != nullptr)
            MessageManager::callAsync ([weak = std::weak_ptr<bool> (alive), report = onRecordingError, errorText] {
                if (! weak.expired())
                    report (errorText);
            });
    }
    else if (number > 0 && onRecordingFinished != nullptr)
    {
        MessageManager::callAsync ([weak = std::weak_ptr<bool> (alive), report = onRecordingFinished, number] {
            if (! weak.expired())
                report (number);
        });
    }
}

String TakeRecorder::describeEnd (int number, const String& errorText) const
{
    const auto take = "Recording " + String (number);
    const auto folderPath = takeFolder.getFullPathName();
    const auto nothingKept = String ("Nothing of the take could be kept.");
    const auto secondsOf = [this] (int64 samples) { return String ((double) samples / takeSampleRate, 1) + " s"; };

    // The DI file's failure takes precedence over the Amp file's.
    auto failure = dryInput.failure.load();
    if (failure == 0)
        failure = amp.failure.load();

    const auto dryGone = dryInput.failure.load() == RecordingStream::fileGone;
    const auto ampGone = amp.failure.load() == RecordingStream::fileGone;

    if (dryGone && ampGone)
        return take + " stopped. Its files were deleted or moved away from:\n" + folderPath;

    if (dryGone || ampGone)
    {
        // The file left in the folder is whole: its header was written when the take ended.
        const auto name = [] (const TakeFile& file, bool isDry) { return String (isDry ? "DI" : "Amp") + " file, " + file.file.getFileName(); };
        const auto& left = dryGone ? amp : dryInput;
        const auto leftLength = recordingFiles::readTakeLength (left.file);

        // name (left, ampGone) marks the kept file as DI exactly when the Amp file is the one that
        // went away.
        return take + " stopped. Its " + name (dryGone ? dryInput : amp, dryGone) + ", was deleted or moved away from:\n" + folderPath + "\n"
               + (leftLength > 0 ? "Its " + name (left, ampGone) + " (" + secondsOf (leftLength) + "), was kept there." : nothingKept);
    }

    // Whole files by their headers: the shorter one is what the take has in both.
    const auto kept = jmin (recordingFiles::readTakeLength (dryInput.file), recordingFiles::readTakeLength (amp.file));
    const auto keptSeconds = secondsOf (kept);

    // The code treats a negative length as missing files; 0 s still counts as kept here.
    if (errorText.isNotEmpty())
        return errorText + "\n" + (kept >= 0 ? "The take (" + keptSeconds + ") was kept in:\n" + folderPath : nothingKept);

    // If a take ended by a write failure keeps 0 s, it is reported as having nothing kept.
    if (failure != 0)
        return take + " stopped. " + describeFailure (failure) + "\n" + (kept > 0 ? "The first " + keptSeconds + " were kept in:\n" + folderPath : nothingKept);

    if (kept < 0)
        return take + " could not be saved: its files are missing from:\n" + folderPath;

    // A clean end gives empty text when nothing was dropped, which postReport sends as finished.
    return describeDroppedAudio (number);
}

String TakeRecorder::describeDroppedAudio (int number) const
{
    const auto dropped = droppedSamples.load();

    if (dropped == 0)
        return {};

    // For example, 24000 dropped samples at 48000 Hz reads as 0.5 s.
    return "Recording " + String (number) + " was saved, but " + String ((double) dropped / takeSampleRate, 1)
           + " s of audio could not be written in time.";
}
} // namespace juce::galdren_standalone
