#include "FrameUpscaler.h"

#include <cstring>

namespace
{
    // One pixel's channels plus one spare element: whole 8-byte moves, for three channels as for four.
    constexpr int pixelSlack = 1;

    /** Source row to twice its width between two columns, each channel as 3 × itself + its neighbour
        on the side the new pixel leans to (the edge pixels count themselves as that neighbour). Both halves are
        worked out as flat runs of channels, which the compiler turns into vector code, and only
        then interleaved pixel by pixel. */
    template <int stride>
    void widenRow (const juce::uint8* row, juce::uint16* leaningLeft, juce::uint16* leaningRight,
                   juce::uint16* widened, int width, int left, int right) noexcept
    {
        const auto count = width * stride;
        const auto begin = left * stride, end = right * stride;

        const auto lastPixel = count - stride;

        for (int i = begin; i < juce::jmin (end, stride); ++i)
            leaningLeft[i] = (juce::uint16) (4 * row[i]);

        for (int i = juce::jmax (begin, stride); i < end; ++i)
            leaningLeft[i] = (juce::uint16) (3 * row[i] + row[i - stride]);

        for (int i = begin; i < juce::jmin (end, lastPixel); ++i)
            leaningRight[i] = (juce::uint16) (3 * row[i] + row[i + stride]);

        for (int i = juce::jmax (begin, lastPixel); i < end; ++i)
            leaningRight[i] = (juce::uint16) (4 * row[i]);

        // Four elements at a time: with three channels the spare one is overwritten by the next pixel.
        for (int x = left; x < right; ++x)
        {
            std::memcpy (widened + 2 * x * stride, leaningLeft + x * stride, 4 * sizeof (juce::uint16));
            std::memcpy (widened + (2 * x + 1) * stride, leaningRight + x * stride, 4 * sizeof (juce::uint16));
        }
    }

    /** One output row: 3 × the widened row it comes from + the one above or below, in sixteenths. */
    void mixRows (const juce::uint16* nearRow, const juce::uint16* farRow, juce::uint8* out, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            out[i] = (juce::uint8) ((juce::uint16) (3 * nearRow[i] + farRow[i] + 8) >> 4);
    }

    template <int stride>
    void upscaleRows (const juce::Image::BitmapData& source, const juce::Image::BitmapData& target,
                      juce::uint16* leaningLeft, juce::uint16* leaningRight, juce::uint16* widenedRows,
                      int width, int height, juce::Rectangle<int> part) noexcept
    {
        const auto wideCount = 2 * width * stride;
        const auto rowSpacing = wideCount + pixelSlack;
        const auto begin = 2 * part.getX() * stride, count = 2 * part.getWidth() * stride;
        const auto widened = [=] (int y) { return widenedRows + (y % 3) * rowSpacing; };
        const auto widen = [&] (int y)
        {
            widenRow<stride> (source.getLinePointer (y), leaningLeft, leaningRight, widened (y), width, part.getX(), part.getRight());
        };

        if (part.getY() > 0)
            widen (part.getY() - 1);

        widen (part.getY());

        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            if (y + 1 < height)
                widen (y + 1);

            // Output row 2y leans towards the row above, 2y + 1 towards the row below; the edges repeat.
            const auto* row = widened (y);
            mixRows (row + begin, (y > 0 ? widened (y - 1) : row) + begin, target.getLinePointer (2 * y) + begin, count);
            mixRows (row + begin, (y + 1 < height ? widened (y + 1) : row) + begin, target.getLinePointer (2 * y + 1) + begin, count);
        }
    }
}

juce::Image FrameUpscaler::upscale (const juce::Image& picture)
{
    return upscale (picture, picture.getBounds());
}

juce::Image FrameUpscaler::upscale (const juce::Image& picture, juce::Rectangle<int> partToDouble)
{
    return upscale (picture, juce::RectangleList<int> (partToDouble));
}

juce::Image FrameUpscaler::upscale (const juce::Image& picture, const juce::RectangleList<int>& partsToDouble)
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
    const auto rowSpacing = 2 * count + pixelSlack;

    if (leaningLeftRow.size() < count + pixelSlack)
    {
        leaningLeftRow.resize (count + pixelSlack);
        leaningRightRow.resize (count + pixelSlack);
    }

    if (widenedRows.size() < 3 * rowSpacing)
        widenedRows.resize (3 * rowSpacing);

    for (const auto& partToDouble : partsToDouble)
    {
        const auto part = partToDouble.getIntersection (picture.getBounds());

        if (part.isEmpty())
            continue;

        if (source.pixelStride == 4)
            upscaleRows<4> (source, target, leaningLeftRow.data(), leaningRightRow.data(), widenedRows.data(), width, height, part);
        else
            upscaleRows<3> (source, target, leaningLeftRow.data(), leaningRightRow.data(), widenedRows.data(), width, height, part);
    }

    return buffer.getClippedImage ({ 0, 0, 2 * width, 2 * height });
}
