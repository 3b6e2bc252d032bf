/*
 * Owns the tuner's sample queue and analysis engine, rebuilding both on each prepare and
 * destroying them on release. The audio thread feeds samples through push into the queue, and the
 * engine reads that queue on its own thread. The engine writes into the result member through a
 * pointer, so the result outlives every rebuild. The running flag also survives a prepare, so a
 * thread that ran before runs again on the new engine; only release and stop clear it.
 */
#include "TunerControl.h"

#include <cmath>

namespace
{
constexpr double queueSeconds = 0.45;
constexpr int stopWaitMs = 1000;
constexpr float defaultReferencePitch = 440.0f;
} // namespace

TunerControl::~TunerControl()
{
    // No analysis may run while its queue and the engine go away.
    stopThread();
}

void TunerControl::prepare (double sampleRate)
{
    // The old engine's thread stops before its queue goes away; `running` keeps its value, so a
    // tuner that was open runs again on the new engine.
    const auto referencePitch = getReferencePitch();
    stopThread();
    engine.reset();

    // At 48 kHz the queue holds nearbyint (48000 × 0.45) = 21600 samples.
    fifo = std::make_unique<TunerFifo> ((int) std::nearbyint (sampleRate * queueSeconds));
    engine = std::make_unique<TunerEngine> (fifo.get(), &result);
    engine->prepare (sampleRate);
    engine->setFastMode (fastMode);
    engine->setReferencePitch (referencePitch);

    if (running)
        engine->startThread();
}

void TunerControl::release()
{
    stopThread();
    running = false;
    engine.reset();
    fifo.reset();
}

void TunerControl::stopThread()
{
    if (engine != nullptr && engine->isThreadRunning())
    {
        engine->signalThreadShouldExit();
        engine->waitForThreadToExit (stopWaitMs);
    }
}

void TunerControl::start()
{
    if (engine == nullptr)
        return;

    // Each start discards the queue's counters and the tracking state, even when the thread
    // already runs.
    fifo->resetCounters();
    engine->resetTrackingState();

    if (! running)
    {
        if (! engine->isThreadRunning())
            engine->startThread();

        running = true;
    }
}

void TunerControl::stop()
{
    if (engine != nullptr && running)
    {
        stopThread();
        running = false;
    }
}

void TunerControl::push (const float* samples, int count) noexcept
{
    if (fifo != nullptr)
        fifo->push (samples, count);
}

void TunerControl::setFastMode (bool on)
{
    fastMode = on;

    if (engine != nullptr)
        engine->setFastMode (on);
}

void TunerControl::setReferencePitch (float hz)
{
    if (engine != nullptr)
        engine->setReferencePitch (hz);
}

float TunerControl::getReferencePitch() const
{
    return engine != nullptr ? engine->getReferencePitch() : defaultReferencePitch;
}

juce::int64 TunerControl::getDroppedSamples() const noexcept
{
    return fifo != nullptr ? fifo->getDroppedSamples() : 0;
}

int TunerControl::getFifoCapacity() const noexcept
{
    return fifo != nullptr ? fifo->getCapacity() : 0;
}
