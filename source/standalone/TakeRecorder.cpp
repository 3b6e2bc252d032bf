#include "TakeRecorder.h"

#include "RecordingFiles.h"

namespace juce::galdren_standalone
{
namespace
{
constexpr int streamBufferBytes = 32768;
constexpr int bitsPerSample = 24;
constexpr int writerThreadStopMs = 1500;
} // namespace

TakeRecorder::TakeRecorder (AudioDeviceManager& manager, const Value& shouldMuteInput)
    : deviceManager (manager), muteInput (shouldMuteInput)
{
    writerThread.startThread();
}

TakeRecorder::~TakeRecorder()
{
    stopRecording (false, {});
    stopWriterThread();
}

String TakeRecorder::startRecording (const File& folder)
{
    if (recording.load())
        return {};

    if ((bool) muteInput.getValue())
        return "Input is muted. Switch to LIVE before recording.";

    if (folder == File())
        return "Choose a recordings folder first.";

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return "Couldn't create the recordings folder.";

    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || ! device->isOpen() || ! device->isPlaying())
        return "No active audio device is available.";

    const auto dryChannels = jmax (1, device->getActiveInputChannels().countNumberOfSetBits());
    const auto ampChannels = jmax (1, device->getActiveOutputChannels().countNumberOfSetBits());
    const auto scratchSamples = jmax (1, device->getCurrentBufferSizeSamples());

    if (device->getInputChannelNames().isEmpty())
        return "No usable input channel is active.";

    restoreSafeModeAfterTake = safeMode != nullptr && safeMode->getValue() <= 0.5f;
    if (restoreSafeModeAfterTake)
        engageSafeMode (true);

    const auto claim = recordingFiles::claimTakeFiles (folder, recordingFiles::findFreeRecordingNumber (folder));
    takeNumber = claim.takeNumber;

    if (takeNumber <= 0)
    {
        stopRecording (true, {});
        return "Couldn't allocate a new recording number.";
    }

    takeSampleRate = jmax (1.0, device->getCurrentSampleRate());

    auto error = claim.error;
    if (error.isEmpty())
        error = createRecordingWriter (dryInput, claim.dryInput, takeSampleRate, dryChannels, scratchSamples);
    if (error.isEmpty())
        error = createRecordingWriter (amp, claim.amp, takeSampleRate, ampChannels, scratchSamples);

    if (error.isNotEmpty())
    {
        retireWriter (dryInput);
        retireWriter (amp);
        stopRecording (true, {});
        return error;
    }

    recording = true;
    postIsRecording (true);
    return {};
}

void TakeRecorder::stopRecording (bool restoreSafeMode, const String& errorText)
{
    const auto number = std::exchange (takeNumber, 0);
    const auto wasRecording = recording.exchange (false);

    if (wasRecording)
    {
        retireWriter (dryInput);
        retireWriter (amp);
    }

    if (restoreSafeMode)
        releaseSafeMode();

    postIsRecording (false);

    if (wasRecording)
        postReport (errorText.isNotEmpty() ? errorText : describeDroppedAudio (number), number);
}

void TakeRecorder::endTakeForLostDevice()
{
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
    writeRecordingBlock (dryInput, channels, numChannels, numSamples);
}

void TakeRecorder::writeProcessedOutput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    writeRecordingBlock (amp, channels, numChannels, numSamples);
}

void TakeRecorder::stopWriterThread()
{
    writerThread.stopThread (writerThreadStopMs);
}

String TakeRecorder::createRecordingWriter (TakeFile& take, const File& file, double sampleRate, int numChannels, int scratchSamples)
{
    retireWriter (take);
    take.droppedSamples = 0;

    auto stream = std::make_unique<FileOutputStream> (file, streamBufferBytes);
    if (stream->failedToOpen())
        return "Couldn't open the recording file:\n" + file.getFullPathName();

    std::unique_ptr<AudioFormatWriter> writer (WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));
    if (writer == nullptr)
        return "Couldn't create the WAV writer.";

    stream.release(); // the writer owns it now

    take.scratch.setSize (numChannels, scratchSamples);
    take.writer = std::make_unique<AudioFormatWriter::ThreadedWriter> (writer.release(), writerThread, queueSamples);
    take.liveWriter = take.writer.get();
    return {};
}

void TakeRecorder::writeRecordingBlock (TakeFile& take, const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0 || ! recording.load())
        return;

    tapsInFlight.fetch_add (1);

    if (auto* writer = take.liveWriter.load(); writer != nullptr && take.scratch.getNumChannels() > 0)
    {
        const auto capacity = take.scratch.getNumSamples();

        // A device may call back with more than it announced: queue the block in scratch-sized pieces.
        for (int start = 0; start < numSamples; start += capacity)
        {
            const auto length = jmin (capacity, numSamples - start);

            for (int channel = 0; channel < take.scratch.getNumChannels(); ++channel)
            {
                if (channel < numChannels && channels[channel] != nullptr)
                    take.scratch.copyFrom (channel, 0, channels[channel] + start, length);
                else
                    take.scratch.clear (channel, 0, length);
            }

            if (! writer->write (take.scratch.getArrayOfReadPointers(), length))
                take.droppedSamples.fetch_add (length);
        }
    }

    tapsInFlight.fetch_sub (1);
}

void TakeRecorder::retireWriter (TakeFile& take)
{
    take.liveWriter = nullptr;

    // A tap that loaded the old pointer has raised tapsInFlight before loading it.
    while (tapsInFlight.load() != 0)
        Thread::yield();

    take.writer.reset();
}

void TakeRecorder::engageSafeMode (bool on)
{
    if (safeMode == nullptr)
        return;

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

void TakeRecorder::postIsRecording (bool value)
{
    MessageManager::callAsync ([weak = std::weak_ptr<bool> (alive), this, value] {
        if (! weak.expired())
            isRecording = value;
    });
}

void TakeRecorder::postReport (const String& errorText, int number)
{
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

String TakeRecorder::describeDroppedAudio (int number) const
{
    const auto dropped = jmax (dryInput.droppedSamples.load(), amp.droppedSamples.load());

    if (dropped == 0)
        return {};

    return "Recording " + String (number) + " was saved, but " + String ((double) dropped / takeSampleRate, 1)
           + " s of audio could not be written in time.";
}
} // namespace juce::galdren_standalone
