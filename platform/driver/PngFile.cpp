/*
 * Converts between Image (width, height and packed 8-bit RGB bytes) and PNG files through libpng's
 * simplified png_image interface on stdio streams. Writing opens and closes the file itself so
 * that a failed close counts as a failure. Reading owns the file through FileCloser, so each
 * return path closes it.
 */
#include "platform/driver/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace layerdriver {
namespace {

// Deleter for readPng's unique_ptr, so that the early failure returns also close the file.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool writePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    png_image description{};
    description.version = PNG_IMAGE_VERSION;
    description.width = static_cast<png_uint_32>(image.width);
    description.height = static_cast<png_uint_32>(image.height);
    description.format = PNG_FORMAT_RGB;
    // The row stride is width * 3 bytes: three 8-bit channels per pixel with no padding, so width
    // 10 gives 30-byte rows.
    const int written =
        png_image_write_to_stdio(&description, file, 0, image.rgb.data(), image.width * 3, nullptr);
    // A full disk shows only when the buffered rest is written out.
    const bool closed = std::fclose(file) == 0;
    // libpng reports failure as 0, and both the write and the close must succeed.
    return written != 0 && closed;
}

bool readPng(const std::string& path, Image& image) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&reader, file.get())) {
        return false;
    }
    // Set after the header is read, so libpng converts whatever colour type the file holds into
    // three-byte RGB while finishing.
    reader.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(reader.width);
    image.height = static_cast<int>(reader.height);
    // PNG_IMAGE_SIZE uses the format just set, so it is width * height * 3; a 4×2 picture gets 24
    // zero bytes.
    image.rgb.assign(PNG_IMAGE_SIZE(reader), 0);
    // Stride 0 lets libpng use the packed row size of the chosen format.
    if (!png_image_finish_read(&reader, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&reader);
        return false;
    }
    return true;
}

} // namespace layerdriver
