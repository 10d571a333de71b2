#include "GIFDecoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace jif
{

namespace
{
    constexpr juce::uint8 extensionIntroducer = 0x21;
    constexpr juce::uint8 imageSeparator = 0x2c;
    constexpr juce::uint8 trailer = 0x3b;
    constexpr juce::uint8 graphicControlLabel = 0xf9;

    constexpr int smallestMinimumCodeSize = 2;
    constexpr int largestMinimumCodeSize = 8;

    struct RowPass
    {
        int firstRow, rowStep;
    };

    constexpr std::array<RowPass, 1> sequentialRows { { { 0, 1 } } };
    constexpr std::array<RowPass, 4> interlacedRows { { { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } } };

    int readLittleEndianShort (const juce::uint8* bytes) noexcept
    {
        return (int) juce::ByteOrder::littleEndianShort (bytes);
    }
}

GIFDecoder::GIFDecoder (juce::InputStream& sourceStream)
    : input (sourceStream)
{
    globalColourTable.fill (juce::PixelARGB (0xff, 0, 0, 0));
    imageColourTable = globalColourTable;
}

bool GIFDecoder::open (std::unique_ptr<GIFDecoder>& decoder, juce::InputStream& input)
{
    decoder = std::make_unique<GIFDecoder> (input);
    return decoder->readHeader();
}

void GIFDecoder::readNextFrame()
{
    if (findNextImage())
        readImage();
}

//==============================================================================
bool GIFDecoder::readHeader()
{
    std::array<char, 6> signature;

    if (input.read (signature.data(), (int) signature.size()) != (int) signature.size())
        return false;

    if (std::memcmp (signature.data(), "GIF87a", 6) != 0 && std::memcmp (signature.data(), "GIF89a", 6) != 0)
        return false;

    std::array<juce::uint8, 7> screen;

    if (input.read (screen.data(), (int) screen.size()) != (int) screen.size())
        return false;

    width = readLittleEndianShort (screen.data());
    height = readLittleEndianShort (screen.data() + 2);

    if (width == 0 || height == 0)
        return false;

    logicalScreen = { width, height };
    const auto packedFields = screen[4];
    const auto backgroundIndex = screen[5];
    colourCount = 2 << (packedFields & 7);

    if ((packedFields & 0x80) == 0)
        return false;

    readColourTable (globalColourTable);
    backgroundColour = globalColourTable[backgroundIndex];
    return true;
}

void GIFDecoder::readColourTable (std::array<juce::PixelARGB, 256>& table)
{
    std::array<juce::uint8, 3 * 256> rgb;
    const auto bytesRead = std::max (0, input.read (rgb.data(), 3 * colourCount));
    const auto entriesRead = bytesRead / 3;

    for (int i = 0; i < entriesRead; ++i)
        table[(size_t) i] = juce::PixelARGB (0xff, rgb[(size_t) (3 * i)], rgb[(size_t) (3 * i + 1)], rgb[(size_t) (3 * i + 2)]);

    // Entries the stream did not give (it ended inside the table, or an index lies beyond the
    // table's size) are opaque black, never another table's colours.
    std::fill (table.begin() + entriesRead, table.end(), juce::PixelARGB (0xff, 0, 0, 0));
}

//==============================================================================
bool GIFDecoder::findNextImage()
{
    for (;;)
    {
        juce::uint8 byte = 0;

        if (input.read (&byte, 1) != 1 || byte == trailer)
            return false;

        if (byte == imageSeparator)
            return true;

        // Anything else is a stray byte between blocks, passed over.
        if (byte == extensionIntroducer && ! readExtension())
            return false;
    }
}

bool GIFDecoder::readExtension()
{
    juce::uint8 label = 0;

    if (input.read (&label, 1) != 1)
        return false;

    if (label == graphicControlLabel)
        readGraphicControl();

    skipSubBlocks();
    return true;
}

void GIFDecoder::readGraphicControl()
{
    std::array<juce::uint8, 255> block;

    // The delay is of no use to a player that moves one frame a tick. The extension speaks for the
    // next image alone; a block too short to hold the index, or one without the transparency
    // flag, leaves that image opaque.
    const auto length = readSubBlock (block.data());
    transparentIndex = (length >= 4 && (block[0] & 1) != 0) ? block[3] : -1;
    nextDisposalMethod = length >= 1 ? (block[0] >> 2) & 7 : 0;
}

int GIFDecoder::readSubBlock (juce::uint8* destination)
{
    juce::uint8 length = 0;

    if (input.read (&length, 1) == 1 && length > 0 && input.read (destination, length) != length)
        length = 0; // cut short by the end of the stream: treated as the terminator

    lastSubBlockEmpty = (length == 0);
    return length;
}

void GIFDecoder::skipSubBlocks()
{
    std::array<juce::uint8, 255> scratch;

    while (readSubBlock (scratch.data()) > 0)
    {
    }
}

//==============================================================================
void GIFDecoder::readImage()
{
    std::array<juce::uint8, 9> descriptor;

    if (input.read (descriptor.data(), (int) descriptor.size()) != (int) descriptor.size())
        return;

    const auto left = readLittleEndianShort (descriptor.data());
    const auto top = readLittleEndianShort (descriptor.data() + 2);
    width = readLittleEndianShort (descriptor.data() + 4);
    height = readLittleEndianShort (descriptor.data() + 6);
    const auto packedFields = descriptor[8];

    colourCount = 2 << (packedFields & 7);

    // The graphic control extension before this image was for this image only.
    const auto imageTransparentIndex = std::exchange (transparentIndex, -1);
    disposalMethod = std::exchange (nextDisposalMethod, 0);

    if ((packedFields & 0x80) != 0)
        readColourTable (imageColourTable);
    else
        imageColourTable = globalColourTable;

    imageBounds = juce::Rectangle<int> (left, top, width, height).toFloat();

    if (width == 0 || height == 0 || (juce::int64) width * height > largestImageArea)
    {
        image = {};
        skipImageData();
        return;
    }

    const auto hasTransparency = imageTransparentIndex >= 0;

    if (hasTransparency)
        imageColourTable[(size_t) imageTransparentIndex] = juce::PixelARGB (0, 0, 0, 0);

    // Cleared even when opaque, so pixels that short data never reaches are black, not stale memory.
    image = juce::Image (hasTransparency ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
    image.getProperties()->set ("originalImageHadAlpha", hasTransparency);

    decodePixels ((packedFields & 0x40) != 0);
}

void GIFDecoder::skipImageData()
{
    juce::uint8 codeSize = 0;

    if (input.read (&codeSize, 1) == 1)
        skipSubBlocks();
}

void GIFDecoder::decodePixels (bool interlaced)
{
    juce::uint8 codeSize = 0;

    if (input.read (&codeSize, 1) != 1)
        return;

    // Outside this range the clear code would not fit the string table, or indices the colour table.
    if (codeSize < smallestMinimumCodeSize || codeSize > largestMinimumCodeSize)
    {
        skipSubBlocks();
        return;
    }

    startImageData (codeSize);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    if (image.hasAlphaChannel())
        writePixels<juce::PixelARGB> (pixels, interlaced);
    else
        writePixels<juce::PixelRGB> (pixels, interlaced);

    skipRestOfImageData();
}

// The pixels can be complete, or the data found broken, before the end code and the block
// terminator are read, and an encoder may add sub-blocks after the end code. All of it belongs to
// this image: passed over here, none of its bytes can be taken for a block of its own (a trailer
// that ends the animation early, or an introducer that swallows the next image).
void GIFDecoder::skipRestOfImageData()
{
    if (! lastSubBlockEmpty)
        skipSubBlocks();
}

template <typename PixelType>
void GIFDecoder::writePixels (const juce::Image::BitmapData& pixels, bool interlaced)
{
    const auto* const passes = interlaced ? interlacedRows.data() : sequentialRows.data();
    const auto numPasses = interlaced ? (int) interlacedRows.size() : (int) sequentialRows.size();

    int pass = 0, x = 0, y = 0;
    auto* pixel = pixels.getLinePointer (0);

    for (auto index = nextPixelIndex(); index >= 0; index = nextPixelIndex())
    {
        reinterpret_cast<PixelType*> (pixel)->set (imageColourTable[(size_t) index]);
        pixel += pixels.pixelStride;

        if (++x < pixels.width)
            continue;

        x = 0;
        y += passes[pass].rowStep;

        while (y >= pixels.height)
        {
            if (++pass == numPasses)
                return; // every row written

            y = passes[pass].firstRow;
        }

        pixel = pixels.getLinePointer (y);
    }
}

//==============================================================================
void GIFDecoder::startImageData (int codeSize)
{
    minimumCodeSize = codeSize;
    clearCode = 1 << codeSize;
    endCode = clearCode + 1;
    resetCodeWidth();

    blockBuffer[0] = blockBuffer[1] = 0;
    bytesHeld = 2;
    bitLimit = bitPosition = 16;
    dataExhausted = false;
    lastSubBlockEmpty = false;

    firstCodePending = true;
    resetCodeTable();
    stackTop = 0;
}

void GIFDecoder::resetCodeWidth()
{
    codeWidth = minimumCodeSize + 1;
    codeLimit = 2 * clearCode;
    nextFreeCode = clearCode + 2;
}

void GIFDecoder::resetCodeTable()
{
    for (int code = 0; code < clearCode; ++code)
    {
        prefixTable[(size_t) code] = 0;
        suffixTable[(size_t) code] = code;
    }

    std::fill (prefixTable.begin() + clearCode, prefixTable.end(), 0);
    std::fill (suffixTable.begin() + clearCode, suffixTable.end(), 0);
}

int GIFDecoder::readCode()
{
    if (bitLimit - bitPosition <= codeWidth)
    {
        if (dataExhausted)
            return -1;

        // Normally one sub-block is plenty; tiny ones may take several to complete a code.
        do
            refillBitBuffer();
        while (bitLimit - bitPosition <= codeWidth && ! dataExhausted);

        // A code cut off by the end of the data is not a code.
        if (bitLimit - bitPosition < codeWidth)
            return -1;
    }

    const auto byteIndex = (size_t) (bitPosition >> 3);
    const auto bits = (juce::uint32) blockBuffer[byteIndex]
                    | (juce::uint32) blockBuffer[byteIndex + 1] << 8
                    | (juce::uint32) blockBuffer[byteIndex + 2] << 16;

    const auto code = (int) ((bits >> (bitPosition & 7)) & ((1u << codeWidth) - 1));
    bitPosition += codeWidth;
    return code;
}

void GIFDecoder::refillBitBuffer()
{
    // The unread bits all lie in the last two bytes; keeping those in front lets a code
    // straddle two sub-blocks.
    blockBuffer[0] = blockBuffer[(size_t) bytesHeld - 2];
    blockBuffer[1] = blockBuffer[(size_t) bytesHeld - 1];

    const auto length = readSubBlock (blockBuffer.data() + 2);

    bitPosition -= (bytesHeld - 2) * 8;
    bytesHeld = 2 + length;
    bitLimit = bytesHeld * 8;

    if (length == 0)
        dataExhausted = true;
}

//==============================================================================
int GIFDecoder::nextPixelIndex()
{
    if (firstCodePending)
    {
        firstCodePending = false;
        return startString();
    }

    if (stackTop > 0)
        return pixelStack[(size_t) --stackTop];

    const auto code = readCode();

    if (code < 0)
        return code;

    if (code == clearCode)
    {
        resetCodeTable();
        resetCodeWidth();
        stackTop = 0;
        return startString();
    }

    if (code == endCode)
        return -2;

    if (! pushString (code))
        return -2;

    return pixelStack[(size_t) --stackTop];
}

int GIFDecoder::startString()
{
    auto code = readCode();

    while (code == clearCode)
        code = readCode();

    if (code == endCode)
        return -2;

    // Nothing but plain colours is in the table yet.
    if (code > endCode)
        return -2;

    firstIndex = previousCode = code;
    return code;
}

bool GIFDecoder::pushString (int code)
{
    const auto incomingCode = code;

    if (code >= nextFreeCode)
    {
        if (! push (firstIndex))
            return false;

        code = previousCode;
    }

    while (code >= clearCode)
    {
        const auto prefix = prefixTable[(size_t) code];

        if (prefix == code || ! push (suffixTable[(size_t) code]))
            return false;

        code = prefix;
    }

    firstIndex = suffixTable[(size_t) code];

    if (! push (firstIndex))
        return false;

    addCodeEntry();
    previousCode = incomingCode;
    return true;
}

bool GIFDecoder::push (int colourIndex)
{
    // A well-formed chain never comes close; only a corrupt, cyclic one gets here.
    if (stackTop == (int) pixelStack.size())
        return false;

    pixelStack[(size_t) stackTop++] = colourIndex;
    return true;
}

void GIFDecoder::addCodeEntry()
{
    // A full table keeps 12-bit codes and grows no more until the next clear code.
    if (nextFreeCode >= maxCodes)
        return;

    prefixTable[(size_t) nextFreeCode] = previousCode;
    suffixTable[(size_t) nextFreeCode] = firstIndex;

    if (++nextFreeCode >= codeLimit && codeLimit < maxCodes)
    {
        codeLimit *= 2;
        ++codeWidth;
    }
}

} // namespace jif
