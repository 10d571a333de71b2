/*
 * Builds the complete set of generated pictures in memory, each with its relative path, encoded
 * bytes, preview and description. generateResources calls the drawing routines one after another.
 * Most results pass through addBothDensities, which draws at 1x and 2x and hands the pixels to
 * pngFile for encoding, while single-density pictures and the GIF are added directly. Nothing is
 * written to disk here: the caller gets the list, the animation and an error text, and must check
 * the error before using the files.
 */
#include "ResourceSet.h"

#include "Animation.h"
#include "Drawing.h"
#include "HelpOverlay.h"
#include "Icons.h"
#include "Knob.h"
#include "Logos.h"
#include "PngWriter.h"

namespace trevask::resgen
{

// Compares the whole path including its folder, so "au/Trevask Filler.png" and "Trevask
// Filler.png" are different entries. Returns null if there is no match. The pointer refers into
// files and is valid only while that vector is unchanged.
const GeneratedFile* GeneratedResources::find (const juce::String& relativePath) const
{
    for (const auto& file : files)
        if (file.relativePath == relativePath)
            return &file;
    return nullptr;
}

juce::String binaryDataIdentifier (const juce::String& fileName)
{
    juce::String id;
    for (auto c : fileName)
    {
        if (c == ' ' || c == '.')
            id << '_';
        else if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_')
            id << juce::String::charToString (c);
    }
    return id;
}

namespace
{
    GeneratedFile pngFile (const juce::String& path, const RgbaPixels& pixels, PngColourType type, const juce::String& appearance)
    {
        GeneratedFile file;
        file.appearance = appearance;
        file.relativePath = path;
        file.format = type == PngColourType::rgba ? "PNG, RGBA" : "PNG, grey + alpha";
        file.bytes = encodePng (pixels, type);
        // The preview is made from all four channels, while a grey + alpha file stores only red
        // and alpha. The two agree as long as red, green and blue are equal, which greyMask
        // ensures.
        file.preview = toImage (pixels);
        return file;
    }

    /** For grey + alpha files: the grey level of every pixel set to one value, alpha from the mask. */
    RgbaPixels greyMask (const juce::Image& mask, std::uint8_t grey)
    {
        return colourMask (mask, juce::Colour (grey, grey, grey));
    }
}

namespace
{
    /** "logo.png" at density 1, "logo@2x.png" at density 2: the names the editor looks for. */
    juce::String densityFileName (const juce::String& fileName, int scale)
    {
        if (scale == 1)
            return fileName;

        return fileName.upToLastOccurrenceOf (".", false, false) + "@" + juce::String (scale) + "x"
             + fileName.fromLastOccurrenceOf (".", true, false);
    }

    juce::String densityAppearance (const juce::String& appearance, int scale)
    {
        // The 2x text says "the same", so it makes sense only directly after its 1x entry;
        // addBothDensities adds them in that order.
        return scale == 1 ? appearance : "the same at " + juce::String (scale) + "x, drawn from the same code";
    }

    /** Adds a picture the editor shows at 1x and at 2x, both from one drawing routine. */
    template <typename Draw>
    void addBothDensities (std::vector<GeneratedFile>& files, const juce::String& fileName, PngColourType type,
                           const juce::String& appearance, Draw&& draw, const char* formatOverride = nullptr)
    {
        // draw runs once per density and must return pixels already at that scale; nothing is
        // resized afterwards.
        for (const auto scale : { 1, 2 })
        {
            auto file = pngFile (densityFileName (fileName, scale), draw (scale), type, densityAppearance (appearance, scale));

            // Replaces only the descriptive text. The encoding still follows type, and a label
            // such as "opaque" is true only if the drawing routine makes it so.
            if (formatOverride != nullptr)
                file.format = formatOverride;

            files.push_back (std::move (file));
        }
    }
}

GeneratedResources generateResources()
{
    GeneratedResources result;
    // The order of the additions below is the order in which files are written and listed. Some
    // descriptions refer back to an earlier entry ("the same pointing right"), so reword them if
    // entries move.
    auto& files = result.files;
    const auto rgba = PngColourType::rgba;
    const auto greyAlpha = PngColourType::greyAlpha;

    addBothDensities (files, "arrow-left-30.png", rgba, "white left-pointing triangle in a white ring (previous preset)",
                      [] (int scale) { return presetArrowIcon (false, scale); });
    addBothDensities (files, "arrow-right-30.png", rgba, "the same pointing right (next preset)",
                      [] (int scale) { return presetArrowIcon (true, scale); });

    addBothDensities (files, "bypass-red.png", rgba, "BYPASS in #FF3366 (effect bypassed); same alpha mask as the white one",
                      [] (int scale) { return colourMask (switchWordMask ("BYPASS", 60, 19, scale), colours::red); });
    addBothDensities (files, "bypass-white.png", rgba, "BYPASS in white (effect active)",
                      [] (int scale) { return colourMask (switchWordMask ("BYPASS", 60, 19, scale), colours::white); });

    addBothDensities (files, "help-20.png", rgba, "white question mark in a white ring (help button)",
                      [] (int scale) { return helpIcon (scale); });

    addBothDensities (files, "logo.png", rgba,
                      "TREVASK in white over PING PONG in grey between fading hairlines, on black (product logo)",
                      [] (int scale) { return productLogo (scale); }, "PNG, RGBA, opaque");

    // Added directly because it exists at 1x only. The artwork has columns 3 to 82 to sit in, 79
    // of the 85.
    files.push_back (pngFile ("nolvane-white.png", greyMask (makerLogoMask (85, 20, 3.0f, 82.0f, 1), 255), greyAlpha,
                              "the maker's mark (a wave in a ring) and the word nolvane, white (not used)"));
    addBothDensities (files, "Nolvane2.png", greyAlpha,
                      "the same, larger, kept clear of the window edge and the tempo text (maker's-site link)",
                      [] (int scale) { return greyMask (makerLogoMask (100, 30, 9.0f, 88.0f, scale), 255); });

    {
        // The frames stay in the result as well, so the GIF, its preview and later users of the
        // animation all share one set. The entry is filled in by hand since pngFile encodes only
        // PNG.
        result.animation = phaserAnimation();
        GeneratedFile gif;
        gif.relativePath = "phaser-BG.gif";
        gif.format = "GIF89a, animated";
        gif.bytes = encodeGif (result.animation);
        gif.preview = frameOverBlack (result.animation, 0);
        gif.appearance = "60-frame phaser sweep: rings travelling outwards, a glowing band sweeping in and out, "
                         "turning spiral arms; deep blue to #FF3366 on black";
        files.push_back (std::move (gif));
    }

    // The counts and angles in this text are typed by hand and must follow the constants in
    // Knob.h. The strip is 64 x 1984 at 1x and 128 x 3968 at 2x.
    addBothDensities (files, "phaser.png", rgba,
                      "31 knob pictures of 64 x 64, pointer from -135 to +135 degrees, dark grey knob with a red value arc on black",
                      [] (int scale) { return knobFilmStrip (scale); }, "PNG, RGBA, opaque");

    // Drawn once and coloured twice, here in red and further down in white, so both files have
    // identical alpha.
    const auto histogramMask = histogramIconMask();
    files.push_back (pngFile ("red-20-histo-icon.png", colourMask (histogramMask, colours::red), rgba,
                              "histogram bars in a ring, #FF3366 (not used)"));

    addBothDensities (files, "sync-red.png", rgba, "SYNC in #FF3366 (tempo sync on); same alpha mask as the white one",
                      [] (int scale) { return colourMask (switchWordMask ("SYNC", 45, 19, scale), colours::red); });
    addBothDensities (files, "sync-white.png", rgba, "SYNC in white (tempo sync off)",
                      [] (int scale) { return colourMask (switchWordMask ("SYNC", 45, 19, scale), colours::white); });

    addBothDensities (files, "Trevask Filler.png", rgba,
                      "black at alpha 204, straight top edge, softened sides and bottom (strip under the help)",
                      [] (int scale) { return helpFiller (170, scale); });

    // The lambda writes through this reference into result.error. An error does not stop the
    // function: the remaining pictures are still made, and run() in Main.cpp tests the text before
    // it writes the first file.
    auto& error = result.error;
    addBothDensities (files, "Trevask Help.png", rgba,
                      "black at alpha 204 with rounded corners; white and grey text explaining every control (help overlay)",
                      [&error] (int scale) { return helpOverlay (error, scale); });

    files.push_back (pngFile ("white-20-histo-icon.png", colourMask (histogramMask, colours::white), rgba,
                              "the same histogram icon in white (not used)"));
    addBothDensities (files, "you-tube-BW.png", greyAlpha, "light grey play badge and the word VIDEO (video link)",
                      [] (int scale) { return greyMask (videoLogoMask (scale), colours::lightGrey.getRed()); });

    addBothDensities (files, "app/trevask-ping-pong.png", rgba,
                      "red ball bouncing between two white paddles with fading echoes, on a dark rounded tile "
                      "(the Standalone app's desktop icon; not embedded)",
                      [] (int scale) { return applicationIcon (scale); });

    addBothDensities (files, "au/Trevask Filler.png", rgba, "the Audio Unit build's 230 x 40 filler, same style",
                      [] (int scale) { return helpFiller (230, scale); });

    return result;
}

} // namespace trevask::resgen
