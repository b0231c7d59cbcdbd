// The GDI objects of the layer: pens, brushes, fonts, bitmaps, cursors and device contexts.
#pragma once

#include "platform/api/Win32Api.h"
#include "platform/drawing/Surface.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/objects/HandleTable.h"

#include <memory>
#include <utility>
#include <vector>

namespace win32layer {

class Pen : public LayerObject {
public:
    static constexpr ObjectKind objectKind = ObjectKind::pen;
    explicit Pen(const LOGPEN& description) : LayerObject(objectKind), logical(description) {}
    LOGPEN logical;
};

class Brush : public LayerObject {
public:
    static constexpr ObjectKind objectKind = ObjectKind::brush;
    explicit Brush(const LOGBRUSH& description) : LayerObject(objectKind), logical(description) {}
    LOGBRUSH logical;
};

class Font : public LayerObject {
public:
    static constexpr ObjectKind objectKind = ObjectKind::font;
    explicit Font(const LOGFONTA& description) : LayerObject(objectKind), logical(description) {}
    LOGFONTA logical;
    // Found at the first text call, so that creating a font costs no file-system search.
    std::shared_ptr<FontFace> face;
    bool resolved = false;
};

// A bitmap's pixels are its own, or, for a bitmap loaded from a module's resources, the one
// decoded copy that every bitmap of that resource reads until something draws into it: drawing
// gives the bitmap a copy of its own first, so no other bitmap sees the change.
class Bitmap : public LayerObject {
public:
    static constexpr ObjectKind objectKind = ObjectKind::bitmap;
    Bitmap(int width, int height, bool monochrome, std::uint32_t fill)
        : LayerObject(objectKind), own(width, height, monochrome, fill) {}
    explicit Bitmap(std::shared_ptr<const Surface> decoded)
        : LayerObject(objectKind), shared(std::move(decoded)) {}

    const Surface& pixels() const { return shared ? *shared : own; }
    // The pixels to draw into.
    Surface& writablePixels() {
        if (shared) {
            own = *shared;
            shared.reset();
        }
        return own;
    }
    bool sharesPixels() const { return shared != nullptr; }

    // The one memory device context the bitmap is selected into (stock bitmaps excepted).
    std::uintptr_t selectedInto = 0;

private:
    Surface own;
    std::shared_ptr<const Surface> shared;
};

class Cursor : public LayerObject {
public:
    static constexpr ObjectKind objectKind = ObjectKind::cursor;
    Cursor() : LayerObject(objectKind) {}
};

class DeviceContext : public LayerObject {
public:
    enum class Target { memory, window, screen };
    static constexpr ObjectKind objectKind = ObjectKind::deviceContext;
    explicit DeviceContext(Target target) : LayerObject(objectKind), target(target) {}

    Target target;
    std::uintptr_t window = 0;
    // Inside BeginPaint a window device context draws only into the update area.
    bool limitedToPaintArea = false;
    PixelRect paintArea;

    std::uintptr_t bitmap = 0;
    std::uintptr_t pen = 0;
    std::uintptr_t brush = 0;
    std::uintptr_t font = 0;
    COLORREF backgroundColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int backgroundMode = OPAQUE;
    POINT position{0, 0};
    std::int64_t dashPosition = 0;
};

} // namespace win32layer
