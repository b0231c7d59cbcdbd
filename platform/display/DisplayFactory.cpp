#include "platform/display/DisplayFactory.h"

#include "platform/display/MemoryDisplay.h"
#include "platform/display/X11Display.h"

namespace win32layer {

namespace {

// The size of the screen that top-level windows are placed on.
constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;

} // namespace

std::unique_ptr<Display> makeScreenDisplay() {
    return std::make_unique<MemoryDisplay>(screenWidth, screenHeight);
}

std::unique_ptr<Display> openServerDisplay() {
    return X11Display::open();
}

} // namespace win32layer
