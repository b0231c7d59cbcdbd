/*
 * Carries out the driver calls by reaching into the layer's shared state under its lock. It
 * hit-tests windows for injected presses, composes a window's client surface with its visible
 * children into an Image, posts key strokes and pumps them through the message loop, and hands
 * input, clock and menu settings to the layer's input state. Each call holds the lock only while
 * it reads or changes that state. pressAt drops the lock while the window procedure runs, so that
 * the procedure's own layer calls and polling loops can go on.
 */
#include "platform/driver/LayerDriver.h"
#include "platform/objects/LockedLayer.h"

#include "platform/objects/Layer.h"

using namespace win32layer;

namespace layerdriver {
namespace {

constexpr const char* standInClassName = "BrisolenLayerStandInWindow";

LRESULT standInWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The deepest visible window under a screen point: topmost first at each level.
std::uintptr_t windowAt(Layer& layer, const std::vector<std::uintptr_t>& candidates, std::int64_t x,
                        std::int64_t y) {
    // Candidates are scanned from the back, so later entries count as higher. The first visible
    // window whose rect holds the point wins, and its children are then searched with the point
    // made relative to that rect: a point (120, 80) in a window at (100, 50) is tested as (20,
    // 30).
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        Window* window = layer.window(*it);
        if (!window || !window->visible() || !window->rect.contains(x, y)) {
            continue;
        }
        const std::int64_t localX = x - window->rect.left, localY = y - window->rect.top;
        const std::uintptr_t deeper = windowAt(layer, window->children, localX, localY);
        // A child under the point is preferred over its parent; 0 means no window lies under the
        // point at this level.
        return deeper ? deeper : *it;
    }
    return 0;
}

// Copies the client pixels at the given origin, clipped to visible. It then recurses into each
// visible child with the origin moved by the child's rect and the clip narrowed to this window's
// area, so children paint over their parent and never outside it.
void compose(Layer& layer, const Window& window, Surface& out, std::int64_t originX,
             std::int64_t originY, const PixelRect& visible) {
    const PixelRect area = window.client.bounds().offset(originX, originY).intersect(visible);
    for (std::int64_t y = area.top; y < area.bottom; ++y) {
        for (std::int64_t x = area.left; x < area.right; ++x) {
            out.at(x, y) = window.client.at(x - originX, y - originY);
        }
    }
    for (std::uintptr_t child : window.children) {
        const Window* childWindow = layer.window(child);
        if (childWindow && childWindow->visible()) {
            compose(layer, *childWindow, out, originX + childWindow->rect.left,
                    originY + childWindow->rect.top, area);
        }
    }
}

// Each 0xRRGGBB pixel becomes three bytes, high byte first; bits above the red byte are dropped.
Image imageOf(const Surface& surface) {
    Image image;
    image.width = surface.width;
    image.height = surface.height;
    image.rgb.reserve(surface.pixels.size() * 3);
    for (std::uint32_t pixel : surface.pixels) {
        image.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        image.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        image.rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    return image;
}

// Any button other than right or middle is sent as a left press.
UINT messageFor(int button) {
    switch (button) {
    case VK_RBUTTON:
        return WM_RBUTTONDOWN;
    case VK_MBUTTON:
        return WM_MBUTTONDOWN;
    default:
        return WM_LBUTTONDOWN;
    }
}

// The key that types a character on a plain keyboard, 0 when none does.
int virtualKeyOf(char character) {
    // Letter keys share their codes with capitals, so lower-case letters map to the upper-case
    // code; digits and space are their own codes.
    if (character >= 'a' && character <= 'z') {
        return character - 'a' + 'A';
    }
    if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') ||
        character == ' ') {
        return character;
    }
    return 0;
}

// Only these keys type a character, and it equals their code. Other keys, such as VK_DELETE or the
// arrows, get no WM_CHAR.
int characterOf(int virtualKey) {
    switch (virtualKey) {
    case VK_RETURN:
    case VK_BACK:
    case VK_ESCAPE:
    case VK_TAB:
    case VK_SPACE:
        return virtualKey;
    default:
        return 0;
    }
}

// Posts one key stroke to the focused window and runs the message loop over it.
void strike(int virtualKey, int character) {
    // With no focused window the stroke is dropped and nothing is pumped.
    HWND focus = GetFocus();
    if (!focus) {
        return;
    }
    // An lParam of 1 is a repeat count of one; the key-up value also sets bits 30 and 31, marking
    // the key as previously down and now released.
    PostMessageA(focus, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
    if (character) {
        PostMessageA(focus, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(character)), 1);
    }
    PostMessageA(focus, WM_KEYUP, static_cast<WPARAM>(virtualKey),
                 static_cast<LPARAM>(0xC0000001u));
    // Dispatches the posted messages before the next stroke, so typed characters arrive in order.
    pumpMessages();
}

} // namespace

HWND createStandInWindow(int x, int y, int width, int height) {
    WNDCLASSA description{};
    description.lpfnWndProc = standInWindowProcedure;
    description.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    description.lpszClassName = standInClassName;
    RegisterClassA(&description); // fails harmlessly once the class exists
    return CreateWindowExA(0, standInClassName, "Host", WS_OVERLAPPED | WS_VISIBLE, x, y, width,
                           height, nullptr, nullptr, nullptr, nullptr);
}

// The limit bounds the loop when procedures keep posting messages; the count lets callers see how
// much ran.
int pumpMessages(int limit) {
    int dispatched = 0;
    MSG message;
    while (dispatched < limit && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        ++dispatched;
    }
    return dispatched;
}

HWND pressAt(int screenX, int screenY, int button, const InputSnapshot* modifiers) {
    // Input is set before the message is sent, so a procedure that polls GetAsyncKeyState sees the
    // button held. When no window is hit, the cursor still moves but every button is released.
    auto [layer, guard] = lockLayer();
    const std::uintptr_t target = windowAt(layer, layer.topLevelWindows, screenX, screenY);
    InputSnapshot state = modifiers ? *modifiers : InputSnapshot{};
    state.x = screenX;
    state.y = screenY;
    state.leftButton = button == VK_LBUTTON;
    state.rightButton = button == VK_RBUTTON;
    state.middleButton = button == VK_MBUTTON;
    if (!target) {
        state.leftButton = state.rightButton = state.middleButton = false;
        layer.input.set(state);
        return nullptr;
    }
    layer.input.set(state);
    const POINT origin = layer.clientOrigin(*layer.window(target));
    WPARAM keys = state.leftButton ? MK_LBUTTON : state.rightButton ? MK_RBUTTON : MK_MBUTTON;
    keys |= (state.shift ? MK_SHIFT : 0) | (state.control ? MK_CONTROL : 0);
    // Coordinates are made relative to the target's client origin: a press at screen (300, 200) on
    // a window whose client origin is (250, 180) arrives as (50, 20).
    const LPARAM position = MAKELPARAM(static_cast<std::int64_t>(screenX) - origin.x,
                                       static_cast<std::int64_t>(screenY) - origin.y);
    // The procedure runs synchronously inside SendMessageA and may call layer functions that take
    // the lock. Holding the lock across it would block those calls.
    guard.unlock();
    SendMessageA(asHandle<HWND>(target), messageFor(button), keys, position);
    guard.lock();
    // Starts from the input as it stands after the procedure returns, which a script or provider
    // may have moved, and releases only the buttons.
    InputSnapshot after = layer.input.current();
    after.leftButton = after.rightButton = after.middleButton = false;
    layer.input.set(after);
    return asHandle<HWND>(target);
}

void typeText(const std::string& text) {
    // Each character is its own stroke, dispatched fully before the next is posted.
    for (char character : text) {
        strike(virtualKeyOf(character), character);
    }
}

void pressKey(int virtualKey) {
    strike(virtualKey, characterOf(virtualKey));
}

// clearMenuHandler passes an empty function, which leaves menus to follow the live input.
void setMenuHandler(std::function<int(const TrackedMenu&)> handler) {
    auto guard = Layer::instance().lock();
    Layer::instance().menuHandler = std::move(handler);
}

void clearMenuHandler() {
    setMenuHandler(nullptr);
}

void setInput(const InputSnapshot& state) {
    auto guard = Layer::instance().lock();
    Layer::instance().input.set(state);
}

InputSnapshot currentInput() {
    auto guard = Layer::instance().lock();
    return Layer::instance().input.current();
}

void scriptInput(std::vector<InputSnapshot> states) {
    auto guard = Layer::instance().lock();
    Layer::instance().input.script(std::deque<InputSnapshot>(states.begin(), states.end()));
}

void setInputProvider(std::function<void(InputSnapshot&)> provider) {
    auto guard = Layer::instance().lock();
    Layer::instance().input.setProvider(std::move(provider));
}

void clearInputScript() {
    auto guard = Layer::instance().lock();
    Layer::instance().input.clearScript();
}

std::uint64_t cursorPollCount() {
    auto guard = Layer::instance().lock();
    return Layer::instance().input.pollCount();
}

// Start and per-poll step are set under one lock, so no poll sees one without the other.
void useManualClock(std::uint32_t start, std::uint32_t perPoll) {
    auto guard = Layer::instance().lock();
    Layer::instance().input.useManualClock(start);
    Layer::instance().input.setTicksPerPoll(perPoll);
}

void advanceClock(std::uint32_t milliseconds) {
    auto guard = Layer::instance().lock();
    Layer::instance().input.advanceClock(milliseconds);
}

void useSystemClock() {
    auto guard = Layer::instance().lock();
    Layer::instance().input.useSystemClock();
}

Image captureWindow(HWND handle) {
    auto [layer, guard, window] = lockWindow(handle);
    // An unknown handle yields a 0×0 image.
    if (!window) {
        return {};
    }
    Surface composed(window->client.width, window->client.height, false, 0);
    // Composition starts at origin (0, 0) and is clipped to the window's own client bounds.
    compose(layer, *window, composed, 0, 0, composed.bounds());
    return imageOf(composed);
}

Image captureBitmap(HBITMAP handle) {
    auto [layer, guard] = lockLayer();
    const auto* bitmap = layer.table.get<Bitmap>(handleValue(handle));
    // A handle that is not a bitmap yields an empty image.
    return bitmap ? imageOf(bitmap->pixels()) : Image{};
}

bool isMonochrome(HBITMAP handle) {
    auto [layer, guard] = lockLayer();
    const auto* bitmap = layer.table.get<Bitmap>(handleValue(handle));
    return bitmap && bitmap->pixels().monochrome;
}

bool sharesResourcePixels(HBITMAP handle) {
    auto [layer, guard] = lockLayer();
    const auto* bitmap = layer.table.get<Bitmap>(handleValue(handle));
    return bitmap && bitmap->sharesPixels();
}

LiveCounts liveCounts() {
    auto [layer, guard] = lockLayer();
    LiveCounts counts;
    counts.windows = layer.table.liveCount(ObjectKind::window);
    counts.deviceContexts = layer.table.liveCount(ObjectKind::deviceContext);
    counts.gdiObjects =
        layer.table.liveCount(ObjectKind::bitmap) + layer.table.liveCount(ObjectKind::pen) +
        layer.table.liveCount(ObjectKind::brush) + layer.table.liveCount(ObjectKind::font);
    counts.fontFaces = FontFace::liveCount();
    for (const auto& [key, windowClass] : layer.classes) {
        // The class that createStandInWindow registers, and built-in classes, are left out, so
        // only classes that callers register are counted.
        if (windowClass.name != standInClassName && !windowClass.builtIn) {
            ++counts.windowClasses;
        }
    }
    return counts;
}

} // namespace layerdriver
