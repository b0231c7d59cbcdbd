// RGB images as PNG files, for the test's golden comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // three bytes a pixel, rows top to bottom

    std::uint32_t pixel(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) *
                               3;
        return (static_cast<std::uint32_t>(rgb[at]) << 16) |
               (static_cast<std::uint32_t>(rgb[at + 1]) << 8) | rgb[at + 2];
    }
};

bool readPng(const std::string& path, RgbImage& image);
bool writePng(const std::string& path, const RgbImage& image);
