/*
 * Implements the stack blur. A compile-time table gives, per radius, a multiplier and shift that
 * stand in for dividing by the stack's weight. blurLine slides a triangular weighted window over
 * one row or column with any number of interleaved channels. apply clamps the radius, blurs every
 * row and then every column of the same bitmap data, reusing two scratch buffers for all lines.
 */
#include "ui/lookandfeel/StackBlur.h"

#include <array>
#include <vector>

namespace
{
/** Per radius r, (sum x multiplier) >> shift divides a stack sum by its weight (r + 1)^2: the
    shift is the smallest that puts the multiplier above 256, and the multiplier rounds up. */
struct DivisionTables
{
    std::array<juce::uint32, StackBlur::maxRadius + 1> multiplier {};
    std::array<juce::uint32, StackBlur::maxRadius + 1> shift {};
};

constexpr DivisionTables makeDivisionTables()
{
    DivisionTables tables;
    for (juce::uint32 r = 0; r <= StackBlur::maxRadius; ++r)
    {
        // For r = 2 the weight is 9; the smallest shift with 2^shift above 256 × 9 = 2304 is 12
        // (4096), and the multiplier is ceil(4096 / 9) = 456.
        const auto weight = (r + 1) * (r + 1);
        juce::uint32 shift = 0;
        while ((1u << shift) <= 256u * weight)
            ++shift;
        tables.shift[r] = shift;
        tables.multiplier[r] = ((1u << shift) + weight - 1) / weight;
    }
    return tables;
}

// constexpr, so the tables are built at compile time and the asserts below check them there.
constexpr auto divisionTables = makeDivisionTables();

// The published tables, spot-checked.
static_assert (divisionTables.multiplier[0] == 512 && divisionTables.shift[0] == 9);
static_assert (divisionTables.multiplier[2] == 456 && divisionTables.shift[2] == 12);
static_assert (divisionTables.multiplier[22] == 496 && divisionTables.shift[22] == 18);
static_assert (divisionTables.multiplier[62] == 265 && divisionTables.shift[62] == 20);
static_assert (divisionTables.multiplier[254] == 259 && divisionTables.shift[254] == 24);

/** Blurs one line of `count` pixels of `channels` bytes, `stride` bytes apart, in place. The
    line is read from a copy, so the running sums never see pixels already written. */
void blurLine (juce::uint8* first, int count, int stride, int channels, int radius, std::vector<juce::uint8>& line, std::vector<juce::uint32>& stack)
{
    // A sum divides by its weight through multiply and shift: at radius 2, nine pixels of 100 sum
    // to 900, and 900 × 456 >> 12 = 410400 >> 12 = 100.
    const auto multiplier = (juce::uint64) divisionTables.multiplier[(size_t) radius];
    const auto shift = divisionTables.shift[(size_t) radius];
    const int stackSize = 2 * radius + 1;
    const int last = count - 1;

    // The copy of the line lets the pass write results in place while still reading original
    // pixels.
    line.resize ((size_t) (count * channels));
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            line[(size_t) (i * channels + c)] = first[i * stride + c];

    const auto pixel = [&line, channels] (int i, int c) { return (juce::uint32) line[(size_t) (i * channels + c)]; };

    stack.resize ((size_t) (stackSize * channels));
    for (int c = 0; c < channels; ++c)
    {
        juce::uint32 sum = 0, sumIn = 0, sumOut = 0;

        // The stack starts centred on pixel 0, with the edge pixel repeated to the left.
        for (int i = 0; i <= radius; ++i)
        {
            stack[(size_t) (i * channels + c)] = pixel (0, c);
            sum += pixel (0, c) * (juce::uint32) (i + 1);
            sumOut += pixel (0, c);
        }
        for (int i = 1; i <= radius; ++i)
        {
            // A line shorter than the radius repeats its last pixel on the right.
            const auto p = pixel (juce::jmin (i, last), c);
            stack[(size_t) ((i + radius) * channels + c)] = p;
            sum += p * (juce::uint32) (radius + 1 - i);
            sumIn += p;
        }

        int stackPointer = radius;
        // incoming indexes the newest pixel on the right edge of the window; it stops at the last
        // pixel, so the edge pixel repeats past the end.
        int incoming = juce::jmin (radius, last);
        for (int x = 0; x < count; ++x)
        {
            first[x * stride + c] = (juce::uint8) (((juce::uint64) sum * multiplier) >> shift);

            // Each step drops the left half from sum, replaces the oldest slot with the next pixel
            // on the right, adds the new right half to sum, and moves the new centre from the
            // incoming half to the outgoing half.
            sum -= sumOut;
            // The oldest slot lies radius slots behind the centre, wrapped around the ring of
            // stackSize slots.
            auto stackStart = stackPointer + stackSize - radius;
            if (stackStart >= stackSize)
                stackStart -= stackSize;
            auto& leaving = stack[(size_t) (stackStart * channels + c)];
            sumOut -= leaving;

            if (incoming < last)
                ++incoming;
            leaving = pixel (incoming, c);
            sumIn += leaving;
            sum += sumIn;

            if (++stackPointer >= stackSize)
                stackPointer = 0;
            const auto centre = stack[(size_t) (stackPointer * channels + c)];
            sumOut += centre;
            sumIn -= centre;
        }
    }
}
} // namespace

void StackBlur::apply (juce::Image& image, int radius)
{
    if (! image.isValid())
        return;

    radius = juce::jlimit (minRadius, maxRadius, radius);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // One byte per channel, so the pixel stride is the channel count: 4 for ARGB, 3 for RGB, 1 for
    // a single-channel image.
    const int channels = pixels.pixelStride;
    std::vector<juce::uint8> line;
    std::vector<juce::uint32> stack;

    for (int y = 0; y < pixels.height; ++y)
        blurLine (pixels.getLinePointer (y), pixels.width, pixels.pixelStride, channels, radius, line, stack);

    // Columns run after rows, so each column reads the row-blurred values.
    for (int x = 0; x < pixels.width; ++x)
        blurLine (pixels.getPixelPointer (x, 0), pixels.height, pixels.lineStride, channels, radius, line, stack);
}
