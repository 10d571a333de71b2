#pragma once

#include "Fonts.h"

#include <juce_graphics/juce_graphics.h>

namespace trevask::resgen
{

/** Brand colours shared by all the artwork. */
namespace colours
{
    const juce::Colour red { 0xffff3366 };       // #FF3366: active switches, accents
    const juce::Colour white { 0xffffffff };
    const juce::Colour textGrey { 0xffb4b4bc };  // body text on the dark overlays
    const juce::Colour lightGrey { 0xffcfcfcf }; // video link artwork
    const juce::Colour logoGrey { 0xff8c8c94 };  // secondary lines of the product logo
}

/** A new software ARGB image, cleared to transparent black. */
juce::Image makeImage (int width, int height);

/** A picture of width x height logical pixels at a whole pixel density: the image is scale times
    larger, and the context draws in logical pixels, so one drawing routine serves every density. */
struct ScaledCanvas
{
    ScaledCanvas (int width, int height, int scale);

    juce::Image image;
    juce::Graphics g;
};

/** A single line of text with extra space between letters (tracking, in pixels). */
juce::GlyphArrangement arrangeLine (const juce::String& text, const juce::Font& font, float trackingPixels);

/** Width of the line from the left edge of the first glyph's ink to the right edge of the last one. */
float inkWidth (const juce::GlyphArrangement& glyphs);

/** Moves a line so that its baseline lies at baselineY and its ink is placed horizontally in
    [x, x + width] according to justification (left, right or horizontally centred). */
void placeLine (juce::GlyphArrangement& glyphs, float x, float width, float baselineY, juce::Justification justification);

/** Convenience: arrange, place and return the outline of one line of text. */
juce::Path linePath (const juce::String& text, const juce::Font& font, float trackingPixels,
                     float x, float width, float baselineY, juce::Justification justification);

/** Cap height of a font in pixels (height of a capital H's ink). */
float capHeight (const juce::Font& font);

/** A font of the face whose capital letters are capHeightPixels tall. */
juce::Font fontWithCapHeight (Fonts::Face face, float capHeightPixels);

/** x-height of a font in pixels (height of a lower-case x's ink). */
float xHeight (const juce::Font& font);

/** Annulus between two radii, as one path (non-zero winding with the inner circle reversed). */
juce::Path ringPath (juce::Point<float> centre, float outerRadius, float innerRadius);

/** Arc band from angle a0 to a1 (radians, 0 = up, clockwise), between two radii, with round ends. */
juce::Path arcBand (juce::Point<float> centre, float radius, float thickness, float a0, float a1);

/** Point on a circle for an angle measured clockwise from 12 o'clock. */
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle);

/** The alpha-only shape of an image, as a white ARGB image (for masks made from several layers). */
juce::Image whiteSilhouette (const juce::Image& image);

/** Multiplies every pixel's alpha by a factor that falls smoothly from 1 to 0 over `feather` pixels
    towards the edges selected (a cosine ramp), for softened edges. */
void featherEdges (juce::Image& image, float feather, bool left, bool top, bool right, bool bottom);

/** Smooth step from 0 (at e0) to 1 (at e1). */
double smoothStep (double e0, double e1, double x);

} // namespace trevask::resgen
