#include "Animation.h"

#include "Drawing.h"

#include <cmath>

namespace trevask::resgen
{

namespace
{
    using namespace animation;
    constexpr double twoPi = 6.283185307179586;

    struct ColourStop
    {
        double position;
        std::uint32_t rgb;
    };

    // Dark to bright: black, deep navy, indigo, violet, magenta, the brand red #FF3366, pale pink.
    const ColourStop rampStops[] = {
        { 0.00, 0x000000 },
        { 0.10, 0x070b1f },
        { 0.24, 0x121a4a },
        { 0.40, 0x2c1c6e },
        { 0.56, 0x5a1f86 },
        { 0.70, 0xa0227e },
        { 0.82, 0xe52c6c },
        { 0.90, 0xff3366 },
        { 1.00, 0xffc4d3 },
    };

    std::array<std::uint8_t, 3> rampColour (double v)
    {
        const auto count = sizeof (rampStops) / sizeof (rampStops[0]);
        size_t i = 0;
        while (i + 2 < count && v > rampStops[i + 1].position)
            ++i;

        const auto& a = rampStops[i];
        const auto& b = rampStops[i + 1];
        const auto t = juce::jlimit (0.0, 1.0, (v - a.position) / (b.position - a.position));

        std::array<std::uint8_t, 3> rgb {};
        for (int c = 0; c < 3; ++c)
        {
            const auto ca = (double) ((a.rgb >> (16 - 8 * c)) & 0xffu);
            const auto cb = (double) ((b.rgb >> (16 - 8 * c)) & 0xffu);
            rgb[(size_t) c] = (std::uint8_t) std::lround (ca + (cb - ca) * t);
        }
        return rgb;
    }

    std::vector<std::array<std::uint8_t, 3>> makePalette()
    {
        std::vector<std::array<std::uint8_t, 3>> palette ((size_t) paletteSize, { 0, 0, 0 });
        palette[(size_t) backgroundIndex] = { 0x50, 0x50, 0x50 };
        palette[(size_t) blackIndex] = { 0, 0, 0 };
        for (int i = rampFirstIndex; i <= rampLastIndex; ++i)
            palette[(size_t) i] = rampColour ((double) (i - rampFirstIndex) / (double) (rampLastIndex - rampFirstIndex));
        palette[(size_t) transparentIndex] = { 0, 0, 0 };
        return palette;
    }

    double gaussian (double x, double width)
    {
        return std::exp (-(x * x) / (width * width));
    }

    /** Brightness 0..1 of the disc at (x, y) for the loop phase t in [0, 1). */
    double discValue (double x, double y, double t)
    {
        const auto dx = x - discCentreX, dy = y - discCentreY;
        const auto r = std::sqrt (dx * dx + dy * dy);
        const auto rn = r / discRadius;
        if (rn >= 1.0)
            return 0.0;

        const auto theta = std::atan2 (dx, -dy); // clockwise from 12 o'clock

        // Fade to black towards the rim, so the disc has no visible edge.
        const auto rim = 1.0 - smoothStep (0.62, 0.98, rn);
        const auto outerRim = 1.0 - smoothStep (0.84, 0.99, rn);

        // Phaser comb: thin rings travelling outwards, one ring spacing per loop.
        const auto ringPhase = rn * 4.0 - t;
        const auto ring = std::pow (0.5 + 0.5 * std::cos (twoPi * ringPhase), 6.0);

        // Three spiral arms turning a third of a turn per loop.
        // (They fade in away from the centre, where their angles would crowd together.)
        const auto armRaw = 0.5 + 0.5 * std::cos (3.0 * theta + twoPi * 1.15 * rn - twoPi * t);
        const auto armFade = smoothStep (0.04, 0.3, rn);
        const auto arm = 0.5 + (armRaw - 0.5) * armFade;

        // The sweep: a glowing band whose radius moves in and out once per loop, like the tone
        // filter's centre frequency gliding between its limits, with a highlight circling on it.
        const auto sweepRadius = 0.48 + 0.28 * std::sin (twoPi * t);
        const auto band = gaussian (rn - sweepRadius, 0.08);
        const auto bandCore = gaussian (rn - sweepRadius, 0.02);
        const auto highlight = 0.5 + 0.5 * std::cos (theta - twoPi * t);

        // A soft glow at the centre, breathing with the sweep.
        const auto core = gaussian (rn, 0.14) * (0.5 + 0.2 * std::cos (twoPi * t));

        const auto haze = (0.08 + 0.22 * arm * arm) * (1.0 - rn) * (0.4 + 0.6 * armFade);
        auto v = rim * (haze + 0.36 * ring * (0.3 + 0.7 * arm) + 0.5 * core)
               + outerRim * (0.36 * band * (0.45 + 0.35 * arm + 0.35 * highlight)
                             + 0.30 * bandCore * (0.6 + 0.5 * highlight));

        return juce::jlimit (0.0, 1.0, v);
    }

    std::uint8_t discIndex (double x, double y, double t)
    {
        const auto v = discValue (x, y, t);
        return (std::uint8_t) (rampFirstIndex + (int) std::lround (v * (rampLastIndex - rampFirstIndex)));
    }

    bool insideDisc (double x, double y)
    {
        const auto dx = x - discCentreX, dy = y - discCentreY;
        return dx * dx + dy * dy < discRadius * discRadius;
    }

    /** The rectangle of frame k (1..59): the edges drift smoothly, each on its own sine. */
    juce::Rectangle<int> frameRectangle (int k)
    {
        const auto a = twoPi * (double) k / (double) frameCount;
        const int left = 165 + (int) std::lround (5.0 * std::sin (a));
        const int right = 480 + (int) std::lround (5.0 * std::sin (a + 1.3));
        const int top = 87 + (int) std::lround (12.0 * std::sin (a + 2.1));
        const int bottom = 414 + (int) std::lround (4.0 * std::sin (a + 0.6));
        return { left, top, right - left, bottom - top };
    }

    GifFrame renderFrame (int k)
    {
        const auto t = (double) k / (double) frameCount;
        const auto area = k == 0 ? juce::Rectangle<int> (0, 0, width, height) : frameRectangle (k);

        GifFrame frame;
        frame.left = area.getX();
        frame.top = area.getY();
        frame.width = area.getWidth();
        frame.height = area.getHeight();
        frame.indices.resize ((size_t) frame.width * (size_t) frame.height);

        // Every disc pixel must lie inside every frame rectangle (the disc is always repainted whole).
        jassert (k == 0 || (area.getX() <= (int) (discCentreX - discRadius) && area.getRight() >= (int) std::ceil (discCentreX + discRadius)
                            && area.getY() <= (int) (discCentreY - discRadius) && area.getBottom() >= (int) std::ceil (discCentreY + discRadius)));

        const auto outside = (std::uint8_t) (k == 0 ? blackIndex : transparentIndex);

        for (int row = 0; row < frame.height; ++row)
            for (int col = 0; col < frame.width; ++col)
            {
                const auto x = frame.left + col + 0.5, y = frame.top + row + 0.5;
                frame.indices[(size_t) row * (size_t) frame.width + (size_t) col]
                    = insideDisc (x, y) ? discIndex (x, y, t) : outside;
            }

        return frame;
    }
}

GifAnimation phaserAnimation()
{
    GifAnimation gif;
    gif.screenWidth = width;
    gif.screenHeight = height;
    gif.palette = makePalette();
    gif.backgroundIndex = backgroundIndex;
    gif.loopCount = 0;
    gif.comment = "Trevask Ping Pong - phaser sweep, 60 frames. Made by tools/ResourceGenerator.";
    gif.disposalMethod = 1;
    gif.transparentIndex = transparentIndex;
    gif.delayCentiseconds = delayCentiseconds;
    gif.minimumCodeSize = minimumCodeSize;

    for (int k = 0; k < frameCount; ++k)
        gif.frames.push_back (renderFrame (k));

    return gif;
}

juce::Image frameOverBlack (const GifAnimation& gif, int frameIndex)
{
    juce::Image image (juce::Image::ARGB, gif.screenWidth, gif.screenHeight, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
    }

    const auto& frame = gif.frames[(size_t) frameIndex];
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int row = 0; row < frame.height; ++row)
        for (int col = 0; col < frame.width; ++col)
        {
            const auto index = frame.indices[(size_t) row * (size_t) frame.width + (size_t) col];
            if ((int) index == gif.transparentIndex)
                continue;
            const auto& rgb = gif.palette[index];
            bitmap.setPixelColour (frame.left + col, frame.top + row, juce::Colour (rgb[0], rgb[1], rgb[2]));
        }

    return image;
}

} // namespace trevask::resgen
