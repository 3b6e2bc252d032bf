#pragma once

#include "dsp/tuner/TunerEngine.h"
#include "dsp/tuner/TunerFifo.h"
#include "dsp/tuner/TunerResult.h"

#include <atomic>
#include <memory>

/** The tuner as the processor runs it: the sample queue, the analysis engine and its published
    result. Every prepare rebuilds the queue and the engine; the analysis thread runs between
    start() and stop() (the editor's tuner view being open), also across a prepare, which carries
    the reference pitch and the fast mode over to the new engine.

    prepare, release, start, stop and the settings run on the message or host thread while no
    audio block runs into a rebuild; push and isListening on the audio thread.
*/
class TunerControl
{
public:
    ~TunerControl();

    /** A new queue of 0.45 s and a new engine for the sample rate. */
    void prepare (double sampleRate);

    /** Stops the thread and destroys the engine and its queue. */
    void release();

    /** Clears the detection state and starts the analysis thread. */
    void start();
    void stop();

    /** True while samples should be pushed. Audio thread. */
    bool isListening() const noexcept { return engine != nullptr && running.load(); }
    bool isRunning() const noexcept { return running.load(); }

    /** Producer side of the queue; samples that do not fit are dropped and counted. */
    void push (const float* samples, int count) noexcept;

    void setFastMode (bool on);
    bool isFastMode() const noexcept { return fastMode.load(); }

    /** A4 in Hz, 390..470; lost when no engine exists yet. */
    void setReferencePitch (float hz);
    float getReferencePitch() const;

    const TunerResult& getResult() const noexcept { return result; }
    juce::int64 getDroppedSamples() const noexcept;
    int getFifoCapacity() const noexcept;

private:
    void stopThread();

    std::unique_ptr<TunerFifo> fifo;
    TunerResult result;
    std::unique_ptr<TunerEngine> engine;
    std::atomic<bool> running { false };
    std::atomic<bool> fastMode { true };
};
