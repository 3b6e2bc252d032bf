#pragma once

#include "dsp/cab/CabConvolver.h"
#include "dsp/cab/CabResponse.h"
#include "dsp/cab/UserIRBank.h"
#include "dsp/shared/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <mutex>
#include <vector>

/** One loudspeaker cabinet: convolves a mono block with the selected impulse response and
    changes responses without clicks.

    The response is a factory IR (1-based index into the list handed to setFactoryIrs) or a user
    IR (1-based position in the attached AmpCore::UserIRBank; position 0 selects the factory IR).
    Every response plays at the level CabResponse gives it at its own rate, whatever the host's rate.
    Two engines: the active one plays; update() loads a new response into the standby one on the
    message thread and raises a pending flag; process() then crossfades to it over about 5 ms
    (raised cosine) and swaps the roles. After resetToIndex() the output fades in linearly over
    50 ms.

    Threads: process() on the audio thread; update() on the message thread, or on the audio
    thread of an offline render, where it may wait and allocate; prepare(), reset() and
    resetToIndex() while no block is processed (they wait for a running update(), and update()
    returns at once while they run, unless told to wait); the selection setters on any thread.
    The engines are the audio thread's while the slot is ready (the standby one only during a
    crossfade); while it is not, update() or a restart reloads them, and whatever runs as the
    audio thread (a host thread releasing resources too) leaves them alone without waiting.
*/
class CabSlot
{
public:
    /** A factory IR as the slot loads it: the bytes of an embedded WAV file. */
    struct FactoryIr
    {
        const void* data = nullptr;
        int size = 0;
    };

    /** The factory IRs, in index order (index 1 first). The bytes must outlive the slot.
        Call once, before the slot is prepared or used from other threads. */
    void setFactoryIrs (std::vector<FactoryIr> irs);

    /** The bank user positions refer to; not owned. May be null. */
    void setUserIrBank (AmpCore::UserIRBank* newBank) noexcept;

    /** Both engines share transforms through shared (see CabConvolver); before prepare. */
    void shareTransformsThrough (CabConvolver::SharedTransforms* shared) noexcept
    {
        engineA.shareTransformsThrough (shared);
        engineB.shareTransformsThrough (shared);
    }

    /** Prepares both engines and the buffers, then reset(). The slot stays silent until resetToIndex(). */
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    /** Clears both engines and the run state; the slot outputs silence until resetToIndex().
        The bank and the user selection are kept. */
    void reset();
    /** Forgets what the engines heard; the responses, the hand-over and the fade-in stay.
        Audio thread, or a host thread while no block is processed; no allocation. Nothing
        while the slot is not ready. */
    void forgetTails() noexcept;

    /** Takes over the other slot's running state (its engines', the crossfade's and the fade-in)
        for a chain that takes over another's: both then play alike. What the engines hold and
        the hand-over of a new response stay this slot's own. Both prepared alike; audio thread.
        Nothing unless both are ready. */
    void takeOverFrom (const CabSlot& other) noexcept;

    /** Loads the selected response (the user IR when one is selected and present, else factory IR
        factoryIndexToLoad) into both engines and starts the fade-in. */
    void resetToIndex (int factoryIndexToLoad);

    /** Plays on as after a long silence: a crossfade under way ends, a response handed over
        takes over, the playing engine forgets its input, a fade-in ends. Audio thread. */
    void restartAfterSilence() noexcept;

    /** What update() does while another thread works on the engines: leaves the work to it
        (message thread), or waits and then does what is left (an offline render's audio thread,
        which may wait and allocate: the new response is then heard from its next block on). */
    enum class Contention
    {
        leaveToOther,
        wait
    };

    /** Brings a changed selection into the standby engine (or restarts a slot that is not ready). */
    void update (Contention contention = Contention::leaveToOther);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Instead of process() while nobody hears this slot (another plays for it): a handed-over
        response is taken up and its crossfade runs its course without sound, so that update()
        can bring in the next. Audio thread. */
    void advanceHandOver (int numSamples) noexcept;

    /** Clamped to 1..number of factory IRs. */
    void setFactoryIndex (int index) noexcept;
    void setUserIndex (int position) noexcept;
    void clearUserIndex() noexcept;

    int getFactoryIndex() const noexcept { return factoryIndex.load (std::memory_order_acquire); }
    int getUserIndex() const noexcept { return userIndex.load (std::memory_order_acquire); }

private:
    CabConvolver& activeEngine() noexcept { return activeIsA ? engineA : engineB; }
    CabConvolver& standbyEngine() noexcept { return activeIsA ? engineB : engineA; }
    const CabConvolver& activeEngine() const noexcept { return activeIsA ? engineA : engineB; }
    const CabConvolver& standbyEngine() const noexcept { return activeIsA ? engineB : engineA; }

    int clampFactoryIndex (int index) const noexcept;
    void resetRunState() noexcept;
    void restart (int factoryIndexToLoad);
    void updateLocked();
    bool loadUserIr (CabConvolver& engine, const AmpCore::UserIRBank::List& irs, int position);
    void loadFactoryIr (CabConvolver& engine, int index);

    void startFadeIn() noexcept;
    void startPendingCrossfade() noexcept;
    void processCrossfade (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void advanceCrossfade (int numSamples) noexcept;
    void finishCrossfade() noexcept;
    void applyFadeIn (juce::dsp::AudioBlock<float>& block) noexcept;

    CabConvolver engineA, engineB;
    bool activeIsA = true;

    std::vector<FactoryIr> factoryIrs;
    std::atomic<AmpCore::UserIRBank*> bank { nullptr };

    // Held by prepare, reset and resetToIndex; update only tries it, so it never waits for them.
    std::mutex engineMutex;
    bool prepared = false;

    std::atomic<bool> ready { false };
    std::atomic<int> factoryIndex { 1 };
    std::atomic<bool> factoryIndexChanged { false };
    std::atomic<int> userIndex { 0 };
    std::atomic<int> userGeneration { 0 };

    // What the engines were last loaded with; update and resetToIndex only.
    bool userLoaded = false;
    int loadedUserIndex = 0;
    int loadedUserGeneration = 0;
    int loadedBankGeneration = 0;
    int loadedFactoryIndex = 0;

    // Hand-over of the standby engine: the message thread raises a pending flag once the engine
    // holds the new response; the audio thread raises busy before it lowers the pending flag.
    std::atomic<bool> factoryPending { false };
    std::atomic<bool> userPending { false };
    std::atomic<bool> busy { false };

    LinearRamp fadeIn;
    int crossfadeLength = 0;
    int crossfadeRunLength = 0;
    int crossfadePosition = 0;
    std::vector<float> crossfadeTable;
    juce::AudioBuffer<float> scratch;

    juce::dsp::ProcessSpec spec {};
};
