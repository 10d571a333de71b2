/*
 * Draws the help panel and the strip below it as RGBA pixels for a given pixel density. The panel
 * is laid out from top to bottom in logical pixels: text heights are known only after wrapping, so
 * each drawing step returns the y from which the next one continues, and the fit is checked once
 * the footer is placed. The strip is drawn directly in real pixels instead. The panel takes its
 * fonts from Fonts, so Fonts::load must have succeeded first.
 */
#include "HelpOverlay.h"

#include "Drawing.h"

#include <cmath>

namespace trevask::resgen
{

namespace
{
    struct HelpEntry
    {
        const char* label;
        const char* text;
    };

    // Each line says what the control really does in the engine and the editor; keep them in step.
    const HelpEntry topRowLeft[] = {
        { "SYNC", "Locks the delay to the host tempo shown after BPM. Red: on." },
        { "FEEL", "With SYNC on: straight, dotted (1.5 times) or triplet (2/3) notes." },
        { "PRESETS", "Six factory settings; the arrows step back and forth." },
        { "NOLVANE", "Opens the maker's web site." },
    };

    const HelpEntry topRowRight[] = {
        { "BYPASS", "Passes the audio untouched, pauses the animation. Red: on." },
        { "CHANGES", "Step at once, Smooth fading in, Tape bending the pitch." },
        { "VIDEO", "Opens the video playlist." },
        { "?", "Shows or hides this help; a click on the panel closes it too." },
    };

    const HelpEntry knobsLeft[] = {
        { "BALANCE", "Input that feeds the echoes: 0 left only, 1 right only, 0.5 half of each." },
        { "DELAY", "Echo time, up to 2 s. With SYNC on, a note value from 1/32 to x32." },
        { "FEEDBACK", "Echo sent back to the other side, up to 0.9: more repeats." },
    };

    const HelpEntry knobsRight[] = {
        { "LFO", "Sweeps the filter, 200 to 1300 Hz: 0 by the LFO, 1 by the echo level." },
        { "FREQUENCY", "Speed of the sine LFO, from 0 to 5 Hz." },
        { "MIX", "Dry against wet: 0 only the input, 1 only the echoes." },
    };

    constexpr float margin = 20.0f;
    constexpr float columnGap = 22.0f;
    // Added below each entry; drawColumn takes it off again after the last one, so callers choose
    // their own spacing below a column.
    constexpr float entryGap = 6.0f;

    juce::Font bodyFont()      { return Fonts::get (Fonts::Face::sans, 12.0f); }
    juce::Font labelFont()     { return Fonts::get (Fonts::Face::sansBold, 11.0f); }

    /** Lays out one entry: the label in white bold, then the explanation in grey, wrapped to width. */
    juce::TextLayout layoutEntry (const HelpEntry& entry, float width)
    {
        juce::AttributedString text;
        text.setWordWrap (juce::AttributedString::byWord);
        text.setLineSpacing (1.0f);
        // Label and explanation form one attributed string, so the explanation starts on the
        // label's line and its further lines wrap back under the label. The two spaces are the
        // only gap between them.
        text.append (juce::String (entry.label) + "  ", labelFont(), colours::white);
        text.append (entry.text, bodyFont(), colours::textGrey);

        juce::TextLayout layout;
        layout.createLayout (text, width);

        // Put every baseline on a whole pixel so the small text stays crisp.
        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            // Rounding here is relative to the layout's own top, so it gives whole baselines on
            // the canvas only if the entry is drawn at a whole y.
            auto& line = layout.getLine (i);
            line.lineOrigin.y = std::round (line.lineOrigin.y);
        }
        return layout;
    }

    /** Draws a column of entries from y downwards; returns the y below the last one. */
    template <size_t N>
    float drawColumn (juce::Graphics& g, const HelpEntry (&entries)[N], float x, float y, float width)
    {
        for (const auto& entry : entries)
        {
            auto layout = layoutEntry (entry, width);
            layout.draw (g, { x, y, width, layout.getHeight() });
            // Rounding the height up keeps y whole for the next entry, which the rounded baselines
            // rely on: a layout 27.4 high advances y by 28 + 6 = 34.
            y += std::ceil (layout.getHeight()) + entryGap;
        }
        return y - entryGap;
    }

    /** A section heading: small spaced grey capitals followed by a hairline to the right margin. */
    float drawSectionHeading (juce::Graphics& g, const juce::String& title, float y)
    {
        const auto font = fontWithCapHeight (Fonts::Face::sansBold, 6.5f);
        // The capitals are 6.5 tall, so their tops lie half a pixel below y.
        const float baseline = y + 7.0f;
        const auto path = linePath (title, font, 1.8f, margin, 0.0f, baseline, juce::Justification::left);
        g.setColour (colours::logoGrey);
        g.fillPath (path);

        // The hairline starts 8 px after the title's ink and its width is whatever remains up to
        // the right margin. A title ending at x = 80 gives a line from 88 that is 450 - 20 - 88 =
        // 342 wide, ending at 430.
        const float lineLeft = path.getBounds().getRight() + 8.0f;
        g.setColour (juce::Colour (0x40ffffff));
        // One pixel high and 3 px above the baseline, which is about the middle of the capitals.
        g.fillRect (juce::Rectangle<float> (lineLeft, baseline - 3.0f, (float) helpWidth - margin - lineLeft, 1.0f));
        // The content below a heading starts 7 + 9 = 16 px under the y passed in, still a whole
        // number if y was.
        return baseline + 9.0f;
    }
}

RgbaPixels helpOverlay (juce::String& error, int scale)
{
    ScaledCanvas canvas (helpWidth, helpHeight, scale);
    auto& g = canvas.g;

    // Panel.
    g.setColour (juce::Colours::black.withAlpha (overlayAlpha));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) helpWidth, (float) helpHeight, 10.0f);

    // Title row: product name in white, HELP in grey on the right.
    const auto titleFont = fontWithCapHeight (Fonts::Face::sansBold, 11.0f);
    g.setColour (colours::white);
    g.fillPath (linePath ("TREVASK PING PONG", titleFont, 2.2f, margin, 0.0f, 32.0f, juce::Justification::left));

    const auto helpFont = fontWithCapHeight (Fonts::Face::sansBold, 7.0f);
    g.setColour (colours::logoGrey);
    // Shares the title's baseline of 32. The 410 px wide span from the left margin puts the right
    // edge of the ink at 430.
    g.fillPath (linePath ("QUICK HELP", helpFont, 2.0f, margin, (float) helpWidth - 2.0f * margin, 32.0f, juce::Justification::right));

    // Subtitle.
    juce::AttributedString subtitle;
    subtitle.append ("A stereo delay whose echoes bounce from side to side through a sweeping tone filter.",
                     bodyFont(), colours::textGrey);
    subtitle.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout subtitleLayout;
    const float textWidth = (float) helpWidth - 2.0f * margin;
    subtitleLayout.createLayout (subtitle, textWidth);
    // The same baseline rounding as in layoutEntry, which holds because the subtitle is drawn at
    // the whole y of 40.
    for (int i = 0; i < subtitleLayout.getNumLines(); ++i)
        subtitleLayout.getLine (i).lineOrigin.y = std::round (subtitleLayout.getLine (i).lineOrigin.y);
    subtitleLayout.draw (g, { margin, 40.0f, textWidth, subtitleLayout.getHeight() });

    float y = 40.0f + std::ceil (subtitleLayout.getHeight()) + 12.0f;

    // With the present sizes this is (410 - 22) / 2 = 194, so the columns start at x = 20 and x =
    // 236 and the right one ends at the margin, 430.
    const float columnWidth = (textWidth - columnGap) * 0.5f;
    const float leftX = margin, rightX = margin + columnWidth + columnGap;

    y = drawSectionHeading (g, "TOP ROW", y);
    {
        const auto endLeft = drawColumn (g, topRowLeft, leftX, y, columnWidth);
        const auto endRight = drawColumn (g, topRowRight, rightX, y, columnWidth);
        // Both columns start at the same y, and the longer one decides where the next section
        // begins: ends at 180 and 194 put the next heading at 208.
        y = std::max (endLeft, endRight) + 14.0f;
    }

    y = drawSectionHeading (g, "KNOBS  -  DRAG TO TURN", y);
    {
        const auto endLeft = drawColumn (g, knobsLeft, leftX, y, columnWidth);
        const auto endRight = drawColumn (g, knobsRight, rightX, y, columnWidth);
        y = std::max (endLeft, endRight);
    }

    // Footer: the values under the knobs.
    y += 12.0f;
    const auto footerFont = Fonts::get (Fonts::Face::sans, 11.0f);
    g.setColour (colours::logoGrey);
    // Short content leaves the footer at its usual baseline, 350 - 16 = 334; longer content pushes
    // it down. With y = 320 it stays at 334, with y = 330 it moves to 339.
    const float footerBaseline = std::max (std::round (y + 9.0f), (float) helpHeight - 16.0f);
    g.fillPath (linePath (juce::String::fromUTF8 ("Each knob shows its current value below it.  Click here to close."),
                          footerFont, 0.0f, 0.0f, (float) helpWidth, footerBaseline, juce::Justification::horizontallyCentred));

    // Allows 4 px below the baseline for descenders and 6 px of free space, so baselines up to 340
    // pass and 341 reports a need of 351 px. The error is written only on failure, so the caller
    // should pass in an empty string; the picture is returned either way.
    if (footerBaseline + 4.0f > (float) helpHeight - 6.0f)
        error = "the help text does not fit into " + juce::String (helpWidth) + " x " + juce::String (helpHeight)
                + " (it needs " + juce::String (footerBaseline + 10.0f) + " px)";

    return toRgba (canvas.image);
}

RgbaPixels helpFiller (int width, int scale)
{
    constexpr int height = 40;
    // No ScaledCanvas here: size and feather are multiplied by scale by hand, so a width of 450 at
    // scale 2 gives a 900 x 80 image.
    auto image = makeImage (width * scale, height * scale);
    {
        // The inner block ends the drawing context before featherEdges changes the pixels.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black.withAlpha (overlayAlpha));
    }
    // The top edge is left out because a fade there would show as a lighter seam against the panel
    // above.
    featherEdges (image, 8.0f * (float) scale, true, false, true, true);
    return toRgba (image);
}

} // namespace trevask::resgen
