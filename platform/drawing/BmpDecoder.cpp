// A .bmp file is read in three steps: its headers say what the image is, the palette and the pixel
// rows they promise must lie within the data, and only then are the rows converted.
#include "platform/drawing/BmpDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace win32layer {
namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t minimumInfoSize = 40;
constexpr std::int64_t maxBmpPixels = std::int64_t{1} << 26;
constexpr std::uint32_t uncompressed = 0;
constexpr std::uint32_t bitFields = 3;

std::uint32_t readLE(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// Whether `length` bytes from `offset` lie within `size` bytes. Compares by subtraction, so that
// no sum can wrap, whatever the width of size_t.
bool fitsWithin(std::size_t offset, std::size_t length, std::size_t size) {
    return offset <= size && length <= size - offset;
}

// What the headers say about the image, as offsets into the data.
struct BmpLayout {
    std::int32_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    std::uint32_t bitCount = 0;
    std::uint32_t paletteSize = 0;
    std::size_t paletteOffset = 0;
    std::size_t pixelOffset = 0;
    std::size_t stride = 0;
};

bool supportedFormat(std::uint32_t bitCount, std::uint32_t compression) {
    const bool masks = compression == bitFields && (bitCount == 32 || bitCount == 16);
    if (compression != uncompressed && !masks) {
        return false;
    }
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

// Reads the file and information headers: a bitmap of a size and pixel format we read.
bool readHeaders(const unsigned char* data, std::size_t size, BmpLayout& layout) {
    if (!data || size < fileHeaderSize + minimumInfoSize || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    const unsigned char* info = data + fileHeaderSize;
    const std::uint32_t infoSize = readLE(info, 4);
    if (infoSize < minimumInfoSize || !fitsWithin(fileHeaderSize, infoSize, size)) {
        return false;
    }
    const auto rawHeight = static_cast<std::int32_t>(readLE(info + 8, 4));
    layout.width = static_cast<std::int32_t>(readLE(info + 4, 4));
    layout.height = std::llabs(static_cast<std::int64_t>(rawHeight));
    layout.topDown = rawHeight < 0;
    if (layout.width <= 0 || layout.height <= 0 ||
        static_cast<std::int64_t>(layout.width) * layout.height > maxBmpPixels) {
        return false;
    }
    layout.bitCount = readLE(info + 14, 2);
    if (!supportedFormat(layout.bitCount, readLE(info + 16, 4))) {
        return false;
    }
    layout.paletteSize = readLE(info + 32, 4);
    if (layout.bitCount <= 8 && layout.paletteSize == 0) {
        layout.paletteSize = 1u << layout.bitCount;
    }
    layout.paletteOffset = fileHeaderSize + infoSize;
    layout.pixelOffset = readLE(data + 10, 4);
    // At most 2^26 pixels of at most 32 bits: the stride fits in 32 bits with room to spare.
    layout.stride = ((static_cast<std::size_t>(layout.width) * layout.bitCount + 31) / 32) * 4;
    return true;
}

// Whether the palette and every pixel row lie within the data. Offsets, not pointers: a palette
// that claims to run past the data must be refused without forming an address beyond it. Only
// palettized bitmaps have one, right after the header (bit-field masks come with 16 or 32 bits per
// pixel only); the header ends within the data.
bool withinData(const BmpLayout& layout, std::size_t size) {
    if (layout.bitCount <= 8 &&
        (layout.paletteSize > 256 ||
         !fitsWithin(layout.paletteOffset, static_cast<std::size_t>(layout.paletteSize) * 4,
                     size))) {
        return false;
    }
    return layout.pixelOffset <= size &&
           layout.stride <= (size - layout.pixelOffset) / static_cast<std::size_t>(layout.height);
}

std::uint32_t colourAt(const unsigned char* bgr) {
    return (static_cast<std::uint32_t>(bgr[2]) << 16) | (static_cast<std::uint32_t>(bgr[1]) << 8) |
           bgr[0];
}

// One row of stored pixels as colours: direct colours, or palette entries by index (black for an
// index past the palette).
void convertRow(const unsigned char* in, const unsigned char* palette, const BmpLayout& layout,
                std::uint32_t* out) {
    const std::uint32_t bitCount = layout.bitCount;
    for (std::int32_t x = 0; x < layout.width; ++x) {
        if (bitCount >= 24) {
            out[x] = colourAt(in + static_cast<std::size_t>(x) * (bitCount / 8));
            continue;
        }
        const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
        const std::uint32_t index =
            (in[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
        out[x] = index < layout.paletteSize ? colourAt(palette + index * 4) : 0;
    }
}

Surface convertRows(const unsigned char* data, const BmpLayout& layout) {
    Surface image(layout.width, static_cast<int>(layout.height), false, 0);
    const unsigned char* palette = data + layout.paletteOffset;
    for (std::int64_t row = 0; row < layout.height; ++row) {
        const unsigned char* in =
            data + layout.pixelOffset + static_cast<std::size_t>(row) * layout.stride;
        convertRow(in, palette, layout, image.row(layout.topDown ? row : layout.height - 1 - row));
    }
    return image;
}

} // namespace

bool decodeBmp(const unsigned char* data, std::size_t size, Surface& out) {
    BmpLayout layout;
    if (!readHeaders(data, size, layout) || !withinData(layout, size)) {
        return false;
    }
    out = convertRows(data, layout);
    return true;
}

} // namespace win32layer
