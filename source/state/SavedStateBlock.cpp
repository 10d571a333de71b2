#include "SavedStateBlock.h"

#include <cctype>
#include <cstring>

namespace
{
    constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!" read as a little-endian word
    constexpr int headerSize = 8;

    int sequenceLength (juce::uint8 lead) noexcept
    {
        if (lead < 0x80)                 return 1;
        if (lead >= 0xc2 && lead < 0xe0) return 2;
        if (lead >= 0xe0 && lead < 0xf0) return 3;
        if (lead >= 0xf0 && lead < 0xf5) return 4;
        return 0;   // a continuation byte, an overlong lead (0xc0, 0xc1) or beyond U+10FFFF
    }

    // The second byte carries the range limits that rule out overlong forms, surrogates and
    // code points above U+10FFFF.
    bool secondByteFits (juce::uint8 lead, juce::uint8 second) noexcept
    {
        switch (lead)
        {
            case 0xe0: return second >= 0xa0 && second <= 0xbf;
            case 0xed: return second >= 0x80 && second <= 0x9f;
            case 0xf0: return second >= 0x90 && second <= 0xbf;
            case 0xf4: return second >= 0x80 && second <= 0x8f;
            default:   return (second & 0xc0) == 0x80;
        }
    }
}

bool isValidUtf8 (const juce::uint8* text, size_t numBytes) noexcept
{
    for (size_t i = 0; i < numBytes;)
    {
        const auto length = sequenceLength (text[i]);

        if (length == 0 || i + (size_t) length > numBytes)
            return false;

        if (length > 1 && ! secondByteFits (text[i], text[i + 1]))
            return false;

        for (int k = 2; k < length; ++k)
            if ((text[i + (size_t) k] & 0xc0) != 0x80)
                return false;

        i += (size_t) length;
    }

    return true;
}

namespace
{
    bool startsWithIgnoringCase (const juce::uint8* text, size_t numBytes, const char* prefix) noexcept
    {
        for (size_t i = 0; prefix[i] != 0; ++i)
            if (i >= numBytes || std::tolower (text[i]) != (unsigned char) prefix[i])
                return false;

        return true;
    }
}

bool hasMarkupTheParserMishandles (const juce::uint8* text, size_t numBytes) noexcept
{
    // The declaration "<?xml ... ?>" may open the text; it is where the plug-in writes its only one.
    size_t i = 0;

    while (i < numBytes && std::isspace (text[i]))
        ++i;

    if (startsWithIgnoringCase (text + i, numBytes - i, "<?"))
        for (i += 2; i < numBytes && ! startsWithIgnoringCase (text + i, numBytes - i, "?>"); ++i) {}

    for (; i < numBytes; ++i)
        if (startsWithIgnoringCase (text + i, numBytes - i, "<?") || startsWithIgnoringCase (text + i, numBytes - i, "<!doctype"))
            return true;

    return false;
}

std::unique_ptr<juce::XmlElement> readSavedStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto textLength = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (textLength <= 0)
        return {};

    // A length larger than the data is cut at the end of the data; the text also ends at a zero byte.
    const auto available = juce::jmin ((size_t) (sizeInBytes - headerSize), (size_t) textLength);
    const auto* text = bytes + headerSize;
    const auto* terminator = static_cast<const juce::uint8*> (std::memchr (text, 0, available));
    const auto numBytes = terminator != nullptr ? (size_t) (terminator - text) : available;

    if (numBytes == 0 || ! isValidUtf8 (text, numBytes) || hasMarkupTheParserMishandles (text, numBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (text), (int) numBytes));
}

bool hasReadableExponent (const juce::String& number) noexcept
{
    constexpr int mostExponentDigits = 4;   // beyond any double's range in either direction
    auto text = number.getCharPointer();

    while (! text.isEmpty() && *text != 'e' && *text != 'E')
        ++text;

    if (text.isEmpty())
        return true;

    ++text;

    if (*text == '+' || *text == '-')
        ++text;

    while (*text == '0')
        ++text;

    int digits = 0;

    while (text.isDigit())
    {
        ++text;

        if (++digits > mostExponentDigits)
            return false;
    }

    return true;
}
