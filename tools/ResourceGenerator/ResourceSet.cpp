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
        file.preview = toImage (pixels);
        return file;
    }

    /** For grey + alpha files: the grey level of every pixel set to one value, alpha from the mask. */
    RgbaPixels greyMask (const juce::Image& mask, std::uint8_t grey)
    {
        return colourMask (mask, juce::Colour (grey, grey, grey));
    }
}

GeneratedResources generateResources()
{
    GeneratedResources result;
    auto& files = result.files;
    const auto rgba = PngColourType::rgba;
    const auto greyAlpha = PngColourType::greyAlpha;

    files.push_back (pngFile ("arrow-left-30.png", presetArrowIcon (false), rgba,
                              "white left-pointing triangle in a white ring (previous preset)"));
    files.push_back (pngFile ("arrow-right-30.png", presetArrowIcon (true), rgba,
                              "the same pointing right (next preset)"));

    const auto bypassMask = switchWordMask ("BYPASS", 60, 19);
    files.push_back (pngFile ("bypass-red.png", colourMask (bypassMask, colours::red), rgba,
                              "BYPASS in #FF3366 (effect bypassed); same alpha mask as the white one"));
    files.push_back (pngFile ("bypass-white.png", colourMask (bypassMask, colours::white), rgba,
                              "BYPASS in white (effect active)"));

    files.push_back (pngFile ("help-20.png", helpIcon(), rgba, "white question mark in a white ring (help button)"));

    auto logo = pngFile ("logo.png", productLogo(), rgba,
                         "TREVASK in white over PING PONG in grey between fading hairlines, on black (product logo)");
    logo.format = "PNG, RGBA, opaque";
    files.push_back (std::move (logo));

    files.push_back (pngFile ("nolvane-white.png", greyMask (makerLogoMask (85, 20, 3.0f, 82.0f), 255), greyAlpha,
                              "the maker's mark (a wave in a ring) and the word nolvane, white (not used)"));
    files.push_back (pngFile ("Nolvane2.png", greyMask (makerLogoMask (100, 30, 9.0f, 88.0f), 255), greyAlpha,
                              "the same, larger, kept clear of the window edge and the tempo text (maker's-site link)"));

    {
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

    auto strip = pngFile ("phaser.png", knobFilmStrip(), rgba,
                          "31 knob pictures of 64 x 64, pointer from -135 to +135 degrees, dark grey knob with a red value arc on black");
    strip.format = "PNG, RGBA, opaque";
    files.push_back (std::move (strip));

    const auto histogramMask = histogramIconMask();
    files.push_back (pngFile ("red-20-histo-icon.png", colourMask (histogramMask, colours::red), rgba,
                              "histogram bars in a ring, #FF3366 (not used)"));

    const auto syncMask = switchWordMask ("SYNC", 45, 19);
    files.push_back (pngFile ("sync-red.png", colourMask (syncMask, colours::red), rgba,
                              "SYNC in #FF3366 (tempo sync on); same alpha mask as the white one"));
    files.push_back (pngFile ("sync-white.png", colourMask (syncMask, colours::white), rgba,
                              "SYNC in white (tempo sync off)"));

    files.push_back (pngFile ("Trevask Filler.png", helpFiller (170), rgba,
                              "black at alpha 204, straight top edge, softened sides and bottom (strip under the help)"));

    auto help = helpOverlay (result.error);
    files.push_back (pngFile ("Trevask Help.png", help, rgba,
                              "black at alpha 204 with rounded corners; white and grey text explaining every control (help overlay)"));

    files.push_back (pngFile ("white-20-histo-icon.png", colourMask (histogramMask, colours::white), rgba,
                              "the same histogram icon in white (not used)"));
    files.push_back (pngFile ("you-tube-BW.png", greyMask (videoLogoMask(), colours::lightGrey.getRed()), greyAlpha,
                              "light grey play badge and the word VIDEO (video link)"));

    files.push_back (pngFile ("au/Trevask Filler.png", helpFiller (230), rgba,
                              "the Audio Unit build's 230 x 40 filler, same style"));

    return result;
}

} // namespace trevask::resgen
