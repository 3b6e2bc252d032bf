#pragma once

#include "dsp/cab/CabResponse.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

/** Zero-latency convolution of one mono signal with a cabinet response, uniformly partitioned and
    computed with FFTW.

    It gives juce::dsp::Convolution's samples bit for bit (a test holds it to that), with the work
    that class does around them left out: blocks of B = the prepared block size rounded up to a
    power of two, transforms of N = 4B up to B = 128 and 2B above, response segments of N - B
    samples, the same FFTW plans, the same order of every sum, and the inverse scaled by 1 / N
    after it. Each call transforms the part of the current block it has, so the output is never
    late. The response is taken to the host's rate as that class takes it (CabResponse::atRate),
    so a cab's level does not follow the rate.

    A spectrum of N points is kept packed in N + 1 floats: the real parts of bins 0 .. N/2 - 1,
    their imaginary parts (bin 0's held at 0), then the real part of bin N/2. The multiply and
    add over the segments runs on the two halves as split arrays (SplitComplex).

    Convolvers may share their transforms (SharedTransforms): one about to transform what another
    has just transformed copies the result instead.

    prepare() and load() allocate and plan (message thread, never while process() runs on this
    object); reset() and process() run on the audio thread without allocating. FFTW's planner is
    made safe for use from several threads, JUCE's FFT included, at start-up. */
class CabConvolver
{
public:
    /** Transforms made by the convolvers that share it, each kept with what it was made of, so
        that a convolver about to make the same transform copies it instead. A transform depends
        on its input alone: the input transform on the block's samples so far (the rest of its
        input is zeros), the output transform on the summed spectrum. Both cabs of a chain hear
        the same signal, and the two chains do while both sides of the input are the same; the
        same cab on both sides then sums the same spectra too. Used on the audio thread by the
        convolvers' process(); sized by their prepare(), while none of them processes. */
    class SharedTransforms
    {
    public:
        SharedTransforms() = default;
        SharedTransforms (const SharedTransforms&) = delete;
        SharedTransforms& operator= (const SharedTransforms&) = delete;

    private:
        friend class CabConvolver;

        /** One transform: the first fromLength floats of from gave the toLength floats of to. */
        struct Entry
        {
            void reserve (size_t fromCapacity, size_t toCapacity);
            /** Copies the transform into result when it was made of source's length floats at fftSize. */
            bool copyTo (float* result, const float* source, size_t length, size_t fftSize) const noexcept;
            void keep (const float* source, size_t length, const float* result, size_t resultLength, size_t fftSize) noexcept;

            std::vector<float> from, to;
            size_t heldFftSize = 0, fromLength = 0, toLength = 0; // heldFftSize 0: holds nothing
        };

        void reserve (size_t blockSize, size_t fftSize);

        Entry input;
        std::array<Entry, 4> outputs; // the last output transforms, oldest replaced first
        size_t nextOutput = 0;
    };

    CabConvolver();
    ~CabConvolver();
    CabConvolver (const CabConvolver&) = delete;
    CabConvolver& operator= (const CabConvolver&) = delete;

    /** The rate and the longest block process() will get; drops any loaded response. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Takes the response to the prepared rate, cuts it into segments and transforms them; clears
        the running state. Without a prepare() first it does nothing. */
    void load (const CabResponse& response);

    void reset() noexcept;

    /** Takes over the other convolver's running state (what it has heard and where it stands in
        its block), so that both give the same samples for the same input from here on. Only
        between convolvers prepared alike that hold responses of the same length; else nothing
        changes. Audio thread, no allocation. */
    void takeOverFrom (const CabConvolver& other) noexcept;

    /** Convolves numSamples samples, any number, in parts of at most a block; in and out may be
        the same. Silence while nothing is loaded. */
    void process (const float* in, float* out, int numSamples) noexcept;

    bool isLoaded() const noexcept { return numSegments > 0; }

    /** Shares transforms through shared (not owned; null: none), from the next prepare() on.
        Call while no convolver sharing it processes. */
    void shareTransformsThrough (SharedTransforms* shared) noexcept { sharedTransforms = shared; }

private:
    struct Plans;
    struct FreeAligned
    {
        void operator() (float* p) const noexcept;
    };
    using AlignedFloats = std::unique_ptr<float[], FreeAligned>;

    static AlignedFloats allocate (size_t count);

    float* spectrum (const AlignedFloats& spectra, size_t index) const noexcept { return spectra.get() + index * stride; }

    /** time (N samples, left as they are) to a packed spectrum. */
    void forward (const float* time, float* packed) noexcept;
    /** A packed spectrum to N samples scaled by 1 / N. */
    void inverse (const float* packed, float* time) noexcept;
    /** out = acc + a x b, packed spectra; out may be acc. */
    void multiplyAdd (float* out, const float* acc, const float* a, const float* b) const noexcept;
    /** out = a x b as multiplyAdd gives it onto zeros. */
    void multiply (float* out, const float* a, const float* b) const noexcept;
    /** The input's transform (its first filled samples, zeros after them) into packed: copied
        from the shared transform when that holds the same samples, else made and shared. */
    void transformInput (size_t filled, float* packed) noexcept;
    /** inverse(), or the copy of a shared one of the same spectrum. */
    void transformOutput (const float* packed, float* time) noexcept;
    /** tail = the older blocks times the later response segments. */
    void sumOlderBlocks() noexcept;
    void processPart (const float* in, float* out, size_t numSamples) noexcept;

    double sampleRate = 0.0;
    size_t blockSize = 0, fftSize = 0, half = 0, stride = 0; // stride: N + 1 rounded up to whole vectors
    size_t numSegments = 0, numInputSegments = 0, indexStep = 1;
    size_t currentSegment = 0, inputPosition = 0;

    SharedTransforms* sharedTransforms = nullptr;
    std::unique_ptr<Plans> plans;
    AlignedFloats input, output, overlap;        // N samples each
    AlignedFloats bins;                          // N / 2 + 1 interleaved complex values, FFTW's side
    AlignedFloats sum, tail;                     // one packed spectrum each
    AlignedFloats responseSpectra, inputSpectra; // numSegments and numInputSegments packed spectra
};
