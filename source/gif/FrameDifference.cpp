#include "FrameDifference.h"

#include <vector>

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

    /** The first and one past the last column of a row that differ; empty when none does. */
    juce::Range<int> findDifferingColumns (const PlacedPicture& first, const PlacedPicture& second, int y, juce::Range<int> columns)
    {
        int left = columns.getEnd(), right = columns.getStart();

        for (int x = columns.getStart(); x < columns.getEnd(); ++x)
        {
            if (first.at (x, y) != second.at (x, y))
            {
                left = juce::jmin (left, x);
                right = x + 1;
            }
        }

        return left < right ? juce::Range<int> (left, right) : juce::Range<int>();
    }
}

// The animation's changes are round: bands follow their outline much closer than one rectangle does.
juce::RectangleList<int> findDifferingBands (const juce::Image& a, juce::Point<int> aPosition,
                                             const juce::Image& b, juce::Point<int> bPosition,
                                             int bandHeight, int margin)
{
    jassert (bandHeight > 0 && margin >= 0);

    const PlacedPicture first (a, aPosition), second (b, bPosition);
    const auto both = first.bounds.getUnion (second.bounds);
    const auto columns = both.getHorizontalRange();

    std::vector<juce::Range<int>> differingColumns ((size_t) both.getHeight());

    for (int y = both.getY(); y < both.getBottom(); ++y)
        differingColumns[(size_t) (y - both.getY())] = findDifferingColumns (first, second, y, columns);

    juce::RectangleList<int> bands;

    for (int top = both.getY() - margin; top < both.getBottom() + margin; top += bandHeight)
    {
        // The rows whose differing pixels reach into this band through the margin.
        const auto rows = juce::Range<int> (top - margin, top + bandHeight + margin).getIntersectionWith (both.getVerticalRange());
        juce::Range<int> span;

        for (int y = rows.getStart(); y < rows.getEnd(); ++y)
            if (const auto row = differingColumns[(size_t) (y - both.getY())]; ! row.isEmpty())
                span = span.isEmpty() ? row : span.getUnionWith (row);

        if (! span.isEmpty())
            bands.addWithoutMerging ({ span.getStart() - margin, top, span.getLength() + 2 * margin, bandHeight });
    }

    bands.consolidate();
    return bands;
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
