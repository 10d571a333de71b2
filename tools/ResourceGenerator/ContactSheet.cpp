/*
 * Draws PNG overview sheets of the generated pictures and writes the Markdown page that shows
 * them. The sheet builders take their pictures by name from the GeneratedResources, start from
 * makeSheet, which paints the background and headings, and lay out their content from y = 80 down.
 * writeContactSheets builds its images first and then passes each to writeSheet, while
 * writeResourceDoc assembles its page as one string. Both compare with what is on disk and write
 * only when the content differs. Errors travel as text, so an empty string means success. The page
 * links to the sheets by file name, so the two functions must agree on those names.
 */
#include "ContactSheet.h"

#include "Animation.h"
#include "Drawing.h"
#include "Knob.h"
#include "PngWriter.h"

#include <cmath>

namespace trevask::resgen
{

namespace
{
    const juce::Colour sheetBackground { 0xff16161a };
    const juce::Colour tileBackground { 0xff26262c };
    const juce::Colour captionColour { 0xffc8c8d0 };
    const juce::Colour dimCaptionColour { 0xff84848c };

    // The fonts are functions, not constants like the colours above, so Fonts::get runs when a
    // sheet is drawn and not during static initialisation.
    juce::Font captionFont() { return Fonts::get (Fonts::Face::sans, 13.0f); }
    juce::Font smallFont()   { return Fonts::get (Fonts::Face::sans, 11.5f); }
    juce::Font titleFont()   { return Fonts::get (Fonts::Face::sansBold, 17.0f); }

    // Draws the text as a filled outline. With width 0 and left justification, linePath puts the
    // left edge of the visible ink at x, so captions line up by their ink and not by their glyph
    // origins; baseline is the y the letters stand on.
    void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, float x, float baseline)
    {
        g.setColour (colour);
        g.fillPath (linePath (text, font, 0.0f, x, 0.0f, baseline, juce::Justification::left));
    }

    /** Draws an image scaled by an integer factor with nearest-neighbour sampling, so pixels stay visible. */
    void drawPixelated (juce::Graphics& g, const juce::Image& image, float x, float y, int scale)
    {
        // Restores the resampling quality on return, so later drawing through the same context is
        // not affected.
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // Scaling comes before the translation, so x and y are sheet pixels and are not multiplied
        // themselves: at scale 2 and x = 100, source column 3 starts at 106.
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) scale).translated (x, y));
    }

    /** A dark checkerboard, so white, grey, black and translucent pictures all show. */
    void fillChecker (juce::Graphics& g, juce::Rectangle<float> area)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The squares below run past the area, so the clip is what gives the checkerboard its
        // clean edge.
        g.reduceClipRegion (area.toNearestInt());
        constexpr int square = 8;
        // Both loops go one square further than the size needs, because the origin is truncated to
        // whole pixels below and could otherwise leave a strip bare. An area of 240 x 80 gets 31
        // columns and 11 rows, of which 30 and 10 would fill it exactly.
        for (int y = 0; y * square < (int) area.getHeight() + square; ++y)
            for (int x = 0; x * square < (int) area.getWidth() + square; ++x)
            {
                g.setColour ((x + y) % 2 == 0 ? juce::Colour (0xff3c3c44) : juce::Colour (0xff54545c));
                g.fillRect ((int) area.getX() + x * square, (int) area.getY() + y * square, square, square);
            }
    }

    juce::String sizeText (const GeneratedFile& file)
    {
        if (file.relativePath.endsWith (".gif"))
            return juce::String (file.preview.getWidth()) + " x " + juce::String (file.preview.getHeight());
        return juce::String (file.preview.getWidth()) + " x " + juce::String (file.preview.getHeight());
    }

    juce::String describe (const GeneratedFile& file)
    {
        return sizeText (file) + ",  " + file.format + ",  " + juce::String ((int) file.bytes.getSize()) + " bytes";
    }

    // Encodes a sheet and stores it, returning an error text or an empty string. An identical file
    // is left alone, so a repeated run does not touch its modification time.
    juce::String writeSheet (const juce::Image& sheet, const juce::File& file)
    {
        auto pixels = toRgba (sheet);
        // Alpha is the last of each four bytes (index 3, 7, 11 ...). Setting it to 255 makes the
        // PNG fully opaque, whatever value blending left there.
        for (size_t i = 3; i < pixels.data.size(); i += 4)
            pixels.data[i] = 255;
        const auto bytes = encodePng (pixels, PngColourType::rgba);

        juce::MemoryBlock existing;
        // A file that exists but cannot be read fails this test and goes on to be replaced.
        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
            return {};
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            return "cannot write " + file.getFullPathName();
        return {};
    }

    // Gives every sheet the same head: title baseline at 36 and subtitle baseline at 58, which is
    // why the callers begin their content at 80 and add 80 to their heights. The caller opens its
    // own Graphics on the returned image, which shares the pixels drawn here.
    juce::Image makeSheet (int width, int height, const juce::String& title, const juce::String& subtitle)
    {
        // The software image type keeps the pixels in plain memory and has JUCE's own renderer
        // draw them, not the platform's.
        juce::Image sheet (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (sheet);
        g.fillAll (sheetBackground);
        drawText (g, title, titleFont(), juce::Colours::white, 24.0f, 36.0f);
        drawText (g, subtitle, captionFont(), dimCaptionColour, 24.0f, 58.0f);
        return sheet;
    }

    //==============================================================================
    /** Every image except the film strip, the help overlay and the animation: at 1:1 and enlarged. */
    juce::Image imagesSheet (const GeneratedResources& resources)
    {
        // The order here is the order of the rows. The sheet's height follows from the length of
        // this list, so adding a name needs no other change to the layout.
        const char* names[] = { "arrow-left-30.png", "arrow-right-30.png", "help-20.png",
                                "bypass-white.png", "bypass-red.png", "sync-white.png", "sync-red.png",
                                "white-20-histo-icon.png", "red-20-histo-icon.png",
                                "Nolvane2.png", "nolvane-white.png", "you-tube-BW.png", "logo.png",
                                "Trevask Filler.png", "au/Trevask Filler.png" };

        constexpr int rowHeight = 96, width = 1120;
        const int numRows = (int) (sizeof (names) / sizeof (names[0]));
        auto sheet = makeSheet (width, 80 + numRows * rowHeight + 16, "Trevask Ping Pong - buttons, logos and strips",
                                "Each picture at 1:1 on the window's black and on a mid grey, then enlarged (pixels kept) on a checkerboard; name, size, format, bytes.");
        juce::Graphics g (sheet);

        float y = 80.0f;
        for (auto* name : names)
        {
            const auto* file = resources.find (name);
            // A picture that is not in the set takes up no row: y stays where it is, the next
            // picture moves up, and the spare height is left at the bottom of the sheet.
            if (file == nullptr)
                continue;

            const auto& image = file->preview;
            // The tile is 8 pixels shorter than the row, which leaves the gap between rows. The
            // first one spans y = 80 to 168, so its midY is 124.
            const auto tile = juce::Rectangle<float> (16.0f, y, (float) width - 32.0f, (float) rowHeight - 8.0f);
            g.setColour (tileBackground);
            g.fillRoundedRectangle (tile, 6.0f);

            const auto midY = tile.getCentreY();
            // 1:1 on black and on grey.
            g.setColour (juce::Colours::black);
            g.fillRect (juce::Rectangle<float> (28.0f, midY - 28.0f, 250.0f, 56.0f));
            // Centres the picture in the 250 pixel wide box using whole pixels, so it is not
            // resampled. A 30 x 30 picture in the first row lands at x = 28 + 110 = 138 and y =
            // 124 - 15 = 109.
            g.drawImageAt (image, 28 + (250 - image.getWidth()) / 2, (int) midY - image.getHeight() / 2);
            g.setColour (juce::Colour (0xff6a6a70));
            g.fillRect (juce::Rectangle<float> (290.0f, midY - 28.0f, 250.0f, 56.0f));
            g.drawImageAt (image, 290 + (250 - image.getWidth()) / 2, (int) midY - image.getHeight() / 2);

            // Enlarged, on black, as far as it fits.
            const int scale = juce::jlimit (1, 4, juce::jmin (230 / image.getWidth(), 80 / image.getHeight()));
            const auto enlarged = juce::Rectangle<float> (552.0f, tile.getY() + 4.0f, 240.0f, tile.getHeight() - 8.0f);
            fillChecker (g, enlarged);
            // An odd scaled height would put the top edge on half a pixel; rounding y keeps the
            // enlarged rows on whole sheet pixels.
            drawPixelated (g, image, enlarged.getCentreX() - (float) (image.getWidth() * scale) * 0.5f,
                           std::round (enlarged.getCentreY() - (float) (image.getHeight() * scale) * 0.5f), scale);

            drawText (g, name, captionFont(), captionColour, 806.0f, midY - 4.0f);
            drawText (g, describe (*file), smallFont(), dimCaptionColour, 806.0f, midY + 14.0f);
            y += (float) rowHeight;
        }
        return sheet;
    }

    //==============================================================================
    /** All 31 knob pictures, enlarged 2x, with their index and proportion. */
    juce::Image knobSheet (const GeneratedResources& resources)
    {
        // The film strip has to be in the set: its size goes into the subtitle and its pixels into
        // each cell.
        const auto* file = resources.find ("phaser.png");
        // A cell is the doubled knob picture plus 16 pixels, which is the gap to the next column.
        // Rows are 20 pixels further apart still, to make room for the label.
        constexpr int columns = 8, scale = 2, cell = knobFrameSize * scale + 16;
        // Rounds up, so a last row that is only partly filled is counted: 31 pictures in 8 columns
        // give (31 + 7) / 8 = 4 rows.
        const int rows = (knobFrameCount + columns - 1) / columns;
        auto sheet = makeSheet (24 + columns * cell + 8, 80 + rows * (cell + 20) + 8,
                                "phaser.png - knob film strip",
                                describe (*file) + ";  picture i shows i/30 of the range, enlarged 2x.");
        juce::Graphics g (sheet);

        for (int i = 0; i < knobFrameCount; ++i)
        {
            const auto x = 24 + (i % columns) * cell;
            const auto y = 80 + (i / columns) * (cell + 20);
            // The strip stacks its square pictures from top to bottom, so picture i starts at y =
            // i * knobFrameSize.
            const auto frame = file->preview.getClippedImage ({ 0, i * knobFrameSize, knobFrameSize, knobFrameSize });
            drawPixelated (g, frame, (float) x, (float) y, scale);
            // The label shows the index and its proportion to three places, such as 4 and 0.133.
            // The divisor 30 is the last index of a 31-picture strip and must change together with
            // the frame count.
            drawText (g, juce::String (i) + "   " + juce::String ((float) i / 30.0f, 3), smallFont(), dimCaptionColour,
                      (float) x + 2.0f, (float) (y + knobFrameSize * scale + 15));
        }
        return sheet;
    }

    //==============================================================================
    /** Every fifth frame of the animation as the editor shows it: the window's black with only that frame. */
    juce::Image animationSheet (const GeneratedResources& resources)
    {
        const auto* file = resources.find ("phaser-BG.gif");
        const auto& gif = resources.animation;
        constexpr int columns = 4, tileW = 320, tileH = 240, gap = 12;
        // 60 / 5 gives 12 pictures, frames 0 to 55, which fill three rows of four.
        const int shown = animation::frameCount / 5;
        const int rows = (shown + columns - 1) / columns;

        auto sheet = makeSheet (24 + columns * (tileW + gap) + 12, 80 + rows * (tileH + 30) + 8,
                                "phaser-BG.gif - frames 0, 5, 10 ... 55 as the editor shows them (half size)",
                                describe (*file) + ";  each frame alone over black, its rectangle outlined in grey.");
        juce::Graphics g (sheet);

        for (int n = 0; n < shown; ++n)
        {
            const int k = n * 5;
            const auto x = 24 + (n % columns) * (tileW + gap);
            const auto y = 80 + (n / columns) * (tileH + 30);
            const auto picture = frameOverBlack (gif, k);
            // The tile is exactly half the 640 x 480 canvas in both directions, so the picture
            // keeps its shape.
            g.drawImage (picture, juce::Rectangle<float> ((float) x, (float) y, (float) tileW, (float) tileH));

            const auto& frame = gif.frames[(size_t) k];
            // Frame 0 covers the whole canvas, so an outline would only trace the tile's edge.
            if (k > 0)
            {
                g.setColour (juce::Colour (0x60ffffff));
                // The frame's rectangle is in canvas pixels. It is halved to match the tile, then
                // moved to the tile's corner; changing the tile size means changing the 0.5
                // factors as well.
                g.drawRect (juce::Rectangle<float> ((float) x + (float) frame.left * 0.5f, (float) y + (float) frame.top * 0.5f,
                                                    (float) frame.width * 0.5f, (float) frame.height * 0.5f), 1.0f);
            }

            drawText (g, "frame " + juce::String (k) + ":  " + juce::String (frame.width) + " x " + juce::String (frame.height)
                             + " at " + juce::String (frame.left) + ", " + juce::String (frame.top),
                      smallFont(), dimCaptionColour, (float) x, (float) (y + tileH + 17));
        }
        return sheet;
    }

    //==============================================================================
    /** A mock-up of the 640 x 480 window assembled from the resources with the editor's layout. */
    juce::Image windowMock (const GeneratedResources& resources, bool helpShown)
    {
        juce::Image window (juce::Image::ARGB, 640, 480, true, juce::SoftwareImageType());
        juce::Graphics g (window);
        g.drawImageAt (frameOverBlack (resources.animation, helpShown ? 20 : 0), 0, 0);

        // Centres a picture, unscaled, in the box a control takes up in the window. A picture
        // larger than its box overhangs it evenly, and whatever falls outside the window, as with
        // boxes at a negative x or y, is cut off. The name must exist in the set.
        auto place = [&] (const char* name, int x, int y, int w, int h)
        {
            const auto& image = resources.find (name)->preview;
            g.drawImageAt (image, x + (w - image.getWidth()) / 2, y + (h - image.getHeight()) / 2);
        };

        place ("Nolvane2.png", -12, -2, 110, 30);
        place ("you-tube-BW.png", 465, 0, 70, 30);
        place (helpShown ? "sync-red.png" : "sync-white.png", 120, -1, 70, 30);
        place ("arrow-left-30.png", 220, -1, 30, 30);
        place ("arrow-right-30.png", 390, -1, 30, 30);
        place (helpShown ? "bypass-red.png" : "bypass-white.png", 523, -1, 70, 30);
        place ("help-20.png", 612, -1, 30, 30);

        // The preset box (drawn by the framework; only suggested here).
        const auto smallBold = Fonts::get (Fonts::Face::sansBold, 11.0f);
        g.setColour (juce::Colours::white);
        g.fillPath (linePath ("Default", Fonts::get (Fonts::Face::sans, 14.0f), 0.0f, 250.0f, 140.0f, 18.0f, juce::Justification::horizontallyCentred));
        g.fillPath (linePath ("BPM: 120", smallBold, 0.0f, 86.0f, 0.0f, 19.0f, juce::Justification::left));
        g.fillPath (linePath ("V1.0", smallBold, 0.0f, 591.0f, 0.0f, 19.0f, juce::Justification::left));

        // Knobs at the "Default" preset, as the film strip shows them.
        struct Knob { int x; float proportion; const char* caption; };
        // Each proportion is (value - minimum) / span, a number from 0 to 1. For DELAY the minimum
        // is 0.1 and the span 1.9, so 0.40 gives 0.3 / 1.9, about 0.158. BALANCE is given directly
        // as 1.
        const Knob knobs[] = { { 10, 1.0f, "BALANCE: 1.00" }, { 85, (0.4f - 0.1f) / 1.9f, "DELAY: 0.40" },
                               { 160, (0.7f - 0.1f) / 0.8f, "FEEDBACK: 0.70" }, { 417, (0.8f - 0.1f) / 0.9f, "LFO: 0.80" },
                               { 492, (2.0f - 0.1f) / 4.9f, "FREQUENCY: 2.00" }, { 567, (0.5f - 0.1f) / 0.9f, "MIX: 0.50" } };
        const auto& strip = resources.find ("phaser.png")->preview;
        const auto captionFont = Fonts::get (Fonts::Face::sansBold, 10.0f);

        for (const auto& knob : knobs)
        {
            // Truncates instead of rounding: DELAY gives 0.158 * 30 = 4.7 and shows picture 4,
            // FEEDBACK gives about 22.5 and shows 22. A proportion of 1 gives 30, the last
            // picture, so a larger value would clip outside the strip.
            const auto index = (int) (knob.proportion * 30.0f);
            g.drawImageAt (strip.getClippedImage ({ 0, index * knobFrameSize, knobFrameSize, knobFrameSize }), knob.x, 400);
            g.setColour (juce::Colours::ghostwhite);
            // The caption is centred in an 80 pixel span that starts 8 pixels left of the knob, so
            // its middle is at knob.x + 32.
            g.fillPath (linePath (knob.caption, captionFont, 0.0f, (float) knob.x - 8.0f, 80.0f, 476.0f, juce::Justification::horizontallyCentred));
        }

        place ("logo.png", 254, 431, 133, 38);

        // The help pictures come last so that they lie over the animation, knobs and logo already
        // drawn.
        if (helpShown)
        {
            place ("Trevask Help.png", 100, 45, 450, 350);
            place ("Trevask Filler.png", 210, 395, 230, 40);
        }
        return window;
    }

    juce::Image windowSheet (const GeneratedResources& resources)
    {
        // Each mock-up takes 640 pixels plus a gap of 12, hence the step of 652: the left one
        // starts at x = 24 and the right one at 676.
        auto sheet = makeSheet (24 + 2 * 652, 80 + 480 + 40, "The window assembled from the resources (mock-up, not a screenshot)",
                                "Left: animation frame 0, switches off.  Right: help open over frame 20, SYNC and BYPASS red.  Texts in Liberation Sans standing in for Arial.");
        juce::Graphics g (sheet);
        g.drawImageAt (windowMock (resources, false), 24, 80);
        g.drawImageAt (windowMock (resources, true), 24 + 652, 80);
        return sheet;
    }
}

juce::String writeContactSheets (const GeneratedResources& resources, const juce::File& docsDir)
{
    // An existing directory counts as success, so only a real failure to create it ends the run
    // here.
    if (! docsDir.createDirectory())
        return "cannot create " + docsDir.getFullPathName();

    // All the sheets are drawn before the first is written. The file names are repeated as image
    // links in writeResourceDoc, so rename them in both places.
    const std::pair<const char*, juce::Image> sheets[] = {
        { "resources-window.png", windowSheet (resources) },
        { "resources-images.png", imagesSheet (resources) },
        { "resources-knob.png", knobSheet (resources) },
        { "resources-animation.png", animationSheet (resources) },
    };

    // Stops at the first failure and returns its text; sheets written before it stay on disk.
    for (const auto& [name, image] : sheets)
        if (const auto error = writeSheet (image, docsDir.getChildFile (name)); error.isNotEmpty())
            return error;

    return {};
}

juce::String writeResourceDoc (const GeneratedResources& resources, const juce::File& docsDir)
{
    // The page is built completely in memory, so it can be compared with the old one before
    // anything is written. Unlike writeContactSheets, this function does not create docsDir.
    juce::String md;
    md << "# Resources\n\n"
       << "<!-- Written by tools/ResourceGenerator (--contact-sheets); remake it rather than editing it. -->\n\n"
       << "The pictures and the animation the plug-in embeds are drawn by our own generator, `tools/ResourceGenerator` "
          "(C++ with JUCE's `Graphics`; its own PNG writer and its own GIF89a/LZW encoder). It is deterministic: "
          "the same sources give byte-identical files, which the CTest test "
          "`ResourceGenerator.RemakesCommittedFilesByteForByte` checks. Text uses only Liberation Sans (Debian "
          "`fonts-liberation`) and DejaVu Sans (`fonts-dejavu-core` and `fonts-dejavu-extra`), loaded from their files.\n\n"
       << "Remake everything (files in `resources/`, these contact sheets and this page):\n\n"
       << "```sh\ncmake --build build --target remake-resources\n```\n\n"
       << "or, without building the plug-in:\n\n"
       << "```sh\ncmake -S tools/ResourceGenerator -B build-gen && cmake --build build-gen --target remake-resources\n```\n\n"
       << "## Contact sheets\n\n"
       << "The window put together from the resources (a mock-up with the editor's layout, not a screenshot):\n\n"
       << "![Window mock-up](resources-window.png)\n\n"
       << "Buttons, logos and strips:\n\n![Buttons, logos and strips](resources-images.png)\n\n"
       << "The knob film strip:\n\n![Knob film strip](resources-knob.png)\n\n"
       << "The animation, every fifth frame as the editor shows it (each frame alone over the window's black):\n\n"
       << "![Animation frames](resources-animation.png)\n\n"
       << "## The files\n\n"
       << "| File | Identifier | Pixels | Format | Bytes | Appearance |\n"
       << "|---|---|---|---|---|---|\n";

    // One table row per file, in the order of the set. These rows come from the data, so they
    // follow changes to the resources by themselves.
    for (const auto& file : resources.files)
    {
        // The identifier is made from the bare file name: "au/Trevask Filler.png" becomes "Trevask
        // Filler.png" and so gets the same identifier as the file without the folder. A path
        // without a slash is kept whole.
        const auto fileName = file.relativePath.fromLastOccurrenceOf ("/", false, false);
        // Format and appearance go into the row as they are, so a vertical bar or a line break in
        // either would break the table.
        md << "| `" << file.relativePath << "` | `" << binaryDataIdentifier (fileName) << "` | "
           << file.preview.getWidth() << " x " << file.preview.getHeight() << " | " << file.format << " | "
           << juce::String ((int) file.bytes.getSize()) << " | " << file.appearance << " |\n";
    }

    // From here on the text is fixed. Its counts, sizes, palette indices and timing are typed in,
    // not computed, and some repeat the constants in Animation.h, so a change to the file set or
    // the animation has to be carried over by hand.
    md << "\nEvery picture the editor shows comes twice: at 1x and, named `@2x`, at twice the size from the same "
          "drawing code; the editor takes the `@2x` set when the window is shown at 150 % or more. The VST3 build "
          "embeds every file outside `au/` and `app/` (30); `app/` holds the Standalone app's desktop icon, which "
          "the Debian package installs (`scripts/make-packages.sh`). The Audio Unit build embeds 26: no animation, none of the "
          "three unused images (`nolvane-white.png` and the two histogram icons), and the two `au/Trevask Filler` "
          "files in place of the `Trevask Filler` ones (`cmake/Resources.cmake` picks the set).\n\n"
       << "## How the animation is made\n\n"
       << "`phaser-BG.gif` is a GIF89a of 640 x 480 with a 128-entry global colour table: index 0 is the background "
          "#505050, index 1 black, 2 to 126 a ramp from black through deep blue, indigo and violet to #FF3366 and pale "
          "pink, and 127 is the transparent index. It has a NETSCAPE2.0 loop-forever extension, one comment and 60 "
          "images (LZW minimum code size 7), each after a graphic control extension with disposal 1, transparency at "
          "index 127 and a delay of 3.\n\n"
       << "The editor fills its window black before every paint and then draws only the newly due frame; at the loop "
          "point it fills with the background colour and draws the first frame. So every frame "
          "stands on its own: the first covers the whole canvas, opaque, black outside the animated disc; frames 1 to "
          "59 cover a rectangle around the disc (305 to 325 x 311 to 344 px at left 160 to 170, top 75 to 99, drifting "
          "on slow sines), repaint every pixel of the disc opaquely and leave the rest transparent. The disc lies "
          "inside every rectangle, so a compositing viewer shows the same picture as the editor. Every motion (rings, "
          "sweep, arms) runs through a whole number of cycles over the 60 frames, so the loop has no seam.\n";

    const auto file = docsDir.getChildFile ("resources.md");
    // An unchanged page is not rewritten, just as with the sheets.
    if (file.existsAsFile() && file.loadFileAsString() == md)
        return {};
    // Writes without a Unicode header and with plain newlines on every platform. JUCE's default
    // line ending here is a carriage return and newline, which would make the comparison above
    // fail on each run.
    if (! file.replaceWithText (md, false, false, "\n"))
        return "cannot write " + file.getFullPathName();
    return {};
}

} // namespace trevask::resgen
