/*
 * Compares an image with its stored golden PNG, or rewrites that PNG when an update is requested
 * and the caller allows it. Golden files sit under a compile-time golden directory and failure
 * output under a test output directory, both keyed by the image's name. On a mismatch the actual
 * image is always written. A difference image is written only when the sizes agree, because it is
 * built pixel by pixel over the expected image.
 */
#include "support/GoldenImage.h"

#include "platform/driver/PngFile.h"

#include <cstdlib>
#include <sstream>

namespace golden {
namespace {

std::string goldenPath(const std::string& name) {
    return std::string(BRISOLEN_GOLDEN_DIR) + "/" + name + ".png";
}

std::string outputPath(const std::string& name, const char* suffix) {
    return std::string(BRISOLEN_TEST_OUTPUT_DIR) + "/" + name + suffix + ".png";
}

// Differing pixels in red over a faded copy of the expected image.
layerdriver::Image differenceImage(const layerdriver::Image& expected,
                                   const layerdriver::Image& actual) {
    // Starts from the expected image, so it takes the expected size; it is only made when both
    // sizes match.
    layerdriver::Image diff = expected;
    for (int y = 0; y < diff.height; ++y) {
        for (int x = 0; x < diff.width; ++x) {
            std::uint8_t* p = &diff.rgb[static_cast<std::size_t>((y * diff.width + x) * 3)];
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                p[0] = 255;
                p[1] = 0;
                p[2] = 0;
            } else {
                for (int c = 0; c < 3; ++c) {
                    // Fades matching pixels into the range 192 to 255: 0 becomes 192 and 255
                    // becomes 192 + 63 = 255. That leaves the pure red differences standing out.
                    p[c] = static_cast<std::uint8_t>(192 + p[c] / 4);
                }
            }
        }
    }
    return diff;
}

bool updateRequested() {
    const char* update = std::getenv("BRISOLEN_UPDATE_GOLDEN");
    // Only the exact value "1" asks for an update; unset or any other text compares.
    return update != nullptr && std::string(update) == "1";
}

} // namespace

testing::AssertionResult matches(const layerdriver::Image& image, const std::string& name,
                                 Update update) {
    if (update == Update::onRequest && updateRequested()) {
        if (!layerdriver::writePng(image, goldenPath(name))) {
            return testing::AssertionFailure() << "could not write " << goldenPath(name);
        }
        return testing::AssertionSuccess();
    }
    layerdriver::Image expected;
    if (!layerdriver::readPng(goldenPath(name), expected)) {
        return testing::AssertionFailure() << "no golden image " << goldenPath(name);
    }
    int differing = 0;
    // When the sizes differ no pixel is counted, so the message reports zero differing pixels
    // beside the two sizes.
    if (expected.width == image.width && expected.height == image.height) {
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                differing += expected.pixel(x, y) != image.pixel(x, y) ? 1 : 0;
            }
        }
        if (differing == 0) {
            return testing::AssertionSuccess();
        }
    }
    const std::string actualPath = outputPath(name, "-actual");
    // The write's result is not checked; the failure is reported either way.
    layerdriver::writePng(image, actualPath);
    std::ostringstream message;
    message << name << ": " << image.width << "x" << image.height << " against " << expected.width
            << "x" << expected.height << ", " << differing
            << " pixels differ; actual image: " << actualPath;
    if (expected.width == image.width && expected.height == image.height) {
        const std::string diffPath = outputPath(name, "-diff");
        layerdriver::writePng(differenceImage(expected, image), diffPath);
        message << ", difference image: " << diffPath;
    }
    return testing::AssertionFailure() << message.str();
}

} // namespace golden
