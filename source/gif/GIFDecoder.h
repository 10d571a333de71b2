#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>

namespace jif
{

/** Reads a GIF87a or GIF89a stream one image at a time.

    Each image comes out as its own juce::Image at its own size, with its position on the
    logical screen; compositing and timing are left to the caller. The string table and
    pixel stack are fixed arrays inside the object, so create it on the heap through open().
*/
class GIFDecoder
{
public:
    explicit GIFDecoder (juce::InputStream& sourceStream);

    /** Replaces whatever the pointer holds with a decoder on the stream and reads the header.
        Returns false when the stream doesn't start a usable GIF; the decoder stays in the
        pointer either way.
    */
    static bool open (std::unique_ptr<GIFDecoder>& decoder, juce::InputStream& input);

    /** Decodes the next image into image and imageBounds. When the stream holds no further
        image, both are left as they were.
    */
    void readNextFrame();

    juce::Image image;
    juce::Rectangle<float> imageBounds;
    juce::PixelARGB backgroundColour { 0xff, 0, 0, 0 };

    /** The header's screen size, at the origin; images may lie partly or wholly beyond it. */
    juce::Rectangle<int> logicalScreen;

    // A ten-byte descriptor can announce a 65535 x 65535 image. Past 4096 x 4096 pixels (64 MiB
    // as ARGB) an image is treated as unusable rather than allocating gigabytes for it.
    static constexpr int largestImageSide = 4096;
    static constexpr juce::int64 largestImageArea = (juce::int64) largestImageSide * largestImageSide;

    /** How the last image read leaves the screen for the next: the disposal method of its graphic
        control extension (1 keeps it, 2 restores its area to the background, 3 to what was there
        before it), or 0 when it had no extension.
    */
    int disposalMethod = 0;

private:
    static constexpr int maxCodes = 4096;

    bool readHeader();
    bool findNextImage();
    bool readExtension();
    void readGraphicControl();
    void readImage();
    void readColourTable (std::array<juce::PixelARGB, 256>& table);
    int readSubBlock (juce::uint8* destination);
    void skipSubBlocks();

    void skipImageData();
    void skipRestOfImageData();
    void decodePixels (bool interlaced);
    template <typename PixelType>
    void writePixels (const juce::Image::BitmapData& pixels, bool interlaced);

    void startImageData (int codeSize);
    void resetCodeTable();
    void resetCodeWidth();
    int readCode();
    void refillBitBuffer();
    int nextPixelIndex();
    int startString();
    bool pushString (int code);
    bool push (int colourIndex);
    void addCodeEntry();

    juce::InputStream& input;

    bool lastSubBlockEmpty = false;
    bool firstCodePending = false;
    bool dataExhausted = false;

    int width = 0, height = 0;

    // From the graphic control extension last read, for the next image only; -1 and 0 for none.
    int transparentIndex = -1;
    int nextDisposalMethod = 0;
    int colourCount = 0;

    int bitPosition = 0, bitLimit = 0, bytesHeld = 0;

    int codeWidth = 0, minimumCodeSize = 0, nextFreeCode = 0, codeLimit = 0;
    int firstIndex = 0, previousCode = 0, clearCode = 0, endCode = 0;

    // Two bytes carried over from the previous sub-block, up to 255 new ones, and slack so
    // a code can always be fetched as three whole bytes.
    std::array<juce::uint8, 260> blockBuffer {};
    // The global table stays as the header gave it. Each image decodes through its own copy of
    // it, or through its local table, with its own transparent entry, so neither a local table
    // nor a transparent index reaches any other image.
    std::array<juce::PixelARGB, 256> globalColourTable;
    std::array<juce::PixelARGB, 256> imageColourTable;
    std::array<int, maxCodes> prefixTable {};
    std::array<int, maxCodes> suffixTable {};
    std::array<int, 2 * maxCodes> pixelStack {};
    int stackTop = 0;

    JUCE_DECLARE_NON_COPYABLE (GIFDecoder)
};

} // namespace jif
