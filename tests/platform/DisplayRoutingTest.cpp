// What the layer tells the display a window lives on: placements, moves, visibility, focus,
// paints and destruction, recorded by a display that stands in for the screen.
#include "LayerTestSupport.h"

#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace win32layer;

namespace {

// Formats a rectangle as left,top,right,bottom, the form used by every expected log line.
std::string rectText(const PixelRect& r) {
    std::ostringstream text;
    text << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
    return text.str();
}

// Writes each call as a line naming the windows by the names the test gave them.
class RecordingDisplay : public Display {
public:
    RecordingDisplay(std::vector<std::string>& log, std::map<std::uintptr_t, std::string>& names)
        : log(log), names(names) {}

    int screenWidth() const override { return 800; }
    int screenHeight() const override { return 600; }
    void windowCreated(std::uintptr_t window, const WindowPlacement& placement) override {
        // Indexed by the numeric value of the placement kind, so the order here must match that
        // enum.
        static const char* const kinds[] = {"topLevel", "child", "embedded"};
        std::string line = "created " + name(window) + " " +
                           kinds[static_cast<int>(placement.kind)] + " " + rectText(placement.rect);
        if (placement.kind == WindowPlacement::Kind::child) {
            line += " in " + name(placement.parent);
        }
        log.push_back(line);
    }
    void windowDestroyed(std::uintptr_t window) override {
        log.push_back("destroyed " + name(window));
    }
    void windowMoved(std::uintptr_t window, const PixelRect& rect) override {
        log.push_back("moved " + name(window) + " " + rectText(rect));
    }
    void windowVisibility(std::uintptr_t window, bool visible) override {
        log.push_back((visible ? "shown " : "hidden ") + name(window));
    }
    void windowPainted(std::uintptr_t window, const Surface&, const PixelRect& area) override {
        log.push_back("painted " + name(window) + " " + rectText(area));
    }
    bool popupCreated(std::uintptr_t window, const PixelRect&) override {
        log.push_back("popup " + name(window));
        return false;
    }
    void focusWindow(std::uintptr_t window) override {
        // A null window means the focus has left the display's windows, logged as "away".
        log.push_back("focus " + (window ? name(window) : std::string("away")));
    }
    bool hasWindows() const override { return true; }
    bool broken() const override { return false; }
    void poll() override {}
    std::vector<DisplayEvent> takeEvents() override { return {}; }
    int eventDescriptor() const override { return -1; }
    bool queryPointer(InputSnapshot&) override { return false; }
    bool takeEscape() override { return false; }
    bool foreignWindowExists(std::uint64_t) override { return false; }
    bool foreignRect(std::uint64_t, PixelRect&) override { return false; }
    std::uint64_t foreignParent(std::uint64_t) override { return 0; }
    bool resizeForeign(std::uint64_t, int, int) override { return false; }

private:
    // A window the test has not named yet logs as "?", which make() later replaces.
    std::string name(std::uintptr_t window) const {
        auto found = names.find(window);
        return found == names.end() ? "?" : found->second;
    }

    std::vector<std::string>& log;
    std::map<std::uintptr_t, std::string>& names;
};

// Fills the area being repainted with red, so the display receives pixels from each paint.
LRESULT paintRedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HBRUSH brush = CreateSolidBrush(layertest::red);
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
}

// Begins and ends painting without drawing anything, to show that an empty paint sends the display
// nothing.
LRESULT paintNothingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
}

constexpr const char* paintingClass = "DisplayRoutingPainting";
constexpr const char* idleClass = "DisplayRoutingIdle";

// Puts a recording display in place of the layer's screen for the windows made in a test; the
// screen comes back afterwards, so windows of other tests keep the display they live on.
class DisplayRouting : public ::testing::Test {
protected:
    // Registers the two window classes and, under the layer lock, swaps in the recording display,
    // keeping the real screen so that TearDown can restore it.
    void SetUp() override {
        WNDCLASSA description{};
        description.lpfnWndProc = paintRedProcedure;
        description.lpszClassName = paintingClass;
        ASSERT_NE(RegisterClassA(&description), 0);
        description.lpfnWndProc = paintNothingProcedure;
        description.lpszClassName = idleClass;
        ASSERT_NE(RegisterClassA(&description), 0);
        auto [layer, guard] = lockLayer();
        savedScreen =
            std::exchange(layer.screenDisplay, std::make_unique<RecordingDisplay>(log, names));
    }
    // Top-level windows are destroyed while the recording display is still installed, then the
    // screen is put back. The classes are unregistered so that the next test's RegisterClassA
    // calls do not fail on names that already exist.
    void TearDown() override {
        for (HWND window : made) {
            DestroyWindow(window);
        }
        {
            auto [layer, guard] = lockLayer();
            layer.screenDisplay = std::move(savedScreen);
        }
        EXPECT_TRUE(UnregisterClassA(paintingClass, nullptr));
        EXPECT_TRUE(UnregisterClassA(idleClass, nullptr));
    }
    // Converts the RECT's edges into the position and size CreateWindowExA expects. Only windows
    // without a parent are kept for TearDown, since destroying a parent also destroys its
    // children.
    HWND make(const std::string& name, const char* className, DWORD style, RECT at,
              HWND parent = nullptr) {
        HWND window = CreateWindowExA(0, className, "", style, at.left, at.top, at.right - at.left,
                                      at.bottom - at.top, parent, nullptr, nullptr, nullptr);
        names[handleValue(window)] = name;
        if (!parent) {
            made.push_back(window);
        }
        // The creation was logged before the name was known.
        for (std::string& line : log) {
            const std::string unnamed = "created ? ";
            if (line.rfind(unnamed, 0) == 0) {
                line = "created " + name + " " + line.substr(unnamed.size());
            }
        }
        return window;
    }
    // Returns the lines logged so far and leaves the log empty, so each check sees only the calls
    // made since the last take.
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    std::map<std::uintptr_t, std::string> names;
    std::unique_ptr<Display> savedScreen;
    std::vector<HWND> made;
};

// The child's move to (7,8) with size 20 by 10 is reported as the rectangle 7,8,27,18. Showing and
// hiding with the position kept also report that rectangle, and destroying the top-level window
// first hides it.
TEST_F(DisplayRouting, PlacementsMovesAndDestructionReachTheWindowsDisplay) {
    HWND top = make("top", idleClass, WS_POPUP, {10, 20, 110, 70});
    HWND child = make("child", idleClass, WS_CHILD, {5, 6, 35, 46}, top);
    HWND grandchild = make("grandchild", idleClass, WS_CHILD, {1, 2, 4, 6}, child);
    ASSERT_TRUE(top && child && grandchild);
    SetWindowPos(child, nullptr, 7, 8, 20, 10, SWP_NOZORDER);
    const UINT keepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    SetWindowPos(child, nullptr, 0, 0, 0, 0, keepPlace | SWP_SHOWWINDOW);
    SetWindowPos(child, nullptr, 0, 0, 0, 0, keepPlace | SWP_HIDEWINDOW);
    DestroyWindow(top);
    // The top-level window is already destroyed, so TearDown must not destroy it a second time.
    made.clear();
    const std::vector<std::string> expected = {
        "created top topLevel 10,20,110,70",
        "created child child 5,6,35,46 in top",
        "created grandchild child 1,2,4,6 in child",
        "moved child 7,8,27,18",
        "shown child",
        "moved child 7,8,27,18",
        "hidden child",
        "moved child 7,8,27,18",
        "hidden top",
        // Children go first, so that a display never holds a child of a window it forgot.
        "destroyed grandchild",
        "destroyed child",
        "destroyed top",
    };
    EXPECT_EQ(takeLog(), expected);
}

TEST_F(DisplayRouting, FocusIsToldToTheDisplayOfTheWindowThatGetsIt) {
    HWND top = make("top", idleClass, WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND first = make("first", idleClass, WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, top);
    HWND second = make("second", idleClass, WS_CHILD | WS_VISIBLE, {10, 0, 20, 10}, top);
    // Drops the creation lines so that only the focus changes are compared.
    takeLog();
    SetFocus(first);
    SetFocus(second);
    SetFocus(nullptr);
    // Both windows share one display: it hears where the focus arrives, and once it leaves.
    const std::vector<std::string> expected = {"focus first", "focus second", "focus away"};
    EXPECT_EQ(takeLog(), expected);
}

// Both classes paint the same window. Only the class that draws makes the display receive pixels,
// and then for the whole 40 by 30 client area.
TEST_F(DisplayRouting, OnlyAPaintThatDrewSendsPixels) {
    const struct {
        const char* className;
        std::vector<std::string> expected;
    } cases[] = {
        {paintingClass, {"painted w 0,0,40,30"}},
        {idleClass, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        HWND window = make("w", c.className, WS_POPUP | WS_VISIBLE, {0, 0, 40, 30});
        // The first paint after creation is flushed and its log lines dropped, so that only the
        // paint caused by InvalidateRect is compared.
        UpdateWindow(window);
        takeLog();
        // Invalidates the whole client area without erasing the background, so any pixels logged
        // come from the window procedure.
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        EXPECT_EQ(takeLog(), c.expected);
        DestroyWindow(window);
        // The window is already destroyed, so it is dropped from TearDown's list, and the next
        // line discards its destruction lines before the next case.
        made.clear();
        takeLog();
    }
}

} // namespace
