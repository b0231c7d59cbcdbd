// Calls the layer for a few seconds with random handles, sizes and coordinates: live, deleted,
// wrong-kind and made-up handles alike. Nothing may crash, and after cleanup nothing may leak.
#include "platform/driver/LayerDriver.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Drives the layer with one Mersenne Twister, so a seed always replays the same calls. Every
// non-null handle it creates is recorded. handleAs mixes those handles, which may be deleted or of
// another kind, with nulls and made-up values, and cleanUp later tries every recorded handle as
// each kind.
class RandomCaller {
public:
    explicit RandomCaller(std::uint32_t seed) : generator(seed) {}

    void step() {
        // Cases 0 to 22 each test one area; 23 falls to default.
        switch (pick(24)) {
        case 0:
            // The reference may be any kind of handle or none; only a non-null result is recorded.
            remember(CreateCompatibleDC(handleAs<HDC>()));
            break;
        case 1:
            remember(CreateCompatibleBitmap(handleAs<HDC>(), size(), size()));
            break;
        case 2:
            // Planes from 0 to 2 and 1 or 32 bits per pixel, so some requests are invalid on
            // purpose.
            remember(CreateBitmap(size(), size(), static_cast<UINT>(pick(3)), pick(2) ? 1u : 32u,
                                  nullptr));
            break;
        case 3:
            // Styles 0 to 7 and a width from size() % 5, which can be negative.
            remember(CreatePen(pick(8), size() % 5, color()));
            break;
        case 4:
            remember(CreateSolidBrush(color()));
            break;
        case 5: {
            LOGFONTA font{};
            // The remainder keeps the sign of coordinate(), so heights from -63 to 63 occur,
            // including 0.
            font.lfHeight = coordinate() % 64;
            font.lfWeight = pick(2) ? FW_BOLD : FW_NORMAL;
            const char* faces[] = {"Arial", "Small Fonts", "Symbol", "Nonexistent"};
            std::snprintf(font.lfFaceName, LF_FACESIZE, "%s", faces[pick(4)]);
            remember(CreateFontIndirectA(&font));
            break;
        }
        case 6:
            SelectObject(handleAs<HDC>(), handleAs<HGDIOBJ>());
            break;
        case 7:
            DeleteObject(handleAs<HGDIOBJ>());
            break;
        case 8:
            DeleteDC(handleAs<HDC>());
            break;
        case 9: {
            const POINT points[] = {point(), point(), point(), point(), point()};
            // Counts run from -1 to 5. Five is the array length, so invalid counts are tried
            // without ever reading past the points.
            Polygon(handleAs<HDC>(), points, pick(7) - 1);
            Polyline(handleAs<HDC>(), points, pick(7) - 1);
            break;
        }
        case 10:
            MoveToEx(handleAs<HDC>(), coordinate(), coordinate(), nullptr);
            LineTo(handleAs<HDC>(), coordinate(), coordinate());
            break;
        case 11:
            Ellipse(handleAs<HDC>(), coordinate(), coordinate(), coordinate(), coordinate());
            break;
        case 12:
            Arc(handleAs<HDC>(), coordinate(), coordinate(), coordinate(), coordinate(),
                coordinate(), coordinate(), coordinate(), coordinate());
            Pie(handleAs<HDC>(), coordinate(), coordinate(), coordinate(), coordinate(),
                coordinate(), coordinate(), coordinate(), coordinate());
            break;
        case 13: {
            const RECT r{coordinate(), coordinate(), coordinate(), coordinate()};
            FillRect(handleAs<HDC>(), &r, handleAs<HBRUSH>());
            break;
        }
        case 14: {
            // The last value is not a known raster operation.
            const DWORD rops[] = {SRCCOPY, NOTSRCCOPY, SRCAND, SRCPAINT, 0x12345678};
            BitBlt(handleAs<HDC>(), coordinate(), coordinate(), coordinate(), coordinate(),
                   handleAs<HDC>(), coordinate(), coordinate(), rops[pick(5)]);
            break;
        }
        case 15:
            SetPixel(handleAs<HDC>(), coordinate(), coordinate(), color());
            GetPixel(handleAs<HDC>(), coordinate(), coordinate());
            break;
        case 16: {
            RECT r{coordinate(), coordinate(), coordinate(), coordinate()};
            // The texts cover a normal label, an empty string, line breaks, and bytes outside
            // printable ASCII.
            const char* texts[] = {"-6.0dB", "", "Wide\ntext\r\nlines", "\xff\x80\x01"};
            const char* text = texts[pick(4)];
            // Counts up to the text's length, or -1 for "up to the terminating zero".
            const int count =
                static_cast<int>(pick(static_cast<std::uint32_t>(std::strlen(text)) + 2)) - 1;
            // The format flags are any 32-bit value.
            DrawTextA(handleAs<HDC>(), text, count, &r, static_cast<UINT>(generator()));
            SIZE s;
            GetTextExtentPoint32A(handleAs<HDC>(), text, count, &s);
            break;
        }
        case 17:
            // Creates a child or a top-level window of the class the test registers, with a random
            // parent that may be invalid.
            remember(CreateWindowExA(0, "RandomCalls", "w",
                                     pick(2) ? WS_CHILD | WS_VISIBLE : WS_VISIBLE,
                                     coordinate() % 500, coordinate() % 500, size(), size(),
                                     handleAs<HWND>(), nullptr, nullptr, nullptr));
            break;
        case 18:
            DestroyWindow(handleAs<HWND>());
            break;
        case 19: {
            const HWND window = handleAs<HWND>();
            // The window's context is recorded, but ReleaseDC gets a random context, so matched
            // and mismatched releases both happen.
            remember(GetDC(window));
            ReleaseDC(window, handleAs<HDC>());
            break;
        }
        case 20: {
            RECT r{coordinate(), coordinate(), coordinate(), coordinate()};
            InvalidateRect(handleAs<HWND>(), pick(2) ? &r : nullptr, pick(2));
            // Lets the queued paint messages run, so painting runs while handles are in any state.
            layerdriver::pumpMessages(50);
            break;
        }
        case 21:
            SetWindowPos(handleAs<HWND>(), nullptr, coordinate(), coordinate(), coordinate(),
                         coordinate(), static_cast<UINT>(pick(256)));
            break;
        case 22: {
            POINT points[3] = {point(), point(), point()};
            // At most three points, the array's size.
            MapWindowPoints(handleAs<HWND>(), handleAs<HWND>(), points, static_cast<UINT>(pick(4)));
            SetFocus(handleAs<HWND>());
            GetParent(handleAs<HWND>());
            break;
        }
        default: {
            // Room for the largest description, a font's; the size passed varies around it.
            alignas(8) unsigned char description[sizeof(LOGFONTA)];
            GetObjectA(handleAs<HGDIOBJ>(), static_cast<int>(pick(sizeof description + 1)),
                       description);
            SetBkColor(handleAs<HDC>(), color());
            // Modes 0 to 3; 0 and 3 are not known modes.
            SetBkMode(handleAs<HDC>(), pick(4));
            layerdriver::captureWindow(handleAs<HWND>());
            break;
        }
        }
    }

    // Trying each handle as every kind is harmless, because a call on a handle of the wrong kind
    // or an already freed one fails.
    void cleanUp() {
        for (std::uintptr_t handle : handles) {
            DestroyWindow(reinterpret_cast<HWND>(handle));
        }
        // Contexts first, so that their objects are no longer selected.
        for (std::uintptr_t handle : handles) {
            DeleteDC(reinterpret_cast<HDC>(handle));
            // ReleaseDC ends the window contexts from GetDC, which DeleteDC refuses.
            ReleaseDC(nullptr, reinterpret_cast<HDC>(handle));
        }
        for (std::uintptr_t handle : handles) {
            DeleteObject(reinterpret_cast<HGDIOBJ>(handle));
        }
    }

private:
    // pick(0) returns 0 instead of dividing by zero.
    std::uint32_t pick(std::uint32_t n) { return n ? generator() % n : 0; }
    int size() {
        // A quarter of sizes are any 32-bit value, which is often huge or negative; the rest run
        // from -5 to 294.
        return pick(4) == 0 ? static_cast<int>(generator()) : static_cast<int>(pick(300)) - 5;
    }
    int coordinate() {
        // Half of coordinates run from -50 to 349, a quarter are any 32-bit value, and a quarter
        // are INT_MAX or INT_MIN.
        switch (pick(4)) {
        case 0:
            return static_cast<int>(generator());
        case 1:
            return pick(2) ? INT_MAX : INT_MIN;
        default:
            return static_cast<int>(pick(400)) - 50;
        }
    }
    POINT point() { return {coordinate(), coordinate()}; }
    COLORREF color() { return static_cast<COLORREF>(generator()); }

    template <typename H> void remember(H handle) {
        if (handle) {
            handles.push_back(reinterpret_cast<std::uintptr_t>(handle));
        }
    }
    // Returns null one time in eight, random high bits one in eight, a small number below 40 one
    // in eight, and otherwise a recorded handle. When nothing is recorded yet, it returns null
    // instead.
    template <typename H> H handleAs() {
        switch (pick(8)) {
        case 0:
            return nullptr;
        case 1:
            return reinterpret_cast<H>(static_cast<std::uintptr_t>(generator()) |
                                       (static_cast<std::uintptr_t>(generator()) << 16));
        case 2:
            return reinterpret_cast<H>(static_cast<std::uintptr_t>(pick(40)));
        default:
            if (handles.empty()) {
                return nullptr;
            }
            return reinterpret_cast<H>(handles[pick(static_cast<std::uint32_t>(handles.size()))]);
        }
    }

    std::mt19937 generator;
    std::vector<std::uintptr_t> handles;
};

LRESULT randomProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(RandomCalls, NothingCrashesAndNothingLeaks) {
    WNDCLASSA description{};
    description.lpfnWndProc = randomProcedure;
    description.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    description.lpszClassName = "RandomCalls";
    ASSERT_NE(RegisterClassA(&description), 0);
    const layerdriver::LiveCounts start = layerdriver::liveCounts();
    const char* budget = std::getenv("LAYER_RANDOM_SECONDS");
    // LAYER_RANDOM_SECONDS replaces the three-second budget. A value atoi reads as 0 skips the
    // loop, and the step check then fails.
    const auto seconds = std::chrono::seconds(budget ? std::atoi(budget) : 3);
    const auto deadline = std::chrono::steady_clock::now() + seconds;
    std::uint32_t seed = 1;
    long steps = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each round gets a new caller with the next seed, runs 300 steps, then cleans up. A leak
        // is then reported with the seed of the round that caused it.
        RandomCaller caller(seed++);
        for (int i = 0; i < 300; ++i, ++steps) {
            caller.step();
        }
        caller.cleanUp();
        // Messages queued by the destruction are handled before the counts are compared.
        layerdriver::pumpMessages();
        const layerdriver::LiveCounts now = layerdriver::liveCounts();
        ASSERT_EQ(now.windows, start.windows) << "seed " << seed - 1;
        ASSERT_EQ(now.deviceContexts, start.deviceContexts) << "seed " << seed - 1;
        ASSERT_EQ(now.gdiObjects, start.gdiObjects) << "seed " << seed - 1;
    }
    EXPECT_GT(steps, 0);
    EXPECT_TRUE(UnregisterClassA("RandomCalls", nullptr));
}

} // namespace
