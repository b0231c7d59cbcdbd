// A display without a display server: windows live only in memory, on a screen of fixed size.
#pragma once

#include "platform/display/Display.h"

namespace win32layer {

class MemoryDisplay : public Display {
public:
    MemoryDisplay(int width, int height) : width(width), height(height) {}

    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    void windowCreated(uintptr_t, bool, const PixelRect&) override {}
    void windowDestroyed(uintptr_t) override {}
    void windowMoved(uintptr_t, const PixelRect&) override {}
    void windowVisibility(uintptr_t, bool) override {}
    void windowPainted(uintptr_t, const Surface&, const PixelRect&) override { ++paints; }

    long paintCount() const { return paints; }

private:
    int width;
    int height;
    long paints = 0;
};

} // namespace win32layer
