// Pictures as PNG files: the command-line host's screenshots, the tests' golden images and the
// pictures a failed comparison leaves behind. Like Image, this needs nothing of the layer.
#pragma once

#include "platform/driver/Image.h"

#include <string>

namespace layerdriver {

// Writes the image as an RGB PNG file; false for an empty image or a file that cannot be written
// completely.
bool writePng(const Image& image, const std::string& path);

// Reads any PNG file as RGB; false when there is no such file or it is not a readable PNG.
bool readPng(const std::string& path, Image& image);

} // namespace layerdriver
