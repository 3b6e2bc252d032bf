#include "dsp/cab/CabConvolver.h"

#include "dsp/shared/CpuDispatch.h"
#include "dsp/shared/SplitComplex.h"

#include <fftw3.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace
{
/** Serialises every FFTW planner call in the process, JUCE's included, from start-up on. */
const bool plannerMadeThreadSafe = [] {
    fftwf_make_planner_thread_safe();
    return true;
}();

constexpr size_t floatsPerVector = 16; // spectra start on 64-byte boundaries

size_t roundUpToVector (size_t n) noexcept
{
    return (n + floatsPerVector - 1) / floatsPerVector * floatsPerVector;
}

// The flags JUCE's FFT plans its real transforms with: the same flags and shapes give the same
// plans, and so the same samples.
constexpr unsigned planFlags = FFTW_UNALIGNED | FFTW_ESTIMATE;
} // namespace

struct CabConvolver::Plans
{
    fftwf_plan forward = nullptr, inverse = nullptr;

    ~Plans()
    {
        for (auto plan : { forward, inverse })
            if (plan != nullptr)
                fftwf_destroy_plan (plan);
    }
};

void CabConvolver::FreeAligned::operator() (float* p) const noexcept
{
    fftwf_free (p);
}

CabConvolver::AlignedFloats CabConvolver::allocate (size_t count)
{
    const auto n = std::max<size_t> (1, count);
    auto block = AlignedFloats (fftwf_alloc_real (n));
    std::fill (block.get(), block.get() + n, 0.0f);
    return block;
}

void CabConvolver::SharedTransforms::Entry::reserve (size_t fromCapacity, size_t toCapacity)
{
    from.resize (std::max (from.size(), fromCapacity));
    to.resize (std::max (to.size(), toCapacity));
    heldFftSize = 0;
}

bool CabConvolver::SharedTransforms::Entry::copyTo (float* result, const float* source, size_t length, size_t fftSize) const noexcept
{
    if (heldFftSize != fftSize || fromLength != length || std::memcmp (from.data(), source, length * sizeof (float)) != 0)
        return false;

    std::memcpy (result, to.data(), toLength * sizeof (float));
    return true;
}

void CabConvolver::SharedTransforms::Entry::keep (const float* source, size_t length, const float* result, size_t resultLength, size_t fftSize) noexcept
{
    if (length > from.size() || resultLength > to.size())
    {
        heldFftSize = 0;
        return;
    }

    std::memcpy (from.data(), source, length * sizeof (float));
    std::memcpy (to.data(), result, resultLength * sizeof (float));
    heldFftSize = fftSize;
    fromLength = length;
    toLength = resultLength;
}

void CabConvolver::SharedTransforms::reserve (size_t blockSize, size_t fftSize)
{
    input.reserve (blockSize, fftSize + 1);

    for (auto& entry : outputs)
        entry.reserve (fftSize + 1, fftSize);
}

CabConvolver::CabConvolver() = default;
CabConvolver::~CabConvolver() = default;

void CabConvolver::prepare (double newSampleRate, int maximumBlockSize)
{
    jassert (plannerMadeThreadSafe);
    sampleRate = newSampleRate;
    blockSize = (size_t) juce::nextPowerOfTwo (std::max (1, maximumBlockSize));
    fftSize = blockSize > 128 ? 2 * blockSize : 4 * blockSize;
    half = fftSize / 2;
    stride = roundUpToVector (fftSize + 1);

    input = allocate (fftSize);
    output = allocate (fftSize);
    overlap = allocate (fftSize);
    bins = allocate (2 * (half + 1));
    sum = allocate (stride);
    tail = allocate (stride);

    auto* complexBins = reinterpret_cast<fftwf_complex*> (bins.get());
    plans = std::make_unique<Plans>();
    plans->forward = fftwf_plan_dft_r2c_1d ((int) fftSize, input.get(), complexBins, planFlags);
    plans->inverse = fftwf_plan_dft_c2r_1d ((int) fftSize, complexBins, output.get(), planFlags);

    if (sharedTransforms != nullptr)
        sharedTransforms->reserve (blockSize, fftSize);

    numSegments = numInputSegments = 0;
    responseSpectra.reset();
    inputSpectra.reset();
    reset();
}

void CabConvolver::load (const CabResponse& response)
{
    if (plans == nullptr)
        return;

    // Flushed as on the audio thread, where JUCE's engine built its response.
    juce::ScopedNoDenormals noDenormals;
    const auto samples = response.atRate (sampleRate);
    const auto* ir = samples.getReadPointer (0);
    const auto length = (size_t) samples.getNumSamples();
    const auto segmentLength = fftSize - blockSize;

    numSegments = length / segmentLength + 1;
    numInputSegments = blockSize > 128 ? numSegments : 3 * numSegments;
    indexStep = numInputSegments / numSegments;
    responseSpectra = allocate (stride * numSegments);
    inputSpectra = allocate (stride * numInputSegments);

    auto segment = allocate (fftSize);

    for (size_t j = 0; j < numSegments; ++j)
    {
        const auto start = j * segmentLength;
        std::fill (segment.get(), segment.get() + fftSize, 0.0f);
        segment[0] = j == 0 ? 1.0f : 0.0f; // an empty response is a unit impulse
        std::copy (ir + start, ir + start + std::min (segmentLength, length - start), segment.get());
        forward (segment.get(), spectrum (responseSpectra, j));
    }

    reset();
}

void CabConvolver::reset() noexcept
{
    for (auto* buffer : { input.get(), output.get(), overlap.get() })
        if (buffer != nullptr)
            std::fill (buffer, buffer + fftSize, 0.0f);

    if (inputSpectra != nullptr)
        std::fill (inputSpectra.get(), inputSpectra.get() + stride * numInputSegments, 0.0f);

    currentSegment = 0;
    inputPosition = 0;
}

void CabConvolver::takeOverFrom (const CabConvolver& other) noexcept
{
    if (&other == this || fftSize != other.fftSize || numSegments != other.numSegments || numInputSegments != other.numInputSegments || numSegments == 0)
        return;

    for (auto [to, from] : { std::pair { input.get(), other.input.get() }, { output.get(), other.output.get() }, { overlap.get(), other.overlap.get() } })
        std::copy_n (from, fftSize, to);

    // The older blocks' sum holds while the current block fills.
    std::copy_n (other.tail.get(), stride, tail.get());
    std::copy_n (other.inputSpectra.get(), stride * numInputSegments, inputSpectra.get());
    currentSegment = other.currentSegment;
    inputPosition = other.inputPosition;
}

GALDREN_DISPATCHED void CabConvolver::process (const float* in, float* out, int numSamples) noexcept
{
    const auto total = (size_t) std::max (0, numSamples);

    if (numSegments == 0)
    {
        std::fill (out, out + total, 0.0f);
        return;
    }

    for (size_t done = 0; done < total;)
    {
        const auto count = std::min (total - done, blockSize - inputPosition);
        processPart (in + done, out + done, count);
        done += count;
    }
}

void CabConvolver::forward (const float* time, float* packed) noexcept
{
    // r2c does not write to its input (FFTW preserves it for out-of-place real-to-complex).
    fftwf_execute_dft_r2c (plans->forward, const_cast<float*> (time), reinterpret_cast<fftwf_complex*> (bins.get()));

    const auto* c = bins.get();
    for (size_t k = 0; k < half; ++k)
        packed[k] = c[2 * k];

    packed[half] = 0.0f;
    for (size_t k = 1; k < half; ++k)
        packed[half + k] = c[2 * k + 1];

    packed[fftSize] = c[fftSize];
}

void CabConvolver::inverse (const float* packed, float* time) noexcept
{
    auto* c = bins.get();
    c[0] = packed[0];
    c[1] = 0.0f;

    for (size_t k = 1; k < half; ++k)
    {
        c[2 * k] = packed[k];
        c[2 * k + 1] = packed[half + k];
    }

    c[fftSize] = packed[fftSize];
    c[fftSize + 1] = 0.0f;

    fftwf_execute_dft_c2r (plans->inverse, reinterpret_cast<fftwf_complex*> (c), time);

    const auto scale = 1.0f / (float) fftSize;
    for (size_t i = 0; i < fftSize; ++i)
        time[i] *= scale;
}

void CabConvolver::multiplyAdd (float* out, const float* acc, const float* a, const float* b) const noexcept
{
    SplitComplex::multiplyAdd (out, out + half, acc, acc + half, a, a + half, b, b + half, half);
    out[fftSize] = acc[fftSize] + a[fftSize] * b[fftSize];
}

void CabConvolver::multiply (float* out, const float* a, const float* b) const noexcept
{
    SplitComplex::multiply (out, out + half, a, a + half, b, b + half, half);
    out[fftSize] = 0.0f + a[fftSize] * b[fftSize];
}

void CabConvolver::transformInput (size_t filled, float* packed) noexcept
{
    if (sharedTransforms != nullptr && sharedTransforms->input.copyTo (packed, input.get(), filled, fftSize))
        return;

    forward (input.get(), packed);

    if (sharedTransforms != nullptr)
        sharedTransforms->input.keep (input.get(), filled, packed, fftSize + 1, fftSize);
}

void CabConvolver::transformOutput (const float* packed, float* time) noexcept
{
    if (sharedTransforms == nullptr)
    {
        inverse (packed, time);
        return;
    }

    for (const auto& entry : sharedTransforms->outputs)
        if (entry.copyTo (time, packed, fftSize + 1, fftSize))
            return;

    inverse (packed, time);

    auto& next = sharedTransforms->nextOutput;
    sharedTransforms->outputs[next].keep (packed, fftSize + 1, time, fftSize, fftSize);
    next = (next + 1) % sharedTransforms->outputs.size();
}

void CabConvolver::sumOlderBlocks() noexcept
{
    // The older blocks meet the later segments, in the order of a sum that starts from zeros.
    if (numSegments == 1)
    {
        std::fill (tail.get(), tail.get() + fftSize + 1, 0.0f);
        return;
    }

    auto index = currentSegment;

    for (size_t j = 1; j < numSegments; ++j)
    {
        index += indexStep;
        if (index >= numInputSegments)
            index -= numInputSegments;

        if (j == 1)
            multiply (tail.get(), spectrum (inputSpectra, index), spectrum (responseSpectra, j));
        else
            multiplyAdd (tail.get(), tail.get(), spectrum (inputSpectra, index), spectrum (responseSpectra, j));
    }
}

void CabConvolver::processPart (const float* in, float* out, size_t count) noexcept
{
    // Overlap-add: the block so far, transformed, meets the response's first segment; the older
    // blocks meet the later segments once per block, when the block starts.
    const auto blockStarts = inputPosition == 0;
    std::memmove (input.get() + inputPosition, in, count * sizeof (float));

    auto* current = spectrum (inputSpectra, currentSegment);
    transformInput (inputPosition + count, current);

    if (blockStarts)
        sumOlderBlocks();

    multiplyAdd (sum.get(), tail.get(), current, spectrum (responseSpectra, 0));
    transformOutput (sum.get(), output.get());

    for (size_t i = 0; i < count; ++i)
        out[i] = output[inputPosition + i] + overlap[inputPosition + i];

    inputPosition += count;

    if (inputPosition == blockSize)
    {
        // Only the block's own samples are ever written; the rest of the input stays zeros.
        std::fill (input.get(), input.get() + blockSize, 0.0f);
        inputPosition = 0;

        // The part of this block's result that reaches past the next block joins the overlap.
        for (size_t i = blockSize; i < fftSize - blockSize; ++i)
            output[i] += overlap[i];
        std::copy (output.get() + blockSize, output.get() + fftSize, overlap.get());

        currentSegment = currentSegment > 0 ? currentSegment - 1 : numInputSegments - 1;
    }
}
