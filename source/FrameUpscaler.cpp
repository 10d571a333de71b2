/*
 * Doubles a picture's width and height with smooth interpolation, in integer arithmetic. For each
 * source row, upscale's row loop makes two output rows: it first blends the row with a vertical
 * neighbour into 16-bit sums, then splits each blended pixel into a left and a right one. The
 * output buffer and the row of sums are kept between calls and grow when a picture needs more
 * room.
 */
#include "FrameUpscaler.h"

namespace
{
    /** One output row: the two source rows already blended vertically (3 × near + far, in quarters),
        then each pixel split into two, leaning left and right (the same 3 : 1 again, so sixteenths). */
    template <int stride>
    inline void writePixelPair (const juce::uint16* left, const juce::uint16* centre, const juce::uint16* right, juce::uint8* out) noexcept
    {
        for (int c = 0; c < stride; ++c)
        {
            // The 8 rounds to nearest before the division by 16. With sums of 400 at the centre
            // and 800 on the left (bytes 100 and 200), (1200 + 800 + 8) >> 4 gives 125. The
            // largest sum, 1020, gives 4088 >> 4 = 255, so the cast never wraps.
            out[c]          = (juce::uint8) ((3 * centre[c] + left[c] + 8) >> 4);
            out[stride + c] = (juce::uint8) ((3 * centre[c] + right[c] + 8) >> 4);
        }
    }

    template <int stride>
    void writeRow (const juce::uint16* blended, juce::uint8* out, int width) noexcept
    {
        // A single pixel has no neighbours: the edge calls below would read outside the row.
        if (width == 1)
        {
            writePixelPair<stride> (blended, blended, blended, out);
            return;
        }

        // The edge pixels repeat themselves; the loop between them needs no bounds checks.
        writePixelPair<stride> (blended, blended, blended + stride, out);

        for (int x = 1; x < width - 1; ++x)
            writePixelPair<stride> (blended + (x - 1) * stride, blended + x * stride, blended + (x + 1) * stride, out + 2 * x * stride);

        const auto last = width - 1;
        writePixelPair<stride> (blended + (last - 1) * stride, blended + last * stride, blended + last * stride, out + 2 * last * stride);
    }

    // Leaves the sums undivided, at most 4 × 255 = 1020, so rounding happens just once, in
    // writePixelPair.
    void blendRows (const juce::uint8* nearRow, const juce::uint8* farRow, juce::uint16* blended, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            blended[i] = (juce::uint16) (3 * nearRow[i] + farRow[i]);
    }

    template <int stride>
    void upscaleRows (const juce::Image::BitmapData& source, const juce::Image::BitmapData& target,
                      std::vector<juce::uint16>& blended, int width, int height) noexcept
    {
        const auto count = width * stride;

        for (int y = 0; y < height; ++y)
        {
            const auto* row = source.getLinePointer (y);

            // Output row 2y leans towards the row above, 2y + 1 towards the row below; the edges repeat.
            blendRows (row, source.getLinePointer (juce::jmax (0, y - 1)), blended.data(), count);
            writeRow<stride> (blended.data(), target.getLinePointer (2 * y), width);

            blendRows (row, source.getLinePointer (juce::jmin (height - 1, y + 1)), blended.data(), count);
            writeRow<stride> (blended.data(), target.getLinePointer (2 * y + 1), width);
        }
    }
}

juce::Image FrameUpscaler::upscale (const juce::Image& picture)
{
    const auto format = picture.getFormat();
    jassert (format == juce::Image::ARGB || format == juce::Image::RGB);

    const auto width = picture.getWidth(), height = picture.getHeight();

    // Takes the larger of old and new in each direction: after a 100 × 50 picture, a 60 × 80 one
    // makes the buffer 200 × 160. It starts uncleared, since every pixel of the returned area gets
    // written.
    if (! buffer.isValid() || buffer.getFormat() != format || buffer.getWidth() < 2 * width || buffer.getHeight() < 2 * height)
        buffer = juce::Image (format, juce::jmax (2 * width, buffer.getWidth()), juce::jmax (2 * height, buffer.getHeight()),
                              false, juce::SoftwareImageType());

    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (buffer, 0, 0, 2 * width, 2 * height, juce::Image::BitmapData::writeOnly);

    // Premultiplied bytes, each channel interpolated alike.
    if (blendedRow.size() < (size_t) (width * source.pixelStride))
        blendedRow.resize ((size_t) (width * source.pixelStride));

    if (source.pixelStride == 4)
        upscaleRows<4> (source, target, blendedRow, width, height);
    else
        upscaleRows<3> (source, target, blendedRow, width, height);

    // The result shares the buffer's pixels, so a later call that reuses the buffer overwrites it.
    return buffer.getClippedImage ({ 0, 0, 2 * width, 2 * height });
}
