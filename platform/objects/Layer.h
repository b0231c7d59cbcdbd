// The layer's state: the object table, stock objects, windows, message queue, input and display.
// Every call takes the one mutex; window procedures are always called with it released.
#pragma once

#include "platform/display/Display.h"
#include "platform/drawing/Rasterizer.h"
#include "platform/drawing/TextRenderer.h"
#include "platform/objects/BitmapResources.h"
#include "platform/objects/GdiObjects.h"
#include "platform/objects/HandleTable.h"
#include "platform/objects/InputState.h"
#include "platform/objects/Menu.h"
#include "platform/objects/SpinMutex.h"
#include "platform/objects/Window.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace win32layer {

template <typename H> std::uintptr_t handleValue(H handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}
template <typename H> H asHandle(std::uintptr_t value) {
    return reinterpret_cast<H>(value);
}

// Where a device context draws: a surface and the part of it that may change.
struct DrawTarget {
    Surface* surface = nullptr;
    PixelRect clip;
    std::uintptr_t window = 0;
    explicit operator bool() const { return surface != nullptr && !clip.empty(); }
};

// Where a device context's pixels are read from, for transfers out of it and GetPixel.
struct ReadSource {
    const Surface* surface = nullptr;
    PixelRect clip;
    explicit operator bool() const { return surface != nullptr && !clip.empty(); }
};

// A process has one layer even when several modules carry a copy of its code: the first copy
// that the dynamic linker can see (the executable's) owns the state, and the copies in loaded
// plug-in modules find it and use it, so that windows and objects pass between modules.
class Layer {
public:
    static Layer& instance();
    // The state of this copy of the code; instance() prefers the executable's. A plug-in module's
    // own state is released when the module is unloaded, never while the process exits.
    static Layer& ownInstance();

    std::unique_lock<SpinMutex> lock() { return std::unique_lock<SpinMutex>(mutex); }

    // Declared first so that it outlives the fonts in the table, which share its faces.
    FontResolver fonts;
    HandleTable table;
    InputState input;
    // The display every window starts on.
    std::unique_ptr<Display> screenDisplay;
    // The display server of other programs' windows, open while a window of ours is on it.
    std::unique_ptr<Display> serverDisplay;
    // Set while the server's events are being delivered as messages.
    bool serverPumpRunning = false;
    // Set while the focus moves because the server moved it: it is not to be moved back.
    bool focusMovedByServer = false;
    std::map<std::string, WindowClass> classes;  // key: lower-case name + '\n' + instance
    std::vector<std::uintptr_t> topLevelWindows; // back to front
    std::deque<MSG> queue;
    std::uintptr_t focus = 0;
    std::vector<ModuleBitmaps> moduleBitmaps;
    ATOM nextAtom = 0xC000;
    // Answers tracked menus in place of the user when set (tests): the item to choose, or -1.
    std::function<int(const TrackedMenu&)> menuHandler;
    bool menuTracking = false;

    // Stock objects, by GetStockObject index (0 where there is none).
    std::array<std::uintptr_t, 18> stock{};
    std::array<std::uintptr_t, 31> systemColorBrushes{};
    std::uintptr_t defaultBitmap = 0;
    std::uintptr_t arrowCursor = 0;

    // --- helpers; the caller holds the lock ---
    DeviceContext* dc(HDC handle) { return table.get<DeviceContext>(handleValue(handle)); }
    Window* window(HWND handle) { return table.get<Window>(handleValue(handle)); }
    Window* window(std::uintptr_t handle) { return table.get<Window>(handle); }
    // Drawing into a bitmap that shares its pixels gives it pixels of its own first.
    DrawTarget targetOf(DeviceContext& context);
    ReadSource sourceOf(DeviceContext& context);
    PenState penOf(const DeviceContext& context, const Surface& surface);
    BrushState brushOf(std::uintptr_t brush, const Surface& surface);
    BackgroundState backgroundOf(const DeviceContext& context, const Surface& surface);
    FontFace* faceOf(DeviceContext& context);
    std::uintptr_t systemColorBrush(int index);
    std::uintptr_t createDeviceContext(DeviceContext::Target target, std::uintptr_t window);
    bool deleteDeviceContext(std::uintptr_t handle);
    void fillRect(DeviceContext& context, const RECT& rect, std::uintptr_t brush);
    // Screen position of a window's client origin.
    POINT clientOrigin(const Window& window);
    PixelRect screenRect(const Window& window);
    void invalidate(Window& window, const PixelRect* area, bool erase);
    // The list of windows, back to front, that the window is one of.
    std::vector<std::uintptr_t>& siblingsOf(const Window& window);
    // Calls the window's procedure with the lock released, so that the procedure may call the
    // layer itself; the lock is held again on return. Returns 0 for a dead window.
    LRESULT callProcedure(std::unique_lock<SpinMutex>& guard, std::uintptr_t window, UINT message,
                          WPARAM wParam, LPARAM lParam);
    void notifyPainted(std::uintptr_t window, const PixelRect& area);

    // --- the displays, each window told about on the one it lives on; the caller holds the lock
    bool openServerDisplay();
    void closeServerDisplayIfUnused();
    // The display a new window lives on: its parent's, or the server's inside a foreign window.
    Display* displayFor(const Window* parent, bool foreignParent);
    // Moves a menu to the display of its owner, above everything there.
    void movePopupTo(std::uintptr_t handle, Window& window, Display& display);
    void tellCreated(std::uintptr_t handle, Window& window);
    void tellDestroyed(std::uintptr_t handle, Window& window);
    void tellVisibility(std::uintptr_t handle, Window& window, bool visible);
    void tellMoved(std::uintptr_t handle, Window& window);
    void focusMoved(std::uintptr_t previous, std::uintptr_t next);
    // Sends what was drawn into windows since the last time.
    void flushDrawnWindows();
    // The screen's size as the display server has it while it is open, else the in-memory one.
    int screenWidth() const;
    int screenHeight() const;

    explicit Layer(std::unique_ptr<Display> screenDisplay);

private:
    void createStockObjects();
    // Closes the server's connection; windows still on it are left without a display.
    void releaseServerDisplay();
    std::uintptr_t addStock(std::unique_ptr<LayerObject> object);

    SpinMutex mutex;
};

// Enters the window classes that the layer provides itself ("EDIT", the popup menu's window) into
// a new layer's class list, for every module. The layer's constructor calls it; it is defined with
// those classes in platform/classes/, whose procedures work through the Win32 calls as any window
// procedure does.
void registerBuiltInClasses(Layer& layer);

COLORREF systemColor(int index);
const std::vector<int>* dashPattern(UINT penStyle);

} // namespace win32layer
