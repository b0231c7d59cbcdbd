// Reading .bmp bytes: every pixel format in both row orders, and bytes that lie about themselves:
// sizes, offsets and palettes that point past the data must be refused without reading or
// addressing beyond it (these headers are what the bitmap fuzzer produces first).
#include "platform/drawing/BmpDecoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void put(Bytes& bytes, std::size_t offset, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// A bottom-up bitmap with a 40-byte header, the palette right after it and the given pixel rows.
Bytes makeBmp(std::int32_t width, std::int32_t height, std::uint32_t bitCount,
              const std::vector<std::uint32_t>& palette, const Bytes& pixels) {
    const std::size_t pixelOffset = 14 + 40 + palette.size() * 4;
    Bytes bytes(pixelOffset + pixels.size(), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
    put(bytes, 10, static_cast<std::uint32_t>(pixelOffset), 4);
    put(bytes, 14, 40, 4);
    put(bytes, 18, static_cast<std::uint32_t>(width), 4);
    put(bytes, 22, static_cast<std::uint32_t>(height), 4);
    put(bytes, 26, 1, 2);
    put(bytes, 28, bitCount, 2);
    put(bytes, 46, static_cast<std::uint32_t>(palette.size()), 4);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        put(bytes, 54 + i * 4, palette[i], 4);
    }
    std::copy(pixels.begin(), pixels.end(), bytes.begin() + static_cast<long>(pixelOffset));
    return bytes;
}

// One 8-bit pixel of index 1 through a two-entry palette: red, then green.
Bytes paletted() {
    return makeBmp(1, 1, 8, {0x00FF0000, 0x0000FF00}, {1, 0, 0, 0});
}

using Rows = std::vector<std::vector<std::uint32_t>>; // top to bottom

Rows rowsOf(const win32layer::Surface& surface) {
    Rows rows;
    for (std::int64_t y = 0; y < surface.height; ++y) {
        rows.emplace_back(surface.row(y), surface.row(y) + surface.width);
    }
    return rows;
}

// Two rows of 24-bit pixels, stored bottom row first, each padded to four bytes.
const Bytes twoRowsOf24Bits = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};

struct FormatCase {
    std::string name;
    Bytes bytes;
    Rows expected;
};

class PixelFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(PixelFormats, DecodeToTheirColours) {
    win32layer::Surface out;
    ASSERT_TRUE(win32layer::decodeBmp(GetParam().bytes.data(), GetParam().bytes.size(), out));
    EXPECT_EQ(rowsOf(out), GetParam().expected);
}

Bytes withBitFields(Bytes bytes) {
    put(bytes, 30, 3, 4);
    return bytes;
}

Bytes topDown(Bytes bytes) {
    put(bytes, 22, static_cast<std::uint32_t>(-2), 4);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PixelFormats,
    testing::Values(
        // Bits run from the top bit of each byte; rows are stored bottom up.
        FormatCase{"OneBit",
                   makeBmp(3, 2, 1, {0x000000, 0xFFFFFF}, {0xA0, 0, 0, 0, 0x60, 0, 0, 0}),
                   {{0x000000, 0xFFFFFF, 0xFFFFFF}, {0xFFFFFF, 0x000000, 0xFFFFFF}}},
        FormatCase{"FourBits",
                   makeBmp(3, 1, 4, {0xFF0000, 0x00FF00, 0x0000FF}, {0x20, 0x10, 0, 0}),
                   {{0x0000FF, 0xFF0000, 0x00FF00}}},
        FormatCase{"TwentyFourBitsBottomUp",
                   makeBmp(2, 2, 24, {}, twoRowsOf24Bits),
                   {{0x090807, 0x0C0B0A}, {0x030201, 0x060504}}},
        FormatCase{"TwentyFourBitsTopDown",
                   topDown(makeBmp(2, 2, 24, {}, twoRowsOf24Bits)),
                   {{0x030201, 0x060504}, {0x090807, 0x0C0B0A}}},
        FormatCase{"ThirtyTwoBitsIgnoringTheFourthByte",
                   makeBmp(1, 1, 32, {}, {1, 2, 3, 0xFF}),
                   {{0x030201}}},
        FormatCase{"ThirtyTwoBitsWithBitFields",
                   withBitFields(makeBmp(1, 1, 32, {}, {1, 2, 3, 0xFF})),
                   {{0x030201}}}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

struct DamagedCase {
    std::string name;
    std::function<void(Bytes&)> damage;
};

class DamagedBitmaps : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedBitmaps, AreRefused) {
    Bytes bytes = paletted();
    GetParam().damage(bytes);
    win32layer::Surface out;
    // Copied into a buffer of exactly its size, so any read past it is caught by the sanitizers.
    const std::vector<unsigned char> exact(bytes.begin(), bytes.end());
    EXPECT_FALSE(win32layer::decodeBmp(exact.data(), exact.size(), out));
    EXPECT_EQ(out.width, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DamagedBitmaps,
    testing::Values(
        DamagedCase{"PaletteRunningPastTheData", [](Bytes& b) { put(b, 46, 256, 4); }},
        DamagedCase{"PaletteOfMoreThan256Entries", [](Bytes& b) { put(b, 46, 257, 4); }},
        DamagedCase{"PixelOffsetPastTheData", [](Bytes& b) { put(b, 10, 0xFFFFFFF0u, 4); }},
        DamagedCase{"PixelsCutShort", [](Bytes& b) { b.resize(b.size() - 1); }},
        DamagedCase{"HeaderSizeLargerThanTheFile", [](Bytes& b) { put(b, 14, 0xFFFFFFFFu, 4); }},
        // 14 more than this is 2^32: a 32-bit sum puts the header's end, and the palette, at 0.
        DamagedCase{"HeaderSizeEndingAtTwoToThe32", [](Bytes& b) { put(b, 14, 0xFFFFFFF2u, 4); }},
        DamagedCase{"MostNegativeHeight",
                    [](Bytes& b) { put(b, 22, static_cast<std::uint32_t>(INT32_MIN), 4); }},
        DamagedCase{"HugeWidth", [](Bytes& b) { put(b, 18, 0x7FFFFFFF, 4); }},
        DamagedCase{"ZeroWidth", [](Bytes& b) { put(b, 18, 0, 4); }},
        DamagedCase{"RunLengthCompression", [](Bytes& b) { put(b, 30, 1, 4); }},
        DamagedCase{"SixteenBitsPerPixel", [](Bytes& b) { put(b, 28, 16, 2); }}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST(BitmapDecode, PaletteEndingExactlyAtThePixelsIsRead) {
    const Bytes bytes = paletted();
    win32layer::Surface out;
    ASSERT_TRUE(win32layer::decodeBmp(bytes.data(), bytes.size(), out));
    ASSERT_EQ(out.width, 1);
    ASSERT_EQ(out.height, 1);
    EXPECT_EQ(out.at(0, 0), 0x00FF00u);
}

TEST(BitmapDecode, IndexBeyondTheGivenPaletteReadsBlack) {
    const Bytes bytes = makeBmp(1, 1, 8, {0x00FFFFFF}, {7, 0, 0, 0});
    win32layer::Surface out;
    ASSERT_TRUE(win32layer::decodeBmp(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.at(0, 0), 0u);
}

} // namespace
