#include "Knob.h"

#include "Drawing.h"

namespace trevask::resgen
{

juce::Image knobPicture (float proportion, int scale)
{
    const float size = (float) knobFrameSize;
    const juce::Point<float> c { size * 0.5f, size * 0.5f };
    const auto angle = knobStartAngle + (knobEndAngle - knobStartAngle) * proportion;

    ScaledCanvas canvas (knobFrameSize, knobFrameSize, scale);
    auto& g = canvas.g;
    g.fillAll (juce::Colours::black);

    // Scale: eleven short ticks outside the track, the two ends a little brighter.
    for (int i = 0; i <= 10; ++i)
    {
        const auto a = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) i / 10.0f;
        const bool end = i == 0 || i == 10;
        g.setColour (juce::Colour (end ? 0xff5a5a60 : 0xff38383d));
        g.drawLine (juce::Line<float> (polar (c, 29.0f, a), polar (c, 31.2f, a)), end ? 1.3f : 1.0f);
    }

    // Track and value arc.
    g.setColour (juce::Colour (0xff1c1c20));
    g.fillPath (arcBand (c, 26.0f, 2.2f, knobStartAngle, knobEndAngle));

    if (proportion > 0.0f)
    {
        g.setColour (colours::red.withAlpha (0.18f));
        g.fillPath (arcBand (c, 26.0f, 4.6f, knobStartAngle, angle));
        g.setColour (colours::red.withMultipliedBrightness (0.92f));
        g.fillPath (arcBand (c, 26.0f, 2.2f, knobStartAngle, angle));
    }

    // Soft shadow ring under the knob body.
    {
        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.0f), c.x, c.y + 25.0f,
                                     juce::Colours::black, c.x, c.y, true);
        g.setGradientFill (shadow);
        g.fillEllipse (c.x - 23.5f, c.y - 22.5f, 47.0f, 48.0f);
    }

    // Knob body: light falling from above.
    const float bodyRadius = 21.0f;
    {
        juce::ColourGradient body (juce::Colour (0xff55555b), c.x, c.y - 16.0f,
                                   juce::Colour (0xff1d1d20), c.x, c.y + 22.0f, false);
        body.addColour (0.45, juce::Colour (0xff323236));
        g.setGradientFill (body);
        g.fillEllipse (c.x - bodyRadius, c.y - bodyRadius, bodyRadius * 2.0f, bodyRadius * 2.0f);
    }

    // Rim highlight.
    {
        juce::ColourGradient rim (juce::Colour (0xff7a7a82), c.x, c.y - bodyRadius,
                                  juce::Colour (0xff0e0e10), c.x, c.y + bodyRadius, false);
        g.setGradientFill (rim);
        g.drawEllipse (c.x - bodyRadius + 0.5f, c.y - bodyRadius + 0.5f, bodyRadius * 2.0f - 1.0f, bodyRadius * 2.0f - 1.0f, 1.0f);
    }

    // Inner face, slightly concave: darker at the top than at the bottom.
    const float faceRadius = 16.5f;
    {
        juce::ColourGradient face (juce::Colour (0xff26262a), c.x, c.y - faceRadius,
                                   juce::Colour (0xff3b3b40), c.x, c.y + faceRadius, false);
        g.setGradientFill (face);
        g.fillEllipse (c.x - faceRadius, c.y - faceRadius, faceRadius * 2.0f, faceRadius * 2.0f);
        g.setColour (juce::Colour (0xff141416));
        g.drawEllipse (c.x - faceRadius, c.y - faceRadius, faceRadius * 2.0f, faceRadius * 2.0f, 0.8f);
    }

    // Pointer: a light line from near the centre to the edge of the face, and a notch in the rim.
    g.setColour (juce::Colour (0xffeeeef2));
    g.drawLine (juce::Line<float> (polar (c, 6.5f, angle), polar (c, 15.0f, angle)), 2.6f);
    g.setColour (juce::Colour (0xffb8b8c0));
    g.drawLine (juce::Line<float> (polar (c, 17.8f, angle), polar (c, 20.2f, angle)), 1.6f);

    return canvas.image;
}

RgbaPixels knobFilmStrip (int scale)
{
    const auto frameSize = knobFrameSize * scale;
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * knobFrameCount, true, juce::SoftwareImageType());
    {
        juce::Graphics g (strip);
        for (int i = 0; i < knobFrameCount; ++i)
            g.drawImageAt (knobPicture ((float) i / (float) (knobFrameCount - 1), scale), 0, i * frameSize);
    }

    auto pixels = toRgba (strip);
    for (size_t i = 3; i < pixels.data.size(); i += 4)
        pixels.data[i] = 255; // opaque by construction; make it exact
    return pixels;
}

} // namespace trevask::resgen
