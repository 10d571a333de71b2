#include "Logos.h"

#include "Drawing.h"

#include <cmath>

namespace trevask::resgen
{

RgbaPixels productLogo (int scale)
{
    constexpr int width = 133, height = 38;
    ScaledCanvas canvas (width, height, scale);
    {
        auto& g = canvas.g;
        g.fillAll (juce::Colours::black);

        // Product name.
        const auto titleFont = fontWithCapHeight (Fonts::Face::sansBold, 13.0f);
        g.setColour (colours::white);
        g.fillPath (linePath ("TREVASK", titleFont, 3.0f, 0.0f, (float) width, 19.0f, juce::Justification::horizontallyCentred));

        // PING PONG, widely spaced, between two hairlines that fade out towards the edges like echoes.
        const auto subFont = fontWithCapHeight (Fonts::Face::sansBold, 6.0f);
        auto sub = linePath ("PING PONG", subFont, 2.6f, 0.0f, (float) width, 31.0f, juce::Justification::horizontallyCentred);
        g.setColour (colours::logoGrey);
        g.fillPath (sub);

        const auto subBounds = sub.getBounds();
        const float lineY = 28.0f;
        const float gap = 6.0f;

        juce::ColourGradient leftFade (juce::Colours::black, 8.0f, lineY, colours::logoGrey.withMultipliedBrightness (0.8f),
                                       subBounds.getX() - gap, lineY, false);
        g.setGradientFill (leftFade);
        g.fillRect (juce::Rectangle<float> (8.0f, lineY - 0.5f, subBounds.getX() - gap - 8.0f, 1.0f));

        juce::ColourGradient rightFade (colours::logoGrey.withMultipliedBrightness (0.8f), subBounds.getRight() + gap, lineY,
                                        juce::Colours::black, (float) width - 8.0f, lineY, false);
        g.setGradientFill (rightFade);
        g.fillRect (juce::Rectangle<float> (subBounds.getRight() + gap, lineY - 0.5f,
                                            (float) width - 8.0f - subBounds.getRight() - gap, 1.0f));

        // Echo dots on the lines' inner ends: the ball bouncing from side to side, smaller each time.
        g.setColour (colours::logoGrey);
        const float dotSizes[] = { 2.2f, 1.6f, 1.1f };
        for (int i = 0; i < 3; ++i)
        {
            const auto d = dotSizes[i];
            const auto offset = gap * 0.5f + (float) i * 4.5f;
            g.fillEllipse (subBounds.getX() - offset - d * 0.5f - 1.5f, lineY - d * 0.5f, d, d);
            g.fillEllipse (subBounds.getRight() + offset - d * 0.5f + 1.5f, lineY - d * 0.5f, d, d);
        }
    }

    auto pixels = toRgba (canvas.image);
    for (size_t i = 3; i < pixels.data.size(); i += 4)
        pixels.data[i] = 255;
    return pixels;
}

RgbaPixels applicationIcon (int scale)
{
    constexpr float size = 64.0f;
    ScaledCanvas canvas ((int) size, (int) size, scale);
    auto& g = canvas.g;

    // The tile keeps a margin, so desktops that put icons on light panels still show its corners.
    g.setColour (juce::Colour (0xff141418));
    g.fillRoundedRectangle (2.0f, 2.0f, size - 4.0f, size - 4.0f, 12.0f);

    g.setColour (colours::white);
    const float paddleWidth = 4.0f, paddleTop = 14.0f, paddleHeight = 36.0f;
    g.fillRoundedRectangle (9.0f, paddleTop, paddleWidth, paddleHeight, 2.0f);
    g.fillRoundedRectangle (size - 9.0f - paddleWidth, paddleTop, paddleWidth, paddleHeight, 2.0f);

    // The ball leaves the left paddle, crosses to the right one and comes back: one round trip of
    // the delay. Each echo along the way is smaller and fainter than the one before.
    const juce::Point<float> bounces[] = { { 17.0f, 20.0f }, { size - 17.0f, 32.0f }, { 17.0f, 44.0f } };
    constexpr int echoesPerLeg = 5;
    for (int leg = 1; leg >= 0; --leg)
    {
        for (int step = echoesPerLeg; step >= (leg == 0 ? 0 : 1); --step)
        {
            const auto position = bounces[leg] + (bounces[leg + 1] - bounces[leg]) * ((float) step / (float) echoesPerLeg);
            const auto age = (float) (leg * echoesPerLeg + step) / (float) (2 * echoesPerLeg);  // 0: the ball, 1: the last echo
            const auto diameter = 9.0f - 6.0f * age;
            g.setColour (colours::red.withAlpha (1.0f - 0.8f * age));
            g.fillEllipse (position.x - diameter * 0.5f, position.y - diameter * 0.5f, diameter, diameter);
        }
    }

    return toRgba (canvas.image);
}

namespace
{
    /** Ring with one period of a sine wave running through it: the maker's mark. */
    void drawMakerMark (juce::Graphics& g, juce::Point<float> centre, float radius, float stroke)
    {
        g.fillPath (ringPath (centre, radius, radius - stroke));

        juce::Path wave;
        const float inner = radius - stroke * 1.9f;
        const int steps = 48;
        for (int i = 0; i <= steps; ++i)
        {
            const float t = (float) i / (float) steps;              // 0..1 across the inner diameter
            const float x = centre.x - inner + 2.0f * inner * t;
            const float envelope = std::sin (juce::MathConstants<float>::pi * t);
            const float y = centre.y - 0.55f * inner * envelope * std::sin (juce::MathConstants<float>::twoPi * t);
            if (i == 0) wave.startNewSubPath (x, y); else wave.lineTo (x, y);
        }
        g.strokePath (wave, juce::PathStrokeType (stroke * 0.85f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

juce::Image makerLogoMask (int width, int height, float contentLeft, float contentRight, int pixelDensity)
{
    ScaledCanvas canvas (width, height, pixelDensity);
    auto& g = canvas.g;
    g.setColour (juce::Colours::white);

    // Mark and word scale with the picture's height; the word shrinks further if the room is short.
    const auto scale = (float) height / 30.0f;
    const float radius = std::max (7.0f, 9.5f * scale);
    const float stroke = std::max (1.4f, 1.8f * scale);
    const float gap = std::max (3.5f, 4.5f * scale);
    const float tracking = 0.3f;

    auto fontHeight = std::max (12.5f, 16.0f * scale);
    auto glyphs = arrangeLine ("nolvane", Fonts::get (Fonts::Face::dejaVuSansBold, fontHeight), tracking);
    while (2.0f * radius + gap + inkWidth (glyphs) > contentRight - contentLeft && fontHeight > 8.0f)
    {
        fontHeight -= 0.25f;
        glyphs = arrangeLine ("nolvane", Fonts::get (Fonts::Face::dejaVuSansBold, fontHeight), tracking);
    }

    const auto font = Fonts::get (Fonts::Face::dejaVuSansBold, fontHeight);
    const auto wordWidth = inkWidth (glyphs);
    const auto totalWidth = 2.0f * radius + gap + wordWidth;
    const float left = std::floor (contentLeft + (contentRight - contentLeft - totalWidth) * 0.5f);
    const juce::Point<float> centre { left + radius, (float) height * 0.5f };

    drawMakerMark (g, centre, radius, stroke);

    // Baseline chosen so the x-height is centred on the mark.
    const float baseline = std::round (centre.y + xHeight (font) * 0.5f);
    placeLine (glyphs, left + 2.0f * radius + gap, wordWidth, baseline, juce::Justification::left);
    juce::Path word;
    glyphs.createPath (word);
    g.fillPath (word);

    return canvas.image;
}

juce::Image videoLogoMask (int scale)
{
    constexpr int width = 48, height = 20;
    ScaledCanvas canvas (width, height, scale);
    auto& g = canvas.g;
    g.setColour (juce::Colours::white);

    // The word, in narrow capitals, set first so the badge and word can be centred together.
    const auto font = fontWithCapHeight (Fonts::Face::sansNarrowBold, 6.5f);
    auto word = arrangeLine ("VIDEO", font, 0.5f);
    const float badgeWidth = 16.0f, badgeHeight = 11.5f, gap = 2.5f;
    const auto wordWidth = inkWidth (word);
    const auto left = std::floor (((float) width - (badgeWidth + gap + wordWidth)) * 0.5f);
    jassert (left >= 0.0f);

    // Play badge: a rounded rectangle with the play triangle cut out of it.
    const juce::Rectangle<float> badge (left, ((float) height - badgeHeight) * 0.5f, badgeWidth, badgeHeight);
    juce::Path badgePath;
    badgePath.addRoundedRectangle (badge, 3.0f);
    juce::Path play;
    const auto cx = badge.getCentreX() + 0.5f, cy = badge.getCentreY();
    play.addTriangle (cx - 2.4f, cy - 3.1f, cx - 2.4f, cy + 3.1f, cx + 3.2f, cy);
    badgePath.addPath (play);
    badgePath.setUsingNonZeroWinding (false);
    g.fillPath (badgePath);

    placeLine (word, badge.getRight() + gap, wordWidth, std::round (cy + 3.25f), juce::Justification::left);
    juce::Path wordPath;
    word.createPath (wordPath);
    g.fillPath (wordPath);

    return canvas.image;
}

} // namespace trevask::resgen
