// Where the frame's enclosing windows stand and how big they are, and resizing them together.
#include "gui/EditorFrame.h"

namespace {

// Enclosing windows more than this much larger than the window inside are not resized with it.
constexpr int resizeSlack = 80;

RECT windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

} // namespace

bool EditorFrame::getPosition(int& x, int& y) {
    if (!open) {
        return false;
    }
    HWND enclosing = GetParent(GetParent(window));
    const RECT rect = windowRect(enclosing);
    POINT corner{rect.left, rect.top};
    MapWindowPoints(nullptr, GetParent(enclosing), &corner, 1);
    x = corner.x;
    y = corner.y;
    return true;
}

bool EditorFrame::getSize(Rect& rect) {
    if (!open) {
        return false;
    }
    HWND parent = GetParent(window);
    const RECT outer = windowRect(parent);
    POINT corner{outer.left, outer.top};
    MapWindowPoints(nullptr, GetParent(GetParent(parent)), &corner, 1);
    rect = Rect(corner.x, corner.y, corner.x + (outer.right - outer.left),
                corner.y + (outer.bottom - outer.top));
    return true;
}

// Each enclosing window keeps the margin it had around the window inside it; the walk stops at
// the first one whose margin is larger than a frame's border.
bool EditorFrame::setSize(int width, int height) {
    if (!open || (width == bounds.getWidth() && height == bounds.getHeight())) {
        return false;
    }
    bounds.right = bounds.left + width;
    bounds.bottom = bounds.top + height;
    const int limit = 2 * GetSystemMetrics(SM_CYDLGFRAME);
    int dx = 0;
    int dy = 0;
    HWND w = window;
    while (dx != limit && w != nullptr) {
        const RECT inner = windowRect(w);
        const RECT outer = windowRect(GetParent(w));
        SetWindowPos(w, nullptr, 0, 0, width + dx, height + dy, SWP_NOMOVE);
        dx = (outer.right - outer.left) - (inner.right - inner.left);
        dy = (outer.bottom - outer.top) - (inner.bottom - inner.top);
        if (dx > resizeSlack || dy > resizeSlack) {
            return true;
        }
        w = GetParent(w);
    }
    if (w != nullptr) {
        SetWindowPos(w, nullptr, 0, 0, width + dx, height + dy, SWP_NOMOVE);
    }
    return true;
}
