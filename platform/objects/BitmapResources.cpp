#include "platform/objects/BitmapResources.h"

#include "platform/objects/Layer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace win32layer {
namespace {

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

constexpr std::size_t fileHeaderSize = 14;
constexpr std::int64_t maxBmpPixels = std::int64_t{1} << 26;

} // namespace

void registerEmbeddedBitmaps(HINSTANCE module, const EmbeddedBitmap* table, std::size_t count) {
    Layer& layer = Layer::instance();
    auto guard = layer.lock();
    layer.moduleBitmaps.push_back({module, table, count, {}});
}

void unregisterEmbeddedBitmaps(const EmbeddedBitmap* table) {
    Layer& layer = Layer::instance();
    auto guard = layer.lock();
    auto& all = layer.moduleBitmaps;
    all.erase(std::remove_if(all.begin(), all.end(),
                             [table](const ModuleBitmaps& entry) { return entry.table == table; }),
              all.end());
}

std::shared_ptr<const Surface> decodedResource(std::vector<ModuleBitmaps>& modules,
                                               HINSTANCE module, int id) {
    for (ModuleBitmaps& entry : modules) {
        if (entry.module != module) {
            continue;
        }
        for (std::size_t i = 0; i < entry.count; ++i) {
            if (entry.table[i].id != id) {
                continue;
            }
            entry.decoded.resize(entry.count);
            if (auto pixels = entry.decoded[i].lock()) {
                return pixels;
            }
            // The module's bytes are read under the lock that keeps the module registered.
            auto pixels = std::make_shared<Surface>();
            if (!decodeBmp(entry.table[i].data, entry.table[i].size, *pixels)) {
                return nullptr;
            }
            entry.decoded[i] = pixels;
            return pixels;
        }
    }
    return nullptr;
}

bool decodeBmp(const unsigned char* data, std::size_t size, Surface& out) {
    if (!data || size < fileHeaderSize + 40 || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    const std::uint32_t pixelOffset = readLE(data + 10, 4);
    const unsigned char* info = data + fileHeaderSize;
    const std::uint32_t infoSize = readLE(info, 4);
    if (infoSize < 40 || !fitsWithin(fileHeaderSize, infoSize, size)) {
        return false;
    }
    const auto width = static_cast<std::int32_t>(readLE(info + 4, 4));
    const auto rawHeight = static_cast<std::int32_t>(readLE(info + 8, 4));
    const std::uint32_t bitCount = readLE(info + 14, 2);
    const std::uint32_t compression = readLE(info + 16, 4);
    std::uint32_t paletteSize = readLE(info + 32, 4);
    const bool topDown = rawHeight < 0;
    const std::int64_t height = std::llabs(static_cast<std::int64_t>(rawHeight));
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > maxBmpPixels) {
        return false;
    }
    const bool bitfields = compression == 3 && (bitCount == 32 || bitCount == 16);
    if (compression != 0 && !bitfields) {
        return false;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
        return false;
    }
    if (bitCount <= 8 && paletteSize == 0) {
        paletteSize = 1u << bitCount;
    }
    // Offsets, not pointers: a palette that claims to run past the data must be refused without
    // forming an address beyond it. Only palettized bitmaps have one, right after the header
    // (bit-field masks come with 16 or 32 bits per pixel only); the header ends within the data.
    const std::size_t paletteOffset = fileHeaderSize + infoSize;
    if (bitCount <= 8 &&
        (paletteSize > 256 ||
         !fitsWithin(paletteOffset, static_cast<std::size_t>(paletteSize) * 4, size))) {
        return false;
    }
    const unsigned char* palette = data + paletteOffset;
    // At most 2^26 pixels of at most 32 bits: the stride fits in 32 bits with room to spare.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    if (pixelOffset > size || stride > (size - pixelOffset) / static_cast<std::size_t>(height)) {
        return false;
    }

    Surface image(width, static_cast<int>(height), false, 0);
    for (std::int64_t row = 0; row < height; ++row) {
        const unsigned char* in = data + pixelOffset + static_cast<std::size_t>(row) * stride;
        std::uint32_t* pixels = image.row(topDown ? row : height - 1 - row);
        for (std::int32_t x = 0; x < width; ++x) {
            if (bitCount >= 24) {
                const unsigned char* p = in + static_cast<std::size_t>(x) * (bitCount / 8);
                pixels[x] = (static_cast<std::uint32_t>(p[2]) << 16) |
                            (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
                continue;
            }
            const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
            const std::uint32_t index =
                (in[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
            if (index >= paletteSize) {
                pixels[x] = 0;
                continue;
            }
            const unsigned char* entry = palette + index * 4;
            pixels[x] = (static_cast<std::uint32_t>(entry[2]) << 16) |
                        (static_cast<std::uint32_t>(entry[1]) << 8) | entry[0];
        }
    }
    out = std::move(image);
    return true;
}

} // namespace win32layer
