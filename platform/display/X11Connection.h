// One connection to an X server over XCB, with what drawing and input on it need: the screen, a
// 24-bit TrueColor visual with its own colormap, how pixels are laid out in an image, the largest
// request and the keyboard's key symbols.
//
// XCB reports errors per request (as events or replies) and keeps no process-wide state, so the
// library never installs an error handler of its own or changes how the host's Xlib behaves.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace win32layer {

struct X11PixelLayout {
    int bitsPerPixel = 32;
    bool leastSignificantFirst = true;
    std::uint32_t redMask = 0xFF0000;
    std::uint32_t greenMask = 0x00FF00;
    std::uint32_t blueMask = 0x0000FF;

    // Rows of our 0x00RRGGBB pixels can go to the server as they are.
    bool matchesSurface() const;
};

class X11Connection {
public:
    // Connects to the server DISPLAY names; null when there is none or it has no usable visual.
    static std::unique_ptr<X11Connection> open();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* raw() const { return connection; }
    bool broken() const { return xcb_connection_has_error(connection) != 0; }
    int fileDescriptor() const { return xcb_get_file_descriptor(connection); }

    const xcb_screen_t& screen() const { return *screenInfo; }
    xcb_window_t root() const { return screenInfo->root; }
    xcb_visualid_t visual() const { return visualId; }
    xcb_colormap_t colormap() const { return colormapId; }
    static constexpr std::uint8_t depth = 24;
    const X11PixelLayout& layout() const { return pixelLayout; }
    // The most bytes one request may carry.
    std::size_t maxRequestBytes() const { return requestBytes; }

    // The key symbol of a key code with the modifiers in state (Shift and Lock), 0 for none.
    std::uint32_t keySymbol(std::uint8_t keyCode, std::uint16_t state) const;

private:
    X11Connection() = default;
    bool setUp();
    void loadKeyboard();

    xcb_connection_t* connection = nullptr;
    const xcb_screen_t* screenInfo = nullptr;
    xcb_visualid_t visualId = 0;
    xcb_colormap_t colormapId = 0;
    X11PixelLayout pixelLayout;
    std::size_t requestBytes = 0;
    std::uint8_t firstKeyCode = 0;
    int symbolsPerKey = 0;
    std::vector<std::uint32_t> keySymbols;
};

} // namespace win32layer
