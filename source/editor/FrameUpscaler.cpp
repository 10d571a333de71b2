#include "FrameUpscaler.h"

#include <cstring>

namespace
{
    inline juce::uint8 leanTowards (juce::uint16 centre, juce::uint16 neighbour) noexcept
    {
        return (juce::uint8) ((3 * centre + neighbour + 8) >> 4);
    }

    /** One output row: the two source rows already blended vertically (3 × near + far, in quarters),
        then each pixel split into two, leaning left and right (the same 3 : 1 again, so sixteenths).
        Both halves are worked out as flat runs of channels, which the compiler turns into vector
        code, and only then interleaved pixel by pixel. */
    template <int stride>
    void writeRow (const juce::uint16* blended, juce::uint8* leaningLeft, juce::uint8* leaningRight,
                   juce::uint8* out, int width) noexcept
    {
        const auto count = width * stride;

        for (int c = 0; c < stride; ++c)   // the edge pixels repeat themselves
        {
            leaningLeft[c] = leanTowards (blended[c], blended[c]);
            leaningRight[count - stride + c] = leanTowards (blended[count - stride + c], blended[count - stride + c]);
        }

        for (int i = stride; i < count; ++i)
            leaningLeft[i] = leanTowards (blended[i], blended[i - stride]);

        for (int i = 0; i < count - stride; ++i)
            leaningRight[i] = leanTowards (blended[i], blended[i + stride]);

        for (int x = 0; x < width; ++x)
        {
            std::memcpy (out + 2 * x * stride, leaningLeft + x * stride, stride);
            std::memcpy (out + (2 * x + 1) * stride, leaningRight + x * stride, stride);
        }
    }

    void blendRows (const juce::uint8* nearRow, const juce::uint8* farRow, juce::uint16* blended, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            blended[i] = (juce::uint16) (3 * nearRow[i] + farRow[i]);
    }

    template <int stride>
    void upscaleRows (const juce::Image::BitmapData& source, const juce::Image::BitmapData& target,
                      juce::uint16* blended, juce::uint8* leaningLeft, juce::uint8* leaningRight, int width, int height) noexcept
    {
        const auto count = width * stride;

        for (int y = 0; y < height; ++y)
        {
            const auto* row = source.getLinePointer (y);

            // Output row 2y leans towards the row above, 2y + 1 towards the row below; the edges repeat.
            blendRows (row, source.getLinePointer (juce::jmax (0, y - 1)), blended, count);
            writeRow<stride> (blended, leaningLeft, leaningRight, target.getLinePointer (2 * y), width);

            blendRows (row, source.getLinePointer (juce::jmin (height - 1, y + 1)), blended, count);
            writeRow<stride> (blended, leaningLeft, leaningRight, target.getLinePointer (2 * y + 1), width);
        }
    }
}

juce::Image FrameUpscaler::upscale (const juce::Image& picture)
{
    const auto format = picture.getFormat();
    jassert (format == juce::Image::ARGB || format == juce::Image::RGB);

    const auto width = picture.getWidth(), height = picture.getHeight();

    if (! buffer.isValid() || buffer.getFormat() != format || buffer.getWidth() < 2 * width || buffer.getHeight() < 2 * height)
        buffer = juce::Image (format, juce::jmax (2 * width, buffer.getWidth()), juce::jmax (2 * height, buffer.getHeight()),
                              false, juce::SoftwareImageType());

    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (buffer, 0, 0, 2 * width, 2 * height, juce::Image::BitmapData::writeOnly);

    // Premultiplied bytes, each channel interpolated alike.
    const auto count = (size_t) (width * source.pixelStride);

    if (blendedRow.size() < count)
    {
        blendedRow.resize (count);
        leaningLeftRow.resize (count);
        leaningRightRow.resize (count);
    }

    if (source.pixelStride == 4)
        upscaleRows<4> (source, target, blendedRow.data(), leaningLeftRow.data(), leaningRightRow.data(), width, height);
    else
        upscaleRows<3> (source, target, blendedRow.data(), leaningLeftRow.data(), leaningRightRow.data(), width, height);

    return buffer.getClippedImage ({ 0, 0, 2 * width, 2 * height });
}
