// The window classes the layer provides itself: the single-line "EDIT" control and the window
// that shows a tracked popup menu. Their procedures work through the Win32 calls like any other
// window procedure; the layer registers them when it is made (registerBuiltInClasses).
#pragma once

#include "platform/api/Win32Api.h"

namespace win32layer {

inline constexpr const char* editClassName = "EDIT";

LRESULT CALLBACK editWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK menuWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32layer
