// The frame that asks the host for a window of its own: the window description sent to the host,
// and opening and closing that window.
#include "gui/EditorFrame.h"

#include "effect/ExtendedEffect.h"
#include "gui/GuiEditor.h"

#include <cstring>
#include <new>

namespace {

// Fields of the window description sent to the host.
constexpr std::size_t requestTitle = 0;
// The title takes bytes 0 to 127. After it come four 16-bit fields at 128, 130, 132 and 134 and a
// 32-bit style at 136; the rest of the 256 bytes stays zero.
constexpr std::size_t requestTitleCapacity = 128;
constexpr std::size_t requestX = 128;
constexpr std::size_t requestY = 130;
constexpr std::size_t requestWidth = 132;
constexpr std::size_t requestHeight = 134;
constexpr std::size_t requestStyle = 136;

void writeShort(unsigned char* record, std::size_t offset, std::int32_t value) {
    // Only the low 16 bits are kept, in the machine's byte order. For example, 70000 (0x11170) is
    // stored as 0x1170, which is 4464.
    const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
    std::memcpy(record + offset, &low, sizeof low);
}

} // namespace

// The frame stays closed until the host hands it a window.
EditorFrame::EditorFrame(const Rect& bounds, const char* title, GuiEditor* editor, int style)
    : Widget(bounds), editor(editor), systemWindow(nullptr), open(false), usesRequestedWindow(true),
      windowRequest(new(std::nothrow) unsigned char[windowRequestSize]()) {
    // When the allocation fails, windowRequest stays null and openRequestedWindow refuses to open.
    if (windowRequest == nullptr) {
        return;
    }
    if (title != nullptr) {
        // At most 127 characters are copied, so byte 127 of the zeroed buffer always ends the
        // title.
        const std::size_t length = strnlen(title, requestTitleCapacity - 1);
        std::memcpy(windowRequest + requestTitle, title, length);
    }
    writeShort(windowRequest, requestX, bounds.left);
    writeShort(windowRequest, requestY, bounds.top);
    writeShort(windowRequest, requestWidth, bounds.getWidth());
    writeShort(windowRequest, requestHeight, bounds.getHeight());
    const auto styleBits = static_cast<std::uint32_t>(style);
    std::memcpy(windowRequest + requestStyle, &styleBits, sizeof styleBits);
}

ExtendedEffect* EditorFrame::hostServices() const {
    if (editor == nullptr) {
        return nullptr;
    }
    // When the effect is not an ExtendedEffect, the cast gives null and no request reaches the
    // host.
    return dynamic_cast<ExtendedEffect*>(editor->getEffect());
}

bool EditorFrame::openRequestedWindow(const Point* position) {
    if (!usesRequestedWindow || windowRequest == nullptr) {
        return false;
    }
    // A frame that is already open raises the window two levels above its child window and reports
    // false.
    if (open) {
        BringWindowToTop(GetParent(GetParent(window)));
        return false;
    }
    // The new position overwrites the stored one, so later opens reuse it.
    if (position != nullptr) {
        writeShort(windowRequest, requestX, position->h);
        writeShort(windowRequest, requestY, position->v);
    }
    ExtendedEffect* services = hostServices();
    systemWindow = services != nullptr ? services->requestWindow(windowRequest) : nullptr;
    // When the host gives a window but the child cannot be created, systemWindow stays set and the
    // frame stays closed.
    if (systemWindow != nullptr && createChildWindow(systemWindow)) {
        open = true;
    }
    return open;
}

bool EditorFrame::closeRequestedWindow() {
    if (!usesRequestedWindow || !open || systemWindow == nullptr) {
        return false;
    }
    // open is not changed here; only destroyMessage clears it, when the window is destroyed while
    // still linked to the frame.
    if (ExtendedEffect* services = hostServices()) {
        services->releaseWindow(windowRequest);
    }
    systemWindow = nullptr;
    return true;
}
