#pragma once

#include <juce_core/juce_core.h>

/** Reads the XML out of a saved-state block ("VC2!", the text's length, the UTF-8 text, a zero
    byte), with the same checks as juce::AudioProcessor::getXmlFromBinary, plus two: the text
    must be valid UTF-8, since the framework's XML parser reads past the end of its buffer on
    some malformed sequences, and it must not hold markup that the parser mishandles. A host hands us whatever
    bytes its project file holds. Returns nullptr for any damaged block. */
std::unique_ptr<juce::XmlElement> readSavedStateXml (const void* data, int sizeInBytes);

/** True if the text holds markup that the plug-in never writes and that the framework's parser
    mishandles: a document type declaration, whose entities it expands without any limit (a few
    hundred bytes could build gigabytes of text or slip values past the checks), or a processing
    instruction after the opening XML declaration, which sends it into an endless loop when text
    follows it inside an element. */
bool hasMarkupTheParserMishandles (const juce::uint8* text, size_t numBytes) noexcept;

/** Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing above U+10FFFF. */
bool isValidUtf8 (const juce::uint8* text, size_t numBytes) noexcept;

/** False for a number whose exponent has more than a few significant digits. Such a value is
    infinite or zero anyway, and the framework's number parser overflows an int on its digits. */
bool hasReadableExponent (const juce::String& number) noexcept;
