#pragma once

#include <atomic>

/** Voicing constants of the 7170 channel. The editor's developer card writes them on the message
    thread and then raises the voicing dirty group; the signal engine's full refresh reads them on
    the audio thread. */
struct VoicingConstants
{
    std::atomic<float> s1Gain { 2.3f };
    std::atomic<float> s2Gain { 1.3f };
    std::atomic<float> s3Gain { 2.0f };
    std::atomic<bool> s4StageOn { true };
    std::atomic<float> s4Gain { 0.9f };
    std::atomic<float> s4Sat { 2.3f };
    std::atomic<float> s0Gain { 0.0f };
    std::atomic<float> hpfAfterS1 { 150.0f };
    std::atomic<float> lpfAfterS1 { 7500.0f };
    std::atomic<float> inverterGain { 1.1f };
    std::atomic<float> preBloomMult { 0.3f };
    std::atomic<float> postBloomMult { 0.3f };
    std::atomic<bool> newTriode { true };
    std::atomic<int> midPosition { 4 };
    std::atomic<int> trebleMode { 0 };
};
