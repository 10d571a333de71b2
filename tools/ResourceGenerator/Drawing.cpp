/*
 * Shared drawing helpers: blank and scaled canvases, text turned into outlines, ring and arc
 * shapes, and operations on an image's alpha. Text goes from arrangeLine, which lays glyphs out on
 * a baseline at y = 0, through placeLine, which moves them into position, to a path; linePath runs
 * all three steps. Placement and measuring use the visible ink of the glyphs, not their advance
 * widths.
 */
#include "Drawing.h"

#include <cmath>

namespace trevask::resgen
{

// The image starts fully transparent, so callers can draw without clearing it first.
juce::Image makeImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// Lets drawing code work in 1x coordinates at any scale: a 30 x 30 canvas at scale 2 has 60 x 60
// pixels, and point (15, 15) lands on (30, 30). g draws into image, so image must be declared
// before g in the class.
ScaledCanvas::ScaledCanvas (int width, int height, int scale)
    : image (makeImage (width * scale, height * scale)),
      g (image)
{
    g.addTransform (juce::AffineTransform::scale ((float) scale));
}

// Each pass of the loop moves glyph i and all those after it, so the shifts add up: with a
// tracking of 2, glyph 3 is moved three times, by 6 in total.
juce::GlyphArrangement arrangeLine (const juce::String& text, const juce::Font& font, float trackingPixels)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    // Spread the letters: glyph i ends up i * tracking further right.
    for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
        glyphs.moveRangeOfGlyphs (i, -1, trackingPixels, 0.0f);

    return glyphs;
}

namespace
{
    // Measures the outlines themselves, so side bearings and trailing spaces do not count, and
    // text without ink gives an empty rectangle.
    juce::Rectangle<float> inkBounds (const juce::GlyphArrangement& glyphs)
    {
        juce::Path path;
        glyphs.createPath (path);
        return path.getBounds();
    }
}

float inkWidth (const juce::GlyphArrangement& glyphs)
{
    return inkBounds (glyphs).getWidth();
}

// Subtracting ink.getX() puts the ink, not the glyph origin, at the wanted edge. Ink 50 wide
// centred in x = 250, width = 140 starts at 295. Call it once per arrangement, since baselineY is
// added to the current position.
void placeLine (juce::GlyphArrangement& glyphs, float x, float width, float baselineY, juce::Justification justification)
{
    const auto ink = inkBounds (glyphs);
    float left = x;

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        left = x + (width - ink.getWidth()) * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        left = x + width - ink.getWidth();

    // Glyphs were laid out with their baseline at y = 0.
    glyphs.moveRangeOfGlyphs (0, -1, left - ink.getX(), baselineY);
}

juce::Path linePath (const juce::String& text, const juce::Font& font, float trackingPixels,
                     float x, float width, float baselineY, juce::Justification justification)
{
    auto glyphs = arrangeLine (text, font, trackingPixels);
    placeLine (glyphs, x, width, baselineY, justification);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

float capHeight (const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "H", 0.0f, 0.0f);
    return inkBounds (glyphs).getHeight();
}

float xHeight (const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "x", 0.0f, 0.0f);
    return inkBounds (glyphs).getHeight();
}

// Glyph outlines scale in proportion to the font height, so one measurement at 100 is enough: if H
// is 70 high there, a cap height of 14 needs a height of 20.
juce::Font fontWithCapHeight (Fonts::Face face, float capHeightPixels)
{
    const auto reference = Fonts::get (face, 100.0f);
    return Fonts::get (face, 100.0f * capHeightPixels / capHeight (reference));
}

juce::Path ringPath (juce::Point<float> centre, float outerRadius, float innerRadius)
{
    juce::Path path;
    path.addEllipse (centre.x - outerRadius, centre.y - outerRadius, outerRadius * 2.0f, outerRadius * 2.0f);
    path.addEllipse (centre.x - innerRadius, centre.y - innerRadius, innerRadius * 2.0f, innerRadius * 2.0f);
    // Even-odd filling turns the inner ellipse into a hole; with non-zero winding both ellipses
    // run the same way and the ring would be a solid disc.
    path.setUsingNonZeroWinding (false);
    return path;
}

// Angles are radians clockwise from the top, as in polar. The band reaches half the thickness to
// either side of radius, and its rounded ends extend past a0 and a1 by as much.
juce::Path arcBand (juce::Point<float> centre, float radius, float thickness, float a0, float a1)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, a0, a1, true);
    juce::Path band;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (band, arc);
    return band;
}

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

juce::Image whiteSilhouette (const juce::Image& image)
{
    auto result = makeImage (image.getWidth(), image.getHeight());
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            dst.setPixelColour (x, y, juce::Colours::white.withAlpha (src.getPixelColour (x, y).getAlpha()));

    return result;
}

// Eases from 0 at e0 to 1 at e1 and stays flat beyond them; the two must differ. With 0 and 4, x =
// 1 gives t = 0.25 and a result of about 0.156.
double smoothStep (double e0, double e1, double x)
{
    const auto t = juce::jlimit (0.0, 1.0, (x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

void featherEdges (juce::Image& image, float feather, bool left, bool top, bool right, bool bottom)
{
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
    const int w = image.getWidth(), h = image.getHeight();

    auto ramp = [feather] (double distance)
    {
        // distance is measured from the outer edge of the pixel row or column to its centre.
        return smoothStep (0.0, (double) feather, distance);
    };

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Starts as the product of the chosen edges' ramps. With a feather of 4, the outermost
            // column has distance 0.5 and a factor of about 0.04.
            double factor = 1.0;
            if (left)   factor *= ramp (x + 0.5);
            if (right)  factor *= ramp (w - x - 0.5);
            if (top)    factor *= ramp (y + 0.5);
            if (bottom) factor *= ramp (h - y - 0.5);

            // Rounded corners: where two feathered edges meet, use the distance to the corner circle.
            const auto cornerRadius = (double) feather;
            // dx and dy say how far the pixel lies inside a feathered side's corner zone, or 0.
            // Only when both are positive does the corner value replace the product: at feather 4
            // the corner pixel has 3.5 and 3.5, is 4.95 from the circle's centre and becomes
            // transparent.
            const double dx = left && x + 0.5 < cornerRadius ? cornerRadius - (x + 0.5)
                            : right && w - x - 0.5 < cornerRadius ? cornerRadius - (w - x - 0.5) : 0.0;
            const double dy = top && y + 0.5 < cornerRadius ? cornerRadius - (y + 0.5)
                            : bottom && h - y - 0.5 < cornerRadius ? cornerRadius - (h - y - 0.5) : 0.0;
            if (dx > 0.0 && dy > 0.0)
                factor = ramp (cornerRadius - std::sqrt (dx * dx + dy * dy));

            // Only alpha is scaled, and a factor from 0 to 1 cannot raise it, so the result fits a
            // byte.
            const auto colour = bitmap.getPixelColour (x, y);
            bitmap.setPixelColour (x, y, colour.withAlpha ((juce::uint8) juce::roundToInt (colour.getAlpha() * factor)));
        }
}

} // namespace trevask::resgen
