// Which backend shows the layer's windows. The layer asks here and never names a backend itself:
// a new display is a class in this folder and a line in DisplayFactory.cpp.
#pragma once

#include "platform/display/Display.h"

#include <memory>

namespace win32layer {

// The display every window starts on: the layer's own top-level windows and their children.
std::unique_ptr<Display> makeScreenDisplay();
// The display server that shows windows made inside other programs' windows, opened when the
// first such window is made. Null when no server can be reached.
std::unique_ptr<Display> openServerDisplay();

} // namespace win32layer
