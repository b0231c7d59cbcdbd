// The frame's window: the window class shared by every frame of the module, the child window in
// the host's window, and the window procedure with its message handlers.
#include "gui/EditorFrame.h"

#include "effect/Module.h"
#include "gui/Canvas.h"
#include "gui/GuiEditor.h"
#include "gui/ResourceBitmap.h"
#include "gui/WindowCanvas.h"

#include <cstdio>
#include <memory>
#include <new>

namespace {

// Shared by every frame of the module: one class registration for all of them.
char classNameBuffer[15] = "";
std::int32_t classUseCount = 0;

} // namespace

const char* EditorFrame::windowClassName() {
    return classNameBuffer;
}

std::int32_t EditorFrame::windowClassUseCount() {
    return classUseCount;
}

bool EditorFrame::registerFrameWindowClass() {
    if (++classUseCount != 1) {
        return true;
    }
    // The module's load address in the name keeps the classes of different modules apart.
    std::snprintf(classNameBuffer, sizeof classNameBuffer, "Plugin%08x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(moduleHandle)));
    WNDCLASSA windowClass{};
    windowClass.style = 0;
    windowClass.lpfnWndProc = &EditorFrame::frameWindowProcedure;
    windowClass.hInstance = moduleHandle;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = classNameBuffer;
    RegisterClassA(&windowClass);
    return true;
}

void EditorFrame::unregisterFrameWindowClass() {
    if (--classUseCount == 0) {
        UnregisterClassA(classNameBuffer, moduleHandle);
    }
}

bool EditorFrame::createChildWindow(void* parent) {
    if (parent == nullptr) {
        return false;
    }
    registerFrameWindowClass();
    window = CreateWindowExA(0, classNameBuffer, "Window", WS_CHILD | WS_VISIBLE, 0, 0,
                             bounds.getWidth(), bounds.getHeight(), static_cast<HWND>(parent),
                             nullptr, moduleHandle, nullptr);
    if (window == nullptr) {
        unregisterFrameWindowClass();
        return false;
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

LRESULT CALLBACK EditorFrame::frameWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
    auto* frame = reinterpret_cast<EditorFrame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (frame != nullptr) {
        switch (message) {
        case WM_PAINT:
            frame->paintMessage();
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            frame->pressMessage(lParam);
            break;
        case WM_DESTROY:
            frame->destroyMessage();
            break;
        default:
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void EditorFrame::paintMessage() {
    RECT updateArea{};
    if (!GetUpdateRect(window, &updateArea, FALSE)) {
        return;
    }
    PAINTSTRUCT paint{};
    HDC context = BeginPaint(window, &paint);
    {
        std::unique_ptr<Canvas> canvas(new (std::nothrow) Canvas(this, context, window));
        // The whole frame is drawn; the paint context clips it to the update region.
        if (canvas) {
            draw(canvas.get());
        }
    }
    EndPaint(window, &paint);
}

void EditorFrame::pressMessage(LPARAM lParam) {
    ++pressesRunning;
    {
        WindowCanvas canvas(this, window);
        if (canvas.get() != nullptr) {
            const auto bits = static_cast<std::uint32_t>(lParam);
            Point where(static_cast<std::int32_t>(bits & 0xFFFF),
                        static_cast<std::int32_t>((bits >> 16) & 0xFFFF));
            mouseDown(canvas.get(), where);
        }
    }
    // Discarded while the press ran: the window is gone already, the rest goes now.
    if (--pressesRunning == 0 && discarded) {
        delete this;
    }
}

void EditorFrame::destroyMessage() {
    open = false;
    systemWindow = nullptr;
}
