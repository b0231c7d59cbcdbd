/*
 * Converts surface pixels to the server's byte layout and sends them as put-image requests, and
 * finds where two surfaces differ. put clips the area to the surface and makes one graphics
 * context on the first window it writes to, then reuses that context for every later window. It
 * sends the area in bands of whole rows that fit the connection's request limit and reuses one
 * buffer between bands. changedArea is independent of the writer: it narrows a repaint to the rows
 * and columns that changed.
 */
#include "platform/display/X11ImageWriter.h"

#include <cstring>

namespace win32layer {
namespace {

// Bytes of a put-image request that come before its pixel data; they are subtracted from the
// request limit so each band's header and pixels fit together.
constexpr std::size_t requestHeaderBytes = 24;

// Counts the zero bits below the mask's lowest set bit: 0xFF00 gives 8, and a zero mask gives 0.
int shiftOf(std::uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

X11ImageWriter::~X11ImageWriter() {
    if (context && !connection.broken()) {
        xcb_free_gc(connection.raw(), context);
    }
}

void convertPixels(const std::uint32_t* from, int count, const X11PixelLayout& layout,
                   std::uint8_t* to) {
    if (layout.matchesSurface()) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * 4);
        return;
    }
    // Each 8-bit channel moves to where its mask starts. For 0x00112233 with masks 0xFF, 0xFF00
    // and 0xFF0000, the shifts are 0, 8 and 16, so value is 0x00332211; with least significant
    // first, the bytes written are 11 22 33 00.
    const int red = shiftOf(layout.redMask), green = shiftOf(layout.greenMask),
              blue = shiftOf(layout.blueMask);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = from[i];
        const std::uint32_t value =
            (((p >> 16) & 0xFF) << red) | (((p >> 8) & 0xFF) << green) | ((p & 0xFF) << blue);
        for (int byte = 0; byte < 4; ++byte) {
            const int shift = layout.leastSignificantFirst ? byte * 8 : (3 - byte) * 8;
            to[i * 4 + byte] = static_cast<std::uint8_t>(value >> shift);
        }
    }
}

void X11ImageWriter::put(xcb_window_t window, const Surface& surface, const PixelRect& area) {
    const PixelRect clipped = area.intersect(surface.bounds());
    if (clipped.empty() || connection.broken()) {
        return;
    }
    xcb_connection_t* c = connection.raw();
    if (!context) {
        // A context made on one of our windows serves all of them: same screen, same depth.
        context = xcb_generate_id(c);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(c, context, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    const int width = static_cast<int>(clipped.right - clipped.left);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // With a 262144-byte limit and a 1000-pixel-wide area, 262120 / 4000 gives 65 rows per
    // request; a row longer than the limit still goes out one row per request.
    const std::size_t available = connection.maxRequestBytes() - requestHeaderBytes;
    const int rowsPerRequest = static_cast<int>(std::max<std::size_t>(1, available / rowBytes));
    for (std::int64_t top = clipped.top; top < clipped.bottom; top += rowsPerRequest) {
        const int rows =
            static_cast<int>(std::min<std::int64_t>(rowsPerRequest, clipped.bottom - top));
        // The buffer keeps its capacity across bands and calls, so later bands reuse its memory.
        buffer.resize(rowBytes * static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            convertPixels(surface.row(top + r) + clipped.left, width, connection.layout(),
                          buffer.data() + rowBytes * r);
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, context,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows),
                      static_cast<std::int16_t>(clipped.left), static_cast<std::int16_t>(top), 0,
                      X11Connection::depth, static_cast<std::uint32_t>(buffer.size()),
                      buffer.data());
    }
}

PixelRect changedArea(const Surface& before, const Surface& after, const PixelRect& area) {
    const PixelRect clipped = area.intersect(after.bounds()).intersect(before.bounds());
    if (clipped.empty()) {
        return {};
    }
    const std::size_t width = static_cast<std::size_t>(clipped.right - clipped.left);
    // top stays -1 until a differing row is found. left and right start crossed, left at the right
    // edge and right at the left edge, so the first differing row sets both.
    std::int64_t top = -1, bottom = -1;
    std::int64_t left = clipped.right, right = clipped.left;
    for (std::int64_t y = clipped.top; y < clipped.bottom; ++y) {
        const std::uint32_t* a = before.row(y) + clipped.left;
        const std::uint32_t* b = after.row(y) + clipped.left;
        if (std::memcmp(a, b, width * 4) == 0) {
            continue;
        }
        if (top < 0) {
            top = y;
        }
        bottom = y + 1;
        // memcmp found a difference in this row, so both scans stop inside it. If pixels 3 and 6
        // differ in a 10-wide row, first is 3 and last is 6, covering columns left+3 up to left+7.
        std::int64_t first = 0;
        while (a[first] == b[first]) {
            ++first;
        }
        std::int64_t last = static_cast<std::int64_t>(width) - 1;
        while (a[last] == b[last]) {
            --last;
        }
        left = std::min(left, clipped.left + first);
        right = std::max(right, clipped.left + last + 1);
    }
    if (top < 0) {
        return {};
    }
    return {left, top, right, bottom};
}

} // namespace win32layer
