// A display without a display server: windows live only in memory, on a screen of fixed size.
#pragma once

#include "platform/display/Display.h"

namespace win32layer {

class MemoryDisplay : public Display {
public:
    MemoryDisplay(int width, int height) : width(width), height(height) {}

    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    void windowCreated(std::uintptr_t, bool, const PixelRect&) override {}
    void windowDestroyed(std::uintptr_t) override {}
    void windowMoved(std::uintptr_t, const PixelRect&) override {}
    void windowVisibility(std::uintptr_t, bool) override {}
    void windowPainted(std::uintptr_t, const Surface&, const PixelRect&) override { ++paints; }

    long paintCount() const { return paints; }

private:
    int width;
    int height;
    long paints = 0;
};

} // namespace win32layer
