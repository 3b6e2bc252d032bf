#include "HostProcessing.h"

#include <new>

namespace
{
constexpr double tailFadeSeconds = 0.02;
constexpr int maxSplitChannels = 64;
constexpr int refreshCallsAfterLoad = 16;

/** Lowers a flag that other threads raise. It is mostly down: a plain read sees that without
    the locked exchange. */
bool takeFlag (std::atomic<bool>& flag) noexcept
{
    return flag.load (std::memory_order_relaxed) && flag.exchange (false);
}

bool isPlaying (juce::AudioPlayHead* playHead) noexcept
{
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
            return position->getIsPlaying();

    return false;
}
} // namespace

void HostProcessing::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    blockSize = std::max (1, maximumBlockSize);
    bypass.prepare (sampleRate, blockSize, numChannels);
    tail.prepare (numChannels, std::max (1, (int) std::lround (tailFadeSeconds * sampleRate)));
    resetRequested = false;
    wasPlaying = false; // a transport that plays on starts again, as for a new instance
    // A start on the first call restarts too: a note on its first sample keeps its attack
    // instead of prepare's fade-in.
    justRestarted = false;
}

void HostProcessing::armCountdown (std::atomic<int>& countdown) noexcept
{
    countdown = refreshCallsAfterLoad;
}

bool HostProcessing::consumeCountdown (std::atomic<int>& countdown) noexcept
{
    // Compare-and-swap: a re-arm from another thread is never overwritten by a stale decrement.
    auto remaining = countdown.load();

    while (remaining > 0)
        if (countdown.compare_exchange_weak (remaining, remaining - 1))
            return true;

    return false;
}

void HostProcessing::process (juce::AudioBuffer<float>& buffer, const Call& call)
{
    if (blockSize < 1)
    {
        buffer.clear();
        return;
    }

    if (takeFlag (resetRequested))
    {
        engine.restartAfterSilence();
        tail.stop();
        tail.forget();
        justRestarted = true;
    }

    bypass.setBypassed (call.bypassed);
    const auto numSamples = buffer.getNumSamples();

    if (numSamples == 0)
        return;

    takeTransport (call);

    // Resting on the dry side the engine takes nothing in: the changes wait until it plays.
    if (! bypass.isResting())
    {
        engine.refresh (takeRefresh (call));

        if (call.nonRealtime)
        {
            // Offline the audio thread may wait and allocate: a new selection is loaded here rather
            // than whenever the message thread comes to it. Without the memory it is left to that.
            try
            {
                engine.loadCabSelections();
            }
            catch (const std::bad_alloc&)
            {
            }
        }
    }

    if (numSamples <= blockSize)
    {
        processPiece (buffer, call, numSamples);
        return;
    }

    const auto numChannels = buffer.getNumChannels();

    if (numChannels == 0)
        return;

    if (numChannels > maxSplitChannels)
    {
        buffer.clear();
        return;
    }

    // Every stage is sized for the prepared block: longer calls are taken in pieces that refer to
    // the host's data, and sound as the same samples in calls of the prepared size.
    for (int offset = 0; offset < numSamples; offset += blockSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, offset, std::min (blockSize, numSamples - offset));
        processPiece (piece, call, offset == 0 ? numSamples : 0);
    }
}

void HostProcessing::takeTransport (const Call& call) noexcept
{
    const auto playing = isPlaying (call.playHead);
    const auto started = playing && ! wasPlaying;
    wasPlaying = playing;

    if (! started || justRestarted)
        return;

    // In real time the old sound's end fades out beside the new one, from this sample on.
    // Offline nobody hears the old sound end: it ends at once, and an export is the same
    // whatever played before it.
    if (call.nonRealtime)
        tail.stop();
    else
        tail.start();

    engine.restartAfterSilence();
    justRestarted = true;
}

HostProcessing::Refresh HostProcessing::takeRefresh (const Call& call) noexcept
{
    Refresh refresh;
    refresh.playHead = call.playHead;

    for (auto* flag : changes.fullRefresh)
        refresh.full = takeFlag (*flag) || refresh.full;

    refresh.cab = takeFlag (*changes.cab);
    refresh.rack = takeFlag (*changes.rack);
    refresh.countdown = consumeCountdown (*changes.countdown);
    refresh.full = refresh.full || refresh.cab || refresh.countdown;
    return refresh;
}

void HostProcessing::processPiece (juce::AudioBuffer<float>& piece, const Call& call, int hostBlockLength) noexcept
{
    const auto ins = call.numInputs;
    const auto outs = call.numOutputs;

    if (bypass.isResting())
    {
        BypassCrossfade::passDry (piece, ins, outs);
        return;
    }

    const auto n = piece.getNumSamples();
    const auto processed = bypass.samplesBeforeRest (n);
    juce::AudioBuffer<float> head (piece.getArrayOfWritePointers(), piece.getNumChannels(), 0, processed);

    bypass.keepDry (head, ins, outs, processed);
    engine.processPiece (head, { hostBlockLength, &tail });
    tail.remember (head, outs, processed);
    bypass.apply (head, outs, processed);
    engine.finishPiece (head);
    justRestarted = justRestarted && processed == 0;

    // The fade to the host's bypass ended here: the engine stops at this sample, whatever the cut,
    // and forgets its tails, so that it starts afresh when the bypass ends and costs nothing
    // meanwhile.
    if (bypass.isResting())
    {
        engine.forgetTails();
        tail.stop();
        tail.forget();
        juce::AudioBuffer<float> rest (piece.getArrayOfWritePointers(), piece.getNumChannels(), processed, n - processed);
        BypassCrossfade::passDry (rest, ins, outs);
    }
}
