// Feeds arbitrary bytes to the GIF decoder, reading images until the stream is used up.

#include "GIFDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    std::unique_ptr<jif::GIFDecoder> decoder;

    if (jif::GIFDecoder::open (decoder, stream))
        while (! stream.isExhausted())
            decoder->readNextFrame();

    return 0;
}
