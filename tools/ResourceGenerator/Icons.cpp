#include "Icons.h"

#include "Drawing.h"

namespace trevask::resgen
{

namespace
{
    constexpr int iconSize = 20;
    const juce::Point<float> iconCentre { 10.0f, 10.0f };

    /** The common ring of the 20 x 20 buttons: outer edge 0.3 px inside the picture, 1.5 px wide. */
    juce::Path iconRing()
    {
        return ringPath (iconCentre, 9.7f, 8.2f);
    }

    juce::Image whiteShape (const juce::Path& shape, int width, int height, int scale)
    {
        ScaledCanvas canvas (width, height, scale);
        canvas.g.setColour (juce::Colours::white);
        canvas.g.fillPath (shape);
        return canvas.image;
    }
}

RgbaPixels presetArrowIcon (bool pointsRight, int scale)
{
    // A triangle with slightly rounded corners whose centroid sits on the ring's centre.
    juce::Path triangle;
    triangle.addTriangle (6.0f, 10.0f, 12.3f, 6.1f, 12.3f, 13.9f);
    triangle = triangle.createPathWithRoundedCorners (0.9f);
    const auto centroidX = (6.0f + 12.3f + 12.3f) / 3.0f;
    triangle.applyTransform (juce::AffineTransform::translation (iconCentre.x - centroidX, 0.0f));

    if (pointsRight)
        triangle.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, iconCentre.x, iconCentre.y));

    ScaledCanvas canvas (iconSize, iconSize, scale);
    canvas.g.setColour (juce::Colours::white);
    canvas.g.fillPath (iconRing());
    canvas.g.fillPath (triangle);
    return colourMask (canvas.image, colours::white);
}

RgbaPixels helpIcon (int scale)
{
    const auto font = fontWithCapHeight (Fonts::Face::sansBold, 9.6f);
    auto glyph = linePath ("?", font, 0.0f, 0.0f, (float) iconSize, 0.0f, juce::Justification::horizontallyCentred);

    // Centre the question mark's ink on the ring's centre (its dot makes it look low, so lift it by 0.2 px).
    const auto ink = glyph.getBounds();
    glyph.applyTransform (juce::AffineTransform::translation (iconCentre.x - ink.getCentreX(),
                                                              iconCentre.y - 0.2f - ink.getCentreY()));
    ScaledCanvas canvas (iconSize, iconSize, scale);
    canvas.g.setColour (juce::Colours::white);
    canvas.g.fillPath (iconRing());
    canvas.g.fillPath (glyph);
    return colourMask (canvas.image, colours::white);
}

juce::Image switchWordMask (const juce::String& word, int width, int height, int scale)
{
    // Both switch words share one size and spacing: capitals 9 px tall, their baseline on a whole pixel,
    // centred vertically and horizontally in the picture.
    const auto font = fontWithCapHeight (Fonts::Face::sansBold, 9.0f);
    const float baseline = std::floor ((float) height * 0.5f + 4.5f);
    const auto path = linePath (word, font, 1.3f, 0.0f, (float) width, baseline, juce::Justification::horizontallyCentred);
    return whiteShape (path, width, height, scale);
}

juce::Image histogramIconMask()
{
    auto image = makeImage (iconSize, iconSize);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillPath (iconRing());

    // Five bars, bottom-aligned, like the columns of a level histogram.
    const float heights[] = { 3.5f, 7.0f, 9.5f, 6.0f, 4.5f };
    const float barWidth = 1.6f, gap = 0.8f;
    const float totalWidth = 5.0f * barWidth + 4.0f * gap;
    float x = iconCentre.x - totalWidth * 0.5f;
    const float bottom = 14.4f;

    for (auto h : heights)
    {
        g.fillRoundedRectangle (x, bottom - h, barWidth, h, 0.5f);
        x += barWidth + gap;
    }

    return image;
}

} // namespace trevask::resgen
