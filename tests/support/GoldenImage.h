// Comparing a picture with a stored PNG in tests/golden/, pixel for pixel. On a mismatch the actual
// image and a difference image are written beside the build, and the failure message names both.
// Pictures drawn in memory and pictures read back from an X server go through the same comparison.
#pragma once

#include "platform/driver/Image.h"

#include <gtest/gtest.h>

#include <string>

namespace golden {

// Whether a run with the environment variable BRISOLEN_UPDATE_GOLDEN=1 (re)writes the stored
// image from this picture instead of comparing. Only the in-memory rendering defines the golden
// images; a picture that must equal that rendering (what a server shows) is always compared.
enum class Update { onRequest, never };

// Passes when the image equals tests/golden/NAME.png pixel for pixel.
testing::AssertionResult matches(const layerdriver::Image& image, const std::string& name,
                                 Update update = Update::onRequest);

} // namespace golden
