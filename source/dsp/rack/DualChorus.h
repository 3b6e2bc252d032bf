#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** Two mono chorus engines, one per channel, each with its own rate, depth, centre delay,
    feedback and mix; each lane gives juce::dsp::Chorus<float>'s samples bit for bit (a test
    holds it to that).

    Same smoothing (juce::SmoothedValue, 50 ms), the same sine LFO and phase wrap, the same
    delay-time arithmetic in the same float and double types, the same linear read of a line
    of the same length, and the same linear dry/wet rule. What differs is only the work: the
    LFO is computed a block ahead with its sines as a block (BlockSine), the delay times a batch
    at a time, the line is stored twice over, so reads never wrap, and reset() clears only lines
    that a process call ran over since they were last cleared. prepare() allocates (message
    thread); the rest runs on the audio thread. */
class DualChorus
{
public:
    static constexpr int numLanes = 2;

    void prepare (double sampleRate, int maximumBlockSize);
    void reset() noexcept;

    /** Hz, below 100. */
    void setRate (int lane, float hz) noexcept;
    /** 0..1. */
    void setDepth (int lane, float depth) noexcept;
    /** Milliseconds, clamped to 1..100. */
    void setCentreDelay (int lane, float ms) noexcept;
    /** -1..1. */
    void setFeedback (int lane, float feedback) noexcept;
    /** 0 (dry) .. 1 (wet). */
    void setMix (int lane, float mix) noexcept;

    /** Lane k reads input[k] and writes output[k], at most the prepared block size; an input
        may be its output. */
    void process (const std::array<const float*, numLanes>& input, const std::array<float*, numLanes>& output, int numSamples) noexcept;

private:
    using Smoothed = juce::SmoothedValue<float>;

    struct Lane
    {
        float rate = 1.0f, depth = 0.25f, feedback = 0.0f, mix = 0.5f, centreDelay = 7.0f;
        Smoothed frequency, oscVolume, feedbackVolume, dryVolume, wetVolume;
        float phase = 0.0f, lastOutput = 0.0f;
        int writeIndex = 0;
        // The line twice over: sample k sits at k and at k + lineLength.
        std::vector<float> line;
        std::vector<float> delayFraction, wet;
        std::vector<int> delayWhole;
    };

    void updateTargets (Lane& lane) noexcept;
    void setAndRetarget (int lane, float Lane::*setting, float value) noexcept;

    std::array<Lane, numLanes> lanes;
    std::vector<float> modulationRow; // the lanes' LFO sines, n samples each, lane after lane
    double sampleRate = 44100.0;
    int maximumBlockSize = 0;
    int lineLength = 4;
    bool linesWritten = false; // since the lines were last cleared: reset() then has nothing to clear
};
