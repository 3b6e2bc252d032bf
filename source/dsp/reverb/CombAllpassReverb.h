#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** Eight parallel damped combs and four series allpasses per channel, with smoothed damping,
    feedback and gains: the samples of juce::Reverb (and juce::dsp::Reverb) bit for bit, worked
    eight samples at a time.

    Within a tile of eight samples every line is read before it is written (each is longer than
    eight), so a line's reads and writes are single loads and stores of eight, and the eight combs
    of a channel run side by side as the lanes of one batch (of two, with four lanes). Each line keeps a copy of its first
    eight samples behind its end, so a tile that crosses the end reads and writes in one piece.
    The operations, their order and the flush steps (x += 0.1f, x -= 0.1f) are those of
    juce::Reverb, so each sample is the same. Lines are at least sixteen samples long (below
    3.2 kHz they are longer than juce::Reverb's), so a tile's store mends one side of the copy.

    Fed silence, the flush steps' rounding can keep a few steps circling in the lines for ever
    (some 90 to 115 dB down, the more the larger the room). So once the input has been too small
    to reach the lines for as long as a tail takes to fall from full scale to one step, what
    still circles is rounding alone, and the lines are cleared: the reverb falls silent.

    A reset clears no line at once: each line is cleared just ahead of its reads (which walk
    forward from its start), so the lines count as zeros until written again and a reset costs
    no more than the samples the following calls read.

    setSampleRate() allocates; reset(), restart(), setParameters() and the process calls do not. */
class CombAllpassReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    CombAllpassReverb();

    const Parameters& getParameters() const noexcept { return parameters; }
    void setParameters (const Parameters& newParameters) noexcept;

    /** Sizes the lines for this rate and clears them. */
    void setSampleRate (double sampleRate);
    void reset() noexcept;
    /** As a new reverb set to this rate: the default parameters, reached at once, and the lines
        cleared. Without reallocating. */
    void restart() noexcept;
    /** The parameters last set take effect at once, without a glide. */
    void snapParameters() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

private:
    static constexpr int tile = 8;
    static constexpr int numCombs = 8, numAllpasses = 4, numChannels = 2;
    static_assert (numCombs == tile && numAllpasses * numChannels == tile);

    /** Up to eight lines in storage: where each starts, its length and where its next tile
        begins. */
    struct Lines
    {
        int start[tile] {}, size[tile] {}, position[tile] {};
        // Samples from the line's start cleared or written since the reset: the rest counts as
        // zeros and is cleared just ahead of the reads, the whole line once it is reached.
        int cleared[tile] {};

        /** Clears the first numLanes lines ahead of reads of numSamples samples from where they stand. */
        void clearAhead (float* base, int numSamples, int numLanes) noexcept;
        /** The lines start again from their start, holding zeros from there on, without clearing. */
        void restart() noexcept;

        /** Where each line's next tile lies in storage. */
        void tileStarts (int* out) const noexcept;
        /** After the first movingLines lines' tiles were stored (base is storage.data()): mends
            the copies the stores reached and moves those lines on by step samples, Width lines
            at a time. */
        template <int Width>
        void advance (float* base, int step, int movingLines) noexcept;
        /** Asks the cache for what the first numLanes lines read a few tiles on. */
        void prefetch (const float* base, int numLanes) const noexcept;
    };

    /** One tile's smoothed values, one per sample. */
    struct TileValues
    {
        float damping[tile], undamped[tile], feedback[tile], dry[tile], wet1[tile], wet2[tile];
    };

    void updateDamping() noexcept;
    bool isSmoothing() const noexcept;
    void nextValues (TileValues& values, int count) noexcept;

    template <bool stereo>
    void process (float* left, float* right, int numSamples) noexcept;
    /** Counts the samples whose input could not reach the lines; clears them after settleLength. */
    void settle (bool inputQuiet, int numSamples) noexcept;
    void updateSettleLength() noexcept;
    template <int Width, bool stereo, bool steady>
    void processTiles (float* left, float* right, int numSamples) noexcept;
    template <int Width, bool stereo, bool steady>
    void processTile (float* base, float* left, float* right, int count, const TileValues& values) noexcept;
    template <int Width, bool steady>
    void runCombs (float* base, int channel, const float* input, const TileValues& values, int count, float* combSum) noexcept;

    Parameters parameters;
    float gain = 0.0f;

    std::vector<float> storage;
    std::array<Lines, numChannels> combs; // lane c: comb c of the channel
    Lines allpasses;                      // lane 4 * channel + i: allpass i of the channel
    std::array<std::array<float, numCombs>, numChannels> combLast {}; // [c]: comb c's damping state

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    int longestComb = 1, allpassPath = 0; // samples
    int settleLength = 0;                 // quiet input samples after which only rounding circles
    int quietSamples = 0;
};
