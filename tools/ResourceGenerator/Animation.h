#pragma once

#include "GifEncoder.h"

#include <juce_graphics/juce_graphics.h>

namespace trevask::resgen
{

/** The layout of "phaser-BG.gif", which the player and the editor rely on. */
namespace animation
{
    constexpr int width = 640, height = 480;
    constexpr int frameCount = 60;
    constexpr int paletteSize = 128;
    constexpr int backgroundIndex = 0;   // #505050, the colour the player fills with at the loop point
    constexpr int blackIndex = 1;        // opaque black around the disc in the first frame
    constexpr int rampFirstIndex = 2;    // 2..126: the colour ramp, dark to bright
    constexpr int rampLastIndex = 126;
    constexpr int transparentIndex = 127;
    constexpr int delayCentiseconds = 3;
    constexpr int minimumCodeSize = 7;

    /** The animated disc: every frame paints every pixel inside it opaquely; nothing outside it changes. */
    constexpr double discCentreX = 322.5, discCentreY = 254.5, discRadius = 148.0;
}

/** The 60-frame phaser sweep: concentric rings travelling outwards (the notches of a phaser's comb),
    a glowing band whose radius sweeps in and out (the filter's moving centre frequency) and three slowly
    turning spiral arms. Every motion runs through exactly one cycle over the 60 frames, so the loop has
    no seam. Frame 0 covers the canvas (black around the disc); frames 1-59 cover a rectangle around the
    disc, transparent outside it, so each frame stands on its own over a black window. */
GifAnimation phaserAnimation();

/** The picture frame i gives in the editor: a black window with only that frame drawn on it. */
juce::Image frameOverBlack (const GifAnimation& gif, int frameIndex);

} // namespace trevask::resgen
