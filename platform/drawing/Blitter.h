// Bit-block transfers between surfaces, with GDI's colour/monochrome conversions.
#pragma once

#include "platform/drawing/Surface.h"

#include <cstdint>

namespace win32layer {

struct BlitColors {
    // A colour source pixel equal to this becomes 1 (white) in a monochrome destination.
    std::uint32_t sourceBackground = monoWhite;
    // A monochrome source's 0 and 1 bits become these in a colour destination.
    std::uint32_t destinationText = monoBlack;
    std::uint32_t destinationBackground = monoWhite;
};

enum class RasterOp {
    sourceCopy,
    notSourceCopy,
    sourceAnd,
    sourcePaint,
    sourceInvert,
    blackness,
    whiteness,
    unsupported
};

RasterOp rasterOpFromCode(std::uint32_t rop);
bool rasterOpNeedsSource(RasterOp op);

// Copies the width x height block at (sourceX, sourceY) of source to (x, y) of destination,
// limited to destinationClip and to the parts of the block that lie inside the source.
void blit(Surface& destination, const PixelRect& destinationClip, std::int64_t x, std::int64_t y,
          std::int64_t width, std::int64_t height, const Surface* source, std::int64_t sourceX,
          std::int64_t sourceY, RasterOp op, const BlitColors& colors);

} // namespace win32layer
