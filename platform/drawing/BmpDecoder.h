// Reading the bytes of a .bmp file into pixels, for bitmap resources.
#pragma once

#include "platform/drawing/Surface.h"

#include <cstddef>

namespace win32layer {

// Reads an uncompressed 24-bit, 32-bit or palettized (1, 4, 8-bit) .bmp, bottom-up or top-down,
// into a colour surface. Returns false, leaving out as it was, for anything else or for data that
// is truncated or points past itself.
bool decodeBmp(const unsigned char* data, std::size_t size, Surface& out);

} // namespace win32layer
