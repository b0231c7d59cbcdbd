/*
 * Carries out bit-block transfers between pixel surfaces. blit clips the block to the clip
 * rectangle, the destination and the source. The two ops that need no source just fill; for the
 * others it picks the source rows, taking them from a snapshot when source and destination are one
 * surface, and passes them to transferArea. transferArea copies directly when both surfaces are of
 * one kind and the op is a plain copy. Otherwise it combines each pixel with the op, converting
 * between colour and monochrome first where the surfaces differ.
 */
#include "platform/drawing/Blitter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace win32layer {
namespace {

// Copies fewer than 32 pixels in fixed 16-byte steps, which the compiler turns into plain moves;
// a library call per row would cost more than the pixels.
void copyShortRow(std::uint32_t* destination, const std::uint32_t* source, std::size_t count) {
    std::size_t i = 0;
    // Whole groups of four pixels go first, then the rest one by one: 7 pixels take one 16-byte
    // copy and three single moves.
    for (; i + 4 <= count; i += 4) {
        std::memcpy(destination + i, source + i, 4 * sizeof(std::uint32_t));
    }
    for (; i < count; ++i) {
        destination[i] = source[i];
    }
}

// Keeps inverted pixels in the 0x00RRGGBB form by clearing the top byte that ~ sets.
constexpr std::uint32_t rgbMask = 0xFFFFFF;

template <typename Convert, typename Combine>
void transferRows(Surface& destination, const PixelRect& area, const std::uint32_t* source,
                  std::size_t sourceStride, Convert convert, Combine combine) {
    const auto width = static_cast<std::size_t>(area.right - area.left);
    for (std::int64_t y = area.top; y < area.bottom; ++y) {
        std::uint32_t* out = destination.row(y) + area.left;
        // Source rows are counted from area.top and stepped by the source's stride, which can
        // differ from the destination's width.
        const std::uint32_t* in = source + static_cast<std::size_t>(y - area.top) * sourceStride;
        for (std::size_t i = 0; i < width; ++i) {
            out[i] = combine(out[i], convert(in[i]));
        }
    }
}

template <typename Convert>
void transferWithOp(Surface& destination, const PixelRect& area, const std::uint32_t* source,
                    std::size_t stride, RasterOp op, Convert convert) {
    switch (op) {
    case RasterOp::sourceCopy:
        transferRows(destination, area, source, stride, convert,
                     [](std::uint32_t, std::uint32_t s) { return s; });
        break;
    case RasterOp::notSourceCopy:
        transferRows(destination, area, source, stride, convert,
                     [](std::uint32_t, std::uint32_t s) { return ~s & rgbMask; });
        break;
    case RasterOp::sourceAnd:
        transferRows(destination, area, source, stride, convert,
                     [](std::uint32_t d, std::uint32_t s) { return d & s; });
        break;
    case RasterOp::sourcePaint:
        transferRows(destination, area, source, stride, convert,
                     [](std::uint32_t d, std::uint32_t s) { return d | s; });
        break;
    case RasterOp::sourceInvert:
        transferRows(destination, area, source, stride, convert,
                     [](std::uint32_t d, std::uint32_t s) { return d ^ s; });
        break;
    // blackness, whiteness and unsupported do nothing here; blit fills or drops them before any
    // transfer.
    default:
        break;
    }
}

void fillArea(Surface& destination, const PixelRect& area, std::uint32_t pixel) {
    for (std::int64_t y = area.top; y < area.bottom; ++y) {
        std::fill(destination.row(y) + area.left, destination.row(y) + area.right, pixel);
    }
}

// The source pixels of a transfer: the first row's first pixel and the step from row to row.
struct SourceRows {
    const std::uint32_t* first;
    std::size_t stride;
};

// The source's pixels for the destination area, read from (fromX, fromY) on. A copy within one
// surface reads from a snapshot, so overlapping blocks come out whole.
SourceRows sourceRows(const Surface& source, const Surface& destination, const PixelRect& area,
                      std::int64_t fromX, std::int64_t fromY,
                      std::vector<std::uint32_t>& snapshot) {
    // Distinct surfaces are read in place, one source row per destination row, stepping by the
    // source's full width.
    if (&source != &destination) {
        return {source.row(fromY) + fromX, static_cast<std::size_t>(source.width)};
    }
    const auto areaWidth = static_cast<std::size_t>(area.right - area.left);
    // The snapshot lives in the caller's vector, so the returned pointer stays valid through the
    // transfer. Its rows are packed, so the stride is the area width.
    snapshot.resize(areaWidth * static_cast<std::size_t>(area.bottom - area.top));
    for (std::int64_t row = 0; row < area.bottom - area.top; ++row) {
        std::memcpy(snapshot.data() + static_cast<std::size_t>(row) * areaWidth,
                    source.row(fromY + row) + fromX, areaWidth * sizeof(std::uint32_t));
    }
    return {snapshot.data(), areaWidth};
}

// A plain copy between surfaces of one kind, the most common transfer by far.
void copyArea(Surface& destination, const PixelRect& area, SourceRows rows) {
    const auto areaWidth = static_cast<std::size_t>(area.right - area.left);
    // Whole rows of equally wide surfaces lie one after the other: one copy moves them.
    if (areaWidth == static_cast<std::size_t>(destination.width) && rows.stride == areaWidth) {
        std::memcpy(destination.row(area.top) + area.left, rows.first,
                    areaWidth * static_cast<std::size_t>(area.bottom - area.top) *
                        sizeof(std::uint32_t));
        return;
    }
    // Narrow blocks (slider strips, small images) copy their short rows in place rather than
    // through a library call per row.
    if (areaWidth < 32) {
        for (std::int64_t row = area.top; row < area.bottom; ++row) {
            copyShortRow(destination.row(row) + area.left,
                         rows.first + static_cast<std::size_t>(row - area.top) * rows.stride,
                         areaWidth);
        }
        return;
    }
    for (std::int64_t row = area.top; row < area.bottom; ++row) {
        std::memcpy(destination.row(row) + area.left,
                    rows.first + static_cast<std::size_t>(row - area.top) * rows.stride,
                    areaWidth * sizeof(std::uint32_t));
    }
}

// Transfers the source rows with the operation, converting colour and monochrome pixels where
// the two surfaces differ in kind.
void transferArea(Surface& destination, const PixelRect& area, SourceRows rows,
                  bool sourceMonochrome, RasterOp op, const BlitColors& colors) {
    // Only a plain copy between surfaces of one kind skips the per-pixel loop. Other ops keep the
    // pixels as they are and combine them with the destination.
    if (sourceMonochrome == destination.monochrome) {
        if (op == RasterOp::sourceCopy) {
            copyArea(destination, area, rows);
            return;
        }
        transferWithOp(destination, area, rows.first, rows.stride, op,
                       [](std::uint32_t s) { return s; });
    } else if (destination.monochrome) {
        // Colour to monochrome: only pixels equal to the source background become white, and every
        // other colour becomes black.
        const std::uint32_t key = colors.sourceBackground;
        transferWithOp(destination, area, rows.first, rows.stride, op,
                       [key](std::uint32_t s) { return s == key ? monoWhite : monoBlack; });
    } else {
        // Monochrome to colour: black source pixels take destinationText, and any other value
        // takes destinationBackground.
        const std::uint32_t zero = colors.destinationText, one = colors.destinationBackground;
        transferWithOp(destination, area, rows.first, rows.stride, op,
                       [zero, one](std::uint32_t s) { return s == monoBlack ? zero : one; });
    }
}

} // namespace

RasterOp rasterOpFromCode(std::uint32_t rop) {
    switch (rop) {
    case 0x00CC0020:
        return RasterOp::sourceCopy;
    case 0x00330008:
        return RasterOp::notSourceCopy;
    case 0x008800C6:
        return RasterOp::sourceAnd;
    case 0x00EE0086:
        return RasterOp::sourcePaint;
    case 0x00660046:
        return RasterOp::sourceInvert;
    case 0x00000042:
        return RasterOp::blackness;
    case 0x00FF0062:
        return RasterOp::whiteness;
    // Any other code yields unsupported, which blit ignores.
    default:
        return RasterOp::unsupported;
    }
}

bool rasterOpNeedsSource(RasterOp op) {
    return op != RasterOp::blackness && op != RasterOp::whiteness;
}

void blit(Surface& destination, const PixelRect& destinationClip, std::int64_t x, std::int64_t y,
          std::int64_t width, std::int64_t height, const Surface* source, std::int64_t sourceX,
          std::int64_t sourceY, RasterOp op, const BlitColors& colors) {
    // Empty or negative sizes and unsupported ops change nothing.
    if (width <= 0 || height <= 0 || op == RasterOp::unsupported) {
        return;
    }
    PixelRect area = PixelRect{x, y, x + width, y + height}.intersect(destinationClip);
    area = area.intersect(destination.bounds());
    if (!rasterOpNeedsSource(op)) {
        if (!area.empty()) {
            // The two fill ops need only the clipped destination area; they paint it black or
            // white whatever the surface's kind.
            fillArea(destination, area, op == RasterOp::blackness ? monoBlack : monoWhite);
        }
        return;
    }
    // Without a source, every op that reads one does nothing.
    if (!source) {
        return;
    }
    // The source block is cut to the source's bounds and moved into destination coordinates. With
    // x 10, sourceX 0 and width 5 on a source 3 wide, this gives source columns 0 to 3, then
    // destination columns 10 to 13.
    const PixelRect sourceArea = PixelRect{sourceX, sourceY, sourceX + width, sourceY + height}
                                     .intersect(source->bounds())
                                     .offset(x - sourceX, y - sourceY);
    area = area.intersect(sourceArea);
    if (area.empty()) {
        return;
    }
    std::vector<std::uint32_t> snapshot;
    // Reading starts at the source pixel that matches the clipped area's corner: if clipping moved
    // area.left from 10 to 12, reading starts at sourceX + 2.
    const SourceRows rows = sourceRows(*source, destination, area, area.left - x + sourceX,
                                       area.top - y + sourceY, snapshot);
    transferArea(destination, area, rows, source->monochrome, op, colors);
}

} // namespace win32layer
