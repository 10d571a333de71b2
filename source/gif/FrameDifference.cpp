#include "FrameDifference.h"

namespace jif
{

namespace
{
    /** Reads a picture as the screen shows it: its pixels where it lies, black elsewhere. */
    class PlacedPicture
    {
    public:
        PlacedPicture (const juce::Image& picture, juce::Point<int> position)
            : pixels (picture, juce::Image::BitmapData::readOnly),
              bounds (position.x, position.y, picture.getWidth(), picture.getHeight())
        {
            jassert (picture.getFormat() == juce::Image::RGB);
        }

        /** The pixel's three bytes at a point of the screen, as one number. */
        juce::uint32 at (int x, int y) const noexcept
        {
            if (! bounds.contains (x, y))
                return 0;

            const auto* p = pixels.getPixelPointer (x - bounds.getX(), y - bounds.getY());
            return (juce::uint32) p[0] | (juce::uint32) p[1] << 8 | (juce::uint32) p[2] << 16;
        }

        const juce::Image::BitmapData pixels;
        const juce::Rectangle<int> bounds;
    };
}

juce::Rectangle<int> findDifferingArea (const juce::Image& a, juce::Point<int> aPosition,
                                        const juce::Image& b, juce::Point<int> bPosition)
{
    const PlacedPicture first (a, aPosition), second (b, bPosition);
    const auto both = first.bounds.getUnion (second.bounds);
    int left = both.getRight(), right = both.getX(), top = both.getBottom(), bottom = both.getY();

    for (int y = both.getY(); y < both.getBottom(); ++y)
    {
        for (int x = both.getX(); x < both.getRight(); ++x)
        {
            if (first.at (x, y) != second.at (x, y))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x + 1);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y + 1);
            }
        }
    }

    return left < right ? juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom) : juce::Rectangle<int>();
}

bool hasBlackBorder (const juce::Image& picture)
{
    const PlacedPicture placed (picture, {});
    const auto w = picture.getWidth(), h = picture.getHeight();

    for (int x = 0; x < w; ++x)
        if (placed.at (x, 0) != 0 || placed.at (x, h - 1) != 0)
            return false;

    for (int y = 0; y < h; ++y)
        if (placed.at (0, y) != 0 || placed.at (w - 1, y) != 0)
            return false;

    return true;
}

} // namespace jif
