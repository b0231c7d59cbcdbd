// A picture as plain RGB bytes: what the driver captures from windows and bitmaps, what PNG files
// hold, and what tests compare. It needs nothing of the layer, so programs that do not link the
// layer (a test host on an X server) use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace layerdriver {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // three bytes a pixel, rows top to bottom

    // 0xRRGGBB, or 0xFFFFFFFF outside the image.
    std::uint32_t pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0xFFFFFFFF;
        }
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) *
                               3;
        return (static_cast<std::uint32_t>(rgb[at]) << 16) |
               (static_cast<std::uint32_t>(rgb[at + 1]) << 8) | rgb[at + 2];
    }
};

} // namespace layerdriver
