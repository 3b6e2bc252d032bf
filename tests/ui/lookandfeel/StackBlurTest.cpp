/*
 * Tests StackBlur::apply on the three JUCE pixel formats. noiseImage fills every channel byte with
 * repeatable random values. byteAt reads one channel along a one pixel wide or one pixel high
 * image, so the parameterised line test can compare each output byte with a triangle filter
 * computed in double precision. Other tests check that a flat image comes out unchanged, that a
 * single premultiplied point spreads symmetrically and stays premultiplied, and that out-of-range
 * radii act like the nearest allowed radius.
 */
#include "support/PixelChecks.h"
#include "ui/lookandfeel/StackBlur.h"

#include <gtest/gtest.h>

namespace
{
struct FormatCase
{
    const char* name;
    juce::Image::PixelFormat format;
};

const FormatCase formats[] = {
    { "ARGB", juce::Image::ARGB },
    { "RGB", juce::Image::RGB },
    { "SingleChannel", juce::Image::SingleChannel },
};

/** Pseudo-random bytes in every channel. */
juce::Image noiseImage (juce::Image::PixelFormat format, int width, int height)
{
    // The image is not cleared: the loop below writes every pixel byte, since width times
    // pixelStride covers each channel of each pixel on a row.
    juce::Image image (format, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    // A fixed seed makes every run blur the same noise.
    juce::Random random (7);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * pixels.pixelStride; ++i)
            pixels.getLinePointer (y)[i] = (juce::uint8) random.nextInt (256);
    return image;
}

/** The byte of channel c at position i of the single row or column of a line image. */
int byteAt (const juce::Image::BitmapData& pixels, int i, int c)
{
    // A width of 1 means a column, so the position runs down y; otherwise it runs along x.
    return pixels.width == 1 ? pixels.getPixelPointer (0, i)[c] : pixels.getPixelPointer (i, 0)[c];
}

class StackBlurFormat : public ::testing::TestWithParam<FormatCase>
{
};

// Along a line the stack blur is a triangle filter of weights r + 1 - |k| over the edge-extended
// line, divided by (r + 1)^2 through a multiply and shift that can only round down.
TEST_P (StackBlurFormat, LinesFollowTheTriangleFilter)
{
    // The lines are 97 long, so even radius 40 runs off both ends and exercises the edge
    // extension.
    for (int radius : { 2, 7, 40 })
        for (juce::Point<int> size : { juce::Point<int> (97, 1), juce::Point<int> (1, 97) })
        {
            const auto original = noiseImage (GetParam().format, size.x, size.y);
            auto blurred = original.createCopy();
            StackBlur::apply (blurred, radius);

            const juce::Image::BitmapData in (original, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData out (blurred, juce::Image::BitmapData::readOnly);
            const int length = juce::jmax (size.x, size.y);
            int worst = 0;
            for (int i = 0; i < length; ++i)
                for (int c = 0; c < in.pixelStride; ++c)
                {
                    double sum = 0.0;
                    for (int k = -radius; k <= radius; ++k)
                        sum += (radius + 1 - std::abs (k)) * byteAt (in, juce::jlimit (0, length - 1, i + k), c);
                    // The weights sum to (r + 1)^2: for r = 2 they are 1, 2, 3, 2, 1, which make
                    // 9.
                    const auto expected = sum / ((radius + 1) * (radius + 1));
                    // The blur rounds down, so a byte may sit up to one below the exact value.
                    // Taking the ceiling of the absolute error lets a difference of exactly 1 pass
                    // but not 1.01.
                    worst = juce::jmax (worst, (int) std::ceil (std::abs (byteAt (out, i, c) - expected)));
                }
            EXPECT_LE (worst, 1) << "radius " << radius << ", " << size.x << " x " << size.y;
        }
}

TEST_P (StackBlurFormat, LeavesAnEvenImageAlone)
{
    auto image = juce::Image (GetParam().format, 40, 30, false);
    image.clear (image.getBounds(), juce::Colour (0xff5a7b9c));
    const auto original = image.createCopy();
    // Radius 254, the largest allowed, is far wider than the 40 by 30 image, yet every byte must
    // come out as it went in.
    StackBlur::apply (image, 254);
    EXPECT_TRUE (imagesMatch (image, original));
}

// The name generator labels each instance ARGB, RGB or SingleChannel instead of by index.
INSTANTIATE_TEST_SUITE_P (StackBlur, StackBlurFormat, ::testing::ValuesIn (formats), [] (const auto& info) { return std::string (info.param.name); });

TEST (StackBlur, SpreadsAPremultipliedPointEvenlyAndStaysPremultiplied)
{
    constexpr int radius = 6;
    // The image starts cleared, so every pixel but the centre one is transparent.
    juce::Image image (juce::Image::ARGB, 41, 41, true);
    image.setPixelAt (20, 20, juce::Colour (0xffff8000));
    StackBlur::apply (image, radius);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
        {
            // An ARGB image stores premultiplied PixelARGB values, so colour channels are read raw
            // and compared with alpha.
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // The point is at the centre of a 41 by 41 image, so a symmetric blur makes each pixel
            // equal to its reflection through 20, 20.
            const auto* mirrored = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (40 - x, 40 - y));
            ASSERT_EQ (p->getNativeARGB(), mirrored->getNativeARGB()) << x << ", " << y;
            ASSERT_LE (p->getRed(), p->getAlpha());
            ASSERT_LE (p->getGreen(), p->getAlpha());
            // Anything outside the square of half-width radius must stay transparent, corners of
            // the square included.
            if (std::abs (x - 20) > radius || std::abs (y - 20) > radius)
            {
                ASSERT_EQ (p->getAlpha(), 0) << x << ", " << y;
            }
        }
    EXPECT_GT (pixels.getPixelColour (20, 20).getAlpha(), 0);
}

TEST (StackBlur, RadiusIsClampedTo2Through254)
{
    const auto original = noiseImage (juce::Image::ARGB, 23, 17);
    // −3 and 1 must act as 2, and 1000 as 254.
    const std::pair<int, int> clamps[] = { { -3, 2 }, { 1, 2 }, { 1000, 254 } };
    for (auto [asked, used] : clamps)
    {
        auto a = original.createCopy(), b = original.createCopy();
        StackBlur::apply (a, asked);
        StackBlur::apply (b, used);
        EXPECT_TRUE (imagesMatch (a, b)) << asked;
    }
}
} // namespace
