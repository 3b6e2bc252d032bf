#pragma once

#include "dsp/tuner/TunerEngine.h"

#include <vector>

/** Drives a tuner engine without its thread: pushes the signal into its queue a hop at a time,
    runs its passes, and collects the reading of each analysis. */
inline std::vector<TunerReading> feedInHops (TunerFifo& fifo, TunerEngine& engine, const TunerResult& result, const std::vector<float>& signal, int hop = 384)
{
    std::vector<TunerReading> readings;
    for (size_t pos = 0; pos < signal.size(); pos += (size_t) hop)
    {
        fifo.push (signal.data() + pos, (int) std::min (signal.size() - pos, (size_t) hop));
        for (auto pass = engine.runPass(); pass != TunerEngine::Pass::idle; pass = engine.runPass())
            if (pass == TunerEngine::Pass::analysed)
                readings.push_back (result.read());
    }
    return readings;
}
