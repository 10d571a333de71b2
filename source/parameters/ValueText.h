#pragma once

#include <array>
#include <cstdint>
#include <cstddef>

/** A short ASCII text in a fixed buffer, so it can be made on any thread without allocating. */
struct ValueText
{
    static constexpr std::size_t capacity = 16;   // 15 characters and the terminator
    std::array<char, capacity> chars {};

    const char* c_str() const noexcept  { return chars.data(); }
    void assign (const char* text) noexcept;
    bool operator== (const ValueText& other) const noexcept  { return chars == other.chars; }
};

/** The seven texts the editor shows: the host tempo and the six knob values. */
struct ValueTexts
{
    ValueText bpmText, balanceText, delayText, feedbackText, lfoText, frequencyText, mixText;

    bool operator== (const ValueTexts& other) const noexcept
    {
        return bpmText == other.bpmText && balanceText == other.balanceText && delayText == other.delayText
            && feedbackText == other.feedbackText && lfoText == other.lfoText && frequencyText == other.frequencyText
            && mixText == other.mixText;
    }
};

/** Writes a value like printf's "%f" (six decimals, correctly rounded), independent of the C locale.
    Magnitudes of 10^7 and above would not fit the buffer; like non-finite values they are written
    as "-". No parameter comes near them. */
void formatSixDecimals (float value, ValueText& destination) noexcept;

/** Writes an integer in plain decimal digits with a leading minus sign for negative values. */
void formatInteger (std::int64_t value, ValueText& destination) noexcept;
