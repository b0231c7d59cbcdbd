// The system's own text drawing of the samples our layer draws in tests/golden/text-samples.png.
#include "Check.h"
#include "TestSettings.h"
#include "WindowCapture.h"

#include "support/TextSamples.h"

#include <fstream>
#include <vector>

namespace {

TEST_CASE(textDrawsAsOurLayerDraws) {
    const std::vector<std::uint32_t> pixels = textsamples::draw();
    testhost::Capture capture;
    capture.width = textsamples::width;
    capture.height = textsamples::height();
    REQUIRE(pixels.size() ==
            static_cast<std::size_t>(capture.width) * static_cast<std::size_t>(capture.height));
    for (std::uint32_t pixel : pixels) {
        capture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        capture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        capture.rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    CHECK(testhost::writeCapture(capture, "text-samples"), "writing text-samples");
    // Each row is a part of its own, so that the comparison names the font of a difference.
    std::ofstream parts(testhost::settings().outputDirectory + "\\text-samples.parts");
    int top = 0;
    for (const textsamples::Sample& sample : textsamples::samples()) {
        parts << 0 << ' ' << top << ' ' << textsamples::width << ' ' << top + textsamples::rowHeight
              << " drawing " << sample.face << ' ' << sample.height << " weight " << sample.weight
              << " quality " << static_cast<int>(sample.quality) << " family 0x" << std::hex
              << static_cast<int>(sample.pitchAndFamily) << std::dec << '\n';
        top += textsamples::rowHeight;
    }
}

} // namespace
