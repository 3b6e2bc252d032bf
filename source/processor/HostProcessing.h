#pragma once

#include "dsp/output/BypassCrossfade.h"
#include "dsp/output/FadingTail.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The host's side of processing: what a host call brings beside its samples, each taken up here
    in one place before the signal engine hears of it.

    - A call longer than prepared is cut into pieces of the prepared size: the engine never sees
      a longer one.
    - The host's bypass fades between the processed output and the dry input; where a fade to the
      dry side ends the engine forgets its tails, and it rests until the bypass ends.
    - A host's reset, asked on any thread, restarts the engine at the next call as a long silence
      leaves it.
    - A transport start restarts it too, at the call's first sample, so that a part played again
      sounds the same whatever played before, and a note on its first sample keeps its attack.
      In real time the old sound's last 20 ms play on backwards beside the new one, fading out,
      so that it ends without a click at the cost of a copy; offline it ends at once.
    - The parameter changes since the last call are taken at its first piece as one refresh; offline,
      a new cab selection is loaded there as well, so that it is heard from the same sample in
      every run.

    Audio thread, except requestReset() (any thread); prepare() and release() while no call runs. */
class HostProcessing
{
public:
    /** What the parameter changes since the last call ask the engine to refresh. */
    struct Refresh
    {
        bool full = false; // every setting
        bool rack = false; // the rack's settings (alone unless full)
        bool cab = false; // the cab selection changed
        bool countdown = false; // one of the forced refreshes after a prepare, a restart or a load
        juce::AudioPlayHead* playHead = nullptr; // the host's tempo, if it tells one
    };

    /** The dirty groups and the refresh countdown that the refresh is taken from. */
    struct ChangeFlags
    {
        std::array<std::atomic<bool>*, 4> fullRefresh; // general, tone stack, presence and depth, voicing
        std::atomic<bool>* cab;
        std::atomic<bool>* rack;
        std::atomic<int>* countdown;
    };

    /** A piece as the engine processes it. */
    struct Piece
    {
        int hostBlockLength = 0; // on a call's first piece; 0 on the others
        FadingTail* tail = nullptr; // the old sound after a transport start, to add after the limiter
    };

    /** The signal engine as the host side drives it. */
    class Engine
    {
    public:
        virtual void refresh (const Refresh& refresh) noexcept = 0;
        /** Offline: loads a new cab selection now, waiting for the message thread if need be. */
        virtual void loadCabSelections() = 0;
        /** A piece of at most the prepared size, in place, up to its output meter. */
        virtual void processPiece (juce::AudioBuffer<float>& piece, const Piece& info) noexcept = 0;
        /** The output meter and the sample count of a piece, after the bypass has mixed it. */
        virtual void finishPiece (const juce::AudioBuffer<float>& piece) noexcept = 0;
        /** Plays on as after a long silence: every tail forgotten, every ramp at its target,
            nothing fading in. */
        virtual void restartAfterSilence() noexcept = 0;
        /** Forgets every tail (the bypass rests). */
        virtual void forgetTails() noexcept = 0;

    protected:
        ~Engine() = default;
    };

    /** What the host says with a call. */
    struct Call
    {
        bool bypassed = false;
        int numInputs = 0, numOutputs = 0;
        bool nonRealtime = false;
        juce::AudioPlayHead* playHead = nullptr;
    };

    HostProcessing (Engine& engineToDrive, const ChangeFlags& flags) noexcept : engine (engineToDrive), changes (flags) {}

    /** numChannels: the most channels a call brings. The engine is prepared and fresh. */
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void release() noexcept { blockSize = 0; }

    /** A host call, bypassed or not. */
    void process (juce::AudioBuffer<float>& buffer, const Call& call);

    /** Any thread: the engine restarts at the next call. */
    void requestReset() noexcept { resetRequested = true; }

    /** Forces full refreshes on the next 16 host calls. Any thread. */
    static void armCountdown (std::atomic<int>& countdown) noexcept;

    /** Takes one refresh from the countdown; false once it has run out. */
    static bool consumeCountdown (std::atomic<int>& countdown) noexcept;

private:
    void takeTransport (const Call& call) noexcept;
    Refresh takeRefresh (const Call& call) noexcept;
    void processPiece (juce::AudioBuffer<float>& piece, const Call& call, int hostBlockLength) noexcept;

    Engine& engine;
    const ChangeFlags changes;
    BypassCrossfade bypass;
    FadingTail tail;
    std::atomic<bool> resetRequested { false };
    int blockSize = 0;
    bool wasPlaying = false;
    bool justRestarted = false; // nothing processed since a restart
};
