#pragma once

// The embedded animation (resources/phaser-BG.gif) as the decoder gave it before it kept the global
// and local colour tables apart and applied transparency per image: one row an image, in stream
// order, with its bounds on the logical screen, whether it has an alpha channel, and an FNV-1a hash
// of its stored pixel bytes, row by row. GIFDecoder.EmbeddedAnimationDecodesAsBefore prints the
// rows it finds when they differ; a change to the animation itself means pasting them here.

#include <array>
#include <cstdint>

namespace giftest
{

struct FrameFingerprint
{
    int left, top, width, height;
    bool hasAlpha;
    std::uint64_t pixelHash;
};

inline constexpr std::array<FrameFingerprint, 60> embeddedAnimationFrames { {
    { 0, 0, 640, 480, true, 0x3f861d32df0a76f7ull },
    { 166, 97, 319, 320, true, 0xf188c2a028cef7a9ull },
    { 166, 96, 319, 321, true, 0xb8c8e14163529fe4ull },
    { 167, 95, 318, 322, true, 0x8ac806bc7f2c7125ull },
    { 167, 94, 318, 323, true, 0xc51e546cd7306996ull },
    { 167, 93, 318, 325, true, 0x4f97d1a9f5ef6fc2ull },
    { 168, 92, 317, 326, true, 0xc0484e95d2721e39ull },
    { 168, 91, 316, 327, true, 0xc7ca02bbd09a8b4full },
    { 169, 89, 315, 329, true, 0x67b38572209c8470ull },
    { 169, 88, 315, 330, true, 0x10aa547654ef6186ull },
    { 169, 87, 315, 331, true, 0xe3720eb72bd0177eull },
    { 170, 86, 313, 332, true, 0xe3167b7707511c48ull },
    { 170, 84, 313, 334, true, 0xc70ffa2ef5df060bull },
    { 170, 83, 312, 335, true, 0xaefd02b7f40eb455ull },
    { 170, 82, 312, 336, true, 0xa020c485c5761ed2ull },
    { 170, 81, 311, 336, true, 0xbd3ec31b20863141ull },
    { 170, 80, 311, 337, true, 0xf1d8a137ce38f254ull },
    { 170, 79, 310, 338, true, 0x151b49f286ae7afaull },
    { 170, 78, 310, 338, true, 0xd9328ec77841011bull },
    { 170, 77, 309, 339, true, 0x94b133b7efb8ebd7ull },
    { 169, 77, 310, 339, true, 0xc330ed2c56798e45ull },
    { 169, 76, 309, 339, true, 0x1f2a0ff6fdd0c55bull },
    { 169, 76, 309, 339, true, 0xd42e5f726b62618aull },
    { 168, 75, 309, 340, true, 0xc51441407c821837ull },
    { 168, 75, 309, 339, true, 0x9ac2c783076957b8ull },
    { 167, 75, 309, 339, true, 0x2b9ec784f0f77cf4ull },
    { 167, 75, 309, 338, true, 0x577a790d685eafecull },
    { 167, 75, 309, 338, true, 0x174f06911628b774ull },
    { 166, 76, 310, 336, true, 0x76be2aca2362165aull },
    { 166, 76, 309, 336, true, 0xdedb553518c64abfull },
    { 165, 77, 310, 335, true, 0xa0dd47b68037bcb5ull },
    { 164, 77, 311, 334, true, 0x06b62975508f2956ull },
    { 164, 78, 311, 333, true, 0xd37bd30c0bea6a35ull },
    { 163, 79, 312, 332, true, 0x636bf5bb973a2e43ull },
    { 163, 80, 312, 331, true, 0x096d2548776f72caull },
    { 163, 81, 312, 329, true, 0x289987878002f09cull },
    { 162, 82, 313, 328, true, 0x033ece406f2dbb96ull },
    { 162, 83, 314, 327, true, 0x208d01c555f6bdf2ull },
    { 161, 85, 315, 325, true, 0x2c80aaba47f8d355ull },
    { 161, 86, 315, 324, true, 0xa7f5d3a0ecfc06f2ull },
    { 161, 87, 315, 323, true, 0x1a56d3555ddfeff7ull },
    { 160, 88, 317, 322, true, 0x8943d83a4ceb8cf4ull },
    { 160, 90, 317, 320, true, 0xa76d9d6298ca970eull },
    { 160, 91, 318, 319, true, 0x93d92b6ba749efeaull },
    { 160, 92, 318, 318, true, 0xf90dd42824363917ull },
    { 160, 93, 319, 318, true, 0x160a4f6eb4b5cdffull },
    { 160, 94, 319, 317, true, 0xa36f2faa82d9485dull },
    { 160, 95, 320, 316, true, 0x68324419c4f28ff1ull },
    { 160, 96, 320, 316, true, 0x15cb2ab12204c3e5ull },
    { 160, 97, 321, 315, true, 0x24bdb58f9cc5e5f7ull },
    { 161, 97, 320, 315, true, 0x650f64a4e4f5d0aaull },
    { 161, 98, 321, 315, true, 0x2a6a3e65efb932d8ull },
    { 161, 98, 321, 315, true, 0x9822922e71e68380ull },
    { 162, 99, 321, 314, true, 0xf18365b5a0c66a5bull },
    { 162, 99, 321, 315, true, 0x1dc089d09b277b68ull },
    { 163, 99, 321, 315, true, 0x23c08b78e3302beaull },
    { 163, 99, 321, 316, true, 0xa3f06cc44accb612ull },
    { 163, 99, 321, 316, true, 0x2f07bf4d3db53cd1ull },
    { 164, 98, 320, 318, true, 0xad29ffdd9275ea8aull },
    { 164, 98, 321, 318, true, 0x9890078d68242a06ull },
} };

} // namespace giftest
