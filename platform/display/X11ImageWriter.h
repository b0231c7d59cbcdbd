// Puts pixels of a surface into an X window: converted to the server's layout when it differs
// from ours, split into as many requests as the server's request size needs.
#pragma once

#include "platform/display/X11Connection.h"
#include "platform/drawing/Surface.h"

#include <vector>

namespace win32layer {

class X11ImageWriter {
public:
    explicit X11ImageWriter(X11Connection& connection) : connection(connection) {}
    ~X11ImageWriter();
    X11ImageWriter(const X11ImageWriter&) = delete;
    X11ImageWriter& operator=(const X11ImageWriter&) = delete;

    // area lies within the surface; window is a window of depth 24 on the connection's screen.
    void put(xcb_window_t window, const Surface& surface, const PixelRect& area);

private:
    X11Connection& connection;
    xcb_gcontext_t context = 0;
    std::vector<std::uint8_t> buffer;
};

// Our 0x00RRGGBB pixels as the server keeps them: four bytes each, in its masks and byte order.
void convertPixels(const std::uint32_t* from, int count, const X11PixelLayout& layout,
                   std::uint8_t* to);

// The smallest rectangle within area where the two surfaces of equal size differ; empty when
// they agree there.
PixelRect changedArea(const Surface& before, const Surface& after, const PixelRect& area);

} // namespace win32layer
