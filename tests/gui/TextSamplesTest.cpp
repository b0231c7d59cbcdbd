// The text samples as our layer draws them, compared with the golden image that the Windows test
// host's capture of the system's drawing is compared with too.
#include "support/TextSamples.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

namespace {

TEST(TextSamples, DrawAsTheGoldenImageShows) {
    const std::vector<std::uint32_t> pixels = textsamples::draw();
    layerdriver::Image image;
    image.width = textsamples::width;
    image.height = textsamples::height();
    ASSERT_EQ(pixels.size(),
              static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (std::uint32_t pixel : pixels) {
        image.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        image.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        image.rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    EXPECT_TRUE(golden::matches(image, "text-samples"));
}

} // namespace
