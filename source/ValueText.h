#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstddef>

/** A short ASCII text in a fixed buffer, so the audio thread can write it without allocating. */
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
};

/** Writes a value like printf's "%f" (six decimals, correctly rounded), independent of the C locale.
    Magnitudes of 10^7 and above would not fit the buffer; like non-finite values they are written
    as "-". No parameter comes near them. */
void formatSixDecimals (float value, ValueText& destination) noexcept;

/** Writes an integer in plain decimal digits with a leading minus sign for negative values. */
void formatInteger (std::int64_t value, ValueText& destination) noexcept;

/** Hands the texts from the audio thread to the editor without tearing: a sequence lock whose
    writer never waits and whose reader retries while a write is in progress. Every byte travels
    through an atomic word, so no access is a data race. */
class ValueTextExchange
{
public:
    ValueTextExchange() noexcept;

    /** Audio thread: publishes a complete set. Wait-free, no allocation. */
    void publish (const ValueTexts& texts) noexcept;

    /** Any other thread: a consistent copy of the last published set. */
    ValueTexts read() const noexcept;

private:
    static constexpr std::size_t numWords = sizeof (ValueTexts) / sizeof (std::uint64_t);
    static_assert (sizeof (ValueTexts) % sizeof (std::uint64_t) == 0);

    std::atomic<std::uint32_t> sequence { 0 };
    std::array<std::atomic<std::uint64_t>, numWords> words;
};
