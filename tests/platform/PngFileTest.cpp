// Pictures through PNG files: what is written reads back pixel for pixel, and every way a file
// can fail to be written or read is reported as a failure.
#include "platform/driver/PngFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Every pixel different from its neighbours, and a width whose rows are no multiple of four
// bytes, so that a wrong row length or channel order shows.
layerdriver::Image gradient(int width, int height) {
    layerdriver::Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.rgb.push_back(static_cast<std::uint8_t>(x * 40));
            image.rgb.push_back(static_cast<std::uint8_t>(y * 60));
            image.rgb.push_back(static_cast<std::uint8_t>(x + y * width));
        }
    }
    return image;
}

std::string temporaryPath(const std::string& name) {
    return ::testing::TempDir() + name;
}

TEST(PngFile, WrittenImagesReadBackPixelForPixel) {
    for (const auto& [width, height] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{1, 7}}) {
        const layerdriver::Image written = gradient(width, height);
        const std::string path = temporaryPath("png_round_trip.png");
        ASSERT_TRUE(layerdriver::writePng(written, path)) << width << "x" << height;
        layerdriver::Image read;
        ASSERT_TRUE(layerdriver::readPng(path, read)) << width << "x" << height;
        EXPECT_EQ(read.width, width);
        EXPECT_EQ(read.height, height);
        EXPECT_EQ(read.rgb, written.rgb) << width << "x" << height;
        std::remove(path.c_str());
    }
}

TEST(PngFile, FailuresAreReportedAsFailures) {
    const std::string notPng = temporaryPath("png_not_a_png.png");
    std::ofstream(notPng) << "plain text, not a picture";
    const std::string noFolder = temporaryPath("no-such-folder/picture.png");

    layerdriver::Image read;
    EXPECT_FALSE(layerdriver::readPng(temporaryPath("png_missing.png"), read));
    EXPECT_FALSE(layerdriver::readPng(notPng, read));
    EXPECT_FALSE(layerdriver::writePng(gradient(2, 2), noFolder));
    // Opens, but every write fails as on a full disk.
    EXPECT_FALSE(layerdriver::writePng(gradient(64, 64), "/dev/full"));
    EXPECT_FALSE(layerdriver::writePng(layerdriver::Image{}, temporaryPath("png_empty.png")));
    std::remove(notPng.c_str());
}

TEST(PngFile, PixelsOutsideTheImageReadAsNone) {
    const layerdriver::Image image = gradient(3, 2);
    EXPECT_EQ(image.pixel(2, 1), 0x50'3C'05u);
    for (const auto& [x, y] :
         {std::pair{-1, 0}, std::pair{0, -1}, std::pair{3, 0}, std::pair{0, 2}}) {
        EXPECT_EQ(image.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
    }
}

} // namespace
