#pragma once

#include "dsp/cab/AlignedFloats.h"
#include "dsp/cab/CabResponse.h"
#include "dsp/cab/CabSharedTransforms.h"
#include "dsp/cab/PackedFft.h"
#include "dsp/cab/PartitionSpectra.h"
#include "dsp/cab/ScheduledRun.h"

#include <cstddef>
#include <memory>
#include <vector>

/** Zero-latency convolution of one mono signal with a cabinet response, in partitions that grow
    along the response (PartitionPlan), computed with FFTW.

    Blocks are B = the prepared block size rounded up to a power of two, but at most 256 samples:
    the head, the response's first partitions of B samples, meets each block as it comes, every
    call transforming the part of the current block it has (transforms of 2 B, overlap-add), so
    the output is never late. A block that followed a large prepared size would make every short
    call pay for its transforms; longer calls are worked through a block at a time.
    The runs of longer partitions behind it (ScheduledRun) work a share per block and add their
    results to a line of output samples ahead of time, which the head's output takes up as it
    passes. The response is taken to the host's rate as juce::dsp::Convolution takes it
    (CabResponse::atRate), so a cab's level does not follow the rate.

    Convolvers may share their transforms (CabSharedTransforms): one about to transform what
    another has just transformed, or to sum the products another has just summed, copies the
    result instead.

    prepare() and load() allocate and plan (message thread, never while process() runs on this
    object); reset() and process() run on the audio thread without allocating. */
class CabConvolver
{
public:
    using SharedTransforms = CabSharedTransforms;

    CabConvolver();
    ~CabConvolver();
    CabConvolver (const CabConvolver&) = delete;
    CabConvolver& operator= (const CabConvolver&) = delete;

    /** The rate and the longest block process() will get; drops any loaded response. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Takes the response to the prepared rate, cuts it into partitions and transforms them;
        clears the running state. Without a prepare() first it does nothing. */
    void load (const CabResponse& response);

    /** Forgets what was heard, without clearing the long rings: what they held counts as zeros
        until written again. */
    void reset() noexcept;

    /** Takes over the other convolver's running state (what it has heard and where it stands in
        its block and its runs' cycles), so that both give the same samples for the same input
        from here on. Only between convolvers prepared alike whose responses are cut into the
        same partitions; else nothing changes. Audio thread, no allocation. */
    void takeOverFrom (const CabConvolver& other) noexcept;

    /** Convolves numSamples samples, any number, in parts of at most a block; in and out may be
        the same. Silence while nothing is loaded. */
    void process (const float* in, float* out, int numSamples) noexcept;

    bool isLoaded() const noexcept { return head.size() > 0; }

    /** Shares transforms through shared (not owned; null: none), from the next prepare() on.
        Call while no convolver sharing it processes. */
    void shareTransformsThrough (SharedTransforms* shared) noexcept { sharedTransforms = shared; }

private:
    /** The transform of time's first filled samples (zeros after them) as spectra's newest input:
        copied from the shared transforms when they hold it, else made and shared. */
    void transformInput (PackedFft& fft, const float* time, size_t filled, PartitionSpectra& spectra) noexcept;
    /** spectra.sumProducts (out, first, last, binBegin, binEnd): while another convolver sums
        through the same response, copied from the shared transforms when they hold it, else
        made and shared; else made. */
    void sumProducts (const PartitionSpectra& spectra, float* out, size_t first, size_t last, size_t binBegin, size_t binEnd) noexcept;
    /** fft's inverse of packed: made into time, or a shared one of the same spectrum, valid
        until this or another convolver sharing it transforms again. */
    const float* transformOutput (PackedFft& fft, const float* packed, float* time) noexcept;
    /** Clears the line ahead up to end samples after the reset, where it was not yet cleared:
        the line is read and written there from now on. Once the whole line was cleared, reading
        it empties it behind the output. */
    void clearAheadUpTo (size_t end) noexcept;
    /** The runs' work for the block that starts now. */
    void runScheduled() noexcept;
    void processPart (const float* in, float* out, size_t numSamples) noexcept;

    double sampleRate = 0.0;
    size_t blockSize = 0;
    size_t inputPosition = 0, blocksDone = 0;
    size_t inputEnd = 0; // the input holds zeros from here on

    SharedTransforms* sharedTransforms = nullptr;
    std::shared_ptr<SharedTransforms::ResponseUse> responseUse; // the loaded response's there
    size_t partnerBlocksLeft = 0;                               // sums are shared while positive
    std::vector<std::unique_ptr<PackedFft>> ffts;               // one per partition size, the head's first

    PartitionSpectra head;
    AlignedFloats input, output, overlap; // the head's time samples: 2 B, 2 B and B
    AlignedFloats sum, tail;              // the head's summed spectra: all partitions, the older blocks'

    std::vector<ScheduledRun> runs;
    AlignedFloats runTime;                 // one run's 2 L time samples, in and out of its transforms
    AlignedFloats history, ahead;          // the latest input samples; output summed ahead of time
    size_t historyMask = 0, aheadMask = 0; // their lengths less one (powers of two)
    size_t aheadCleared = 0;               // the line ahead's samples cleared since the reset
};
