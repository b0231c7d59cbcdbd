// What the USER32 calls of ClassCalls.cpp, WindowCalls.cpp, MessageCalls.cpp and PaintCalls.cpp
// share: class names and their lookup, calling a window procedure, and rectangles.
#pragma once

#include "platform/objects/Layer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

namespace win32layer {

// validName allows names up to this length; lowerCase reads one byte more, so an overlong name
// keeps an extra byte rather than being cut to a valid one.
constexpr std::size_t maxClassNameLength = 256;

inline std::string lowerCase(const char* text) {
    std::string result(text, strnlen(text, maxClassNameLength + 1));
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The lowered name, a newline, then the instance as a decimal number, as in "edit\n0" for a null
// instance.
inline std::string classKey(const std::string& lowerName, HINSTANCE instance) {
    return lowerName + '\n' + std::to_string(reinterpret_cast<std::uintptr_t>(instance));
}

inline bool validName(LPCSTR name) {
    return name && !IS_INTRESOURCE(name) &&
           strnlen(name, maxClassNameLength + 1) <= maxClassNameLength;
}

// An exact (name, instance) match wins; otherwise the first class of that name under any instance,
// in the map's order, is used. The prefix includes the newline, so "edit" does not match a class
// named "editor".
inline WindowClass* findClass(Layer& layer, LPCSTR name, HINSTANCE instance) {
    const std::string lower = lowerCase(name);
    auto exact = layer.classes.find(classKey(lower, instance));
    if (exact != layer.classes.end()) {
        return &exact->second;
    }
    for (auto& [key, windowClass] : layer.classes) {
        if (key.compare(0, lower.size() + 1, lower + '\n') == 0) {
            return &windowClass;
        }
    }
    return nullptr;
}

inline LRESULT callProcedure(std::unique_lock<SpinMutex>& guard, std::uintptr_t handle,
                             UINT message, WPARAM wParam, LPARAM lParam) {
    return Layer::instance().callProcedure(guard, handle, message, wParam, lParam);
}

// Each edge is cast to LONG without clamping.
inline RECT toRect(const PixelRect& r) {
    return {static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
            static_cast<LONG>(r.bottom)};
}

} // namespace win32layer
