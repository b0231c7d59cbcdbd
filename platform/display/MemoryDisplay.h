// A display without a display server: windows live only in memory, on a screen of fixed size.
// Nothing happens on it but what the layer's calls do, and it knows no other program's windows.
#pragma once

#include "platform/display/Display.h"

#include <set>

namespace win32layer {

class MemoryDisplay : public Display {
public:
    MemoryDisplay(int width, int height) : width(width), height(height) {}

    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }

    void windowCreated(std::uintptr_t window, const WindowPlacement&) override {
        windows.insert(window);
    }
    void windowDestroyed(std::uintptr_t window) override { windows.erase(window); }
    void windowMoved(std::uintptr_t, const PixelRect&) override {}
    void windowVisibility(std::uintptr_t, bool) override {}
    void windowPainted(std::uintptr_t, const Surface&, const PixelRect&) override {}
    // Its menus stay where they were made, and no pointer is there to take.
    bool popupCreated(std::uintptr_t, const PixelRect&) override { return false; }
    void focusWindow(std::uintptr_t) override {}
    bool hasWindows() const override { return !windows.empty(); }
    bool broken() const override { return false; }

    void poll() override {}
    std::vector<DisplayEvent> takeEvents() override { return {}; }
    int eventDescriptor() const override { return -1; }
    bool queryPointer(InputSnapshot&) override { return false; }
    bool takeEscape() override { return false; }

    bool foreignWindowExists(std::uint64_t) override { return false; }
    bool foreignRect(std::uint64_t, PixelRect&) override { return false; }
    std::uint64_t foreignParent(std::uint64_t) override { return 0; }
    bool resizeForeign(std::uint64_t, int, int) override { return false; }

private:
    int width;
    int height;
    std::set<std::uintptr_t> windows;
};

} // namespace win32layer
