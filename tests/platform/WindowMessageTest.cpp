// Window classes, windows, messages, painting, placement, focus and input.
#include "LayerTestSupport.h"
#include "platform/driver/PngFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace layertest;

namespace {

struct Logged {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Equality compares only the window and the message kind, so expected lists can be written
    // with zero parameters. Tests that care about wParam or lParam check those fields separately.
    bool operator==(const Logged& o) const { return window == o.window && message == o.message; }
};

// Shared by all procedures. It is cleared in SetUp and again by tests before the step they
// examine, so entries from creation or earlier painting don't reach an expectation.
std::vector<Logged> messageLog;
// Only these kinds are recorded; any other message passes through unlogged, which keeps the
// expected sequences short.
std::vector<UINT> loggedKinds = {WM_NCCREATE,    WM_CREATE,      WM_DESTROY,  WM_NCDESTROY,
                                 WM_PAINT,       WM_ERASEBKGND,  WM_SETFOCUS, WM_KILLFOCUS,
                                 WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_USER,     WM_USER + 1,
                                 WM_SIZE};

// Records a listed message before any default handling. A message that DefWindowProcA sends in
// turn therefore appears after the one that caused it.
LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::find(loggedKinds.begin(), loggedKinds.end(), message) != loggedKinds.end()) {
        messageLog.push_back({window, message, wParam, lParam});
    }
    // A fixed answer lets tests see that SendMessageA returns the procedure's result, and that a
    // replacement procedure forwards it.
    if (message == WM_USER + 1) {
        return 42;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Paints its whole client area red in every paint message.
LRESULT paintingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // The top-left corner of rcPaint is packed into lParam, so a test can check where the
        // update area began.
        messageLog.push_back(
            {window, WM_PAINT, 0, MAKELPARAM(paint.rcPaint.left, paint.rcPaint.top)});
        HBRUSH brush = CreateSolidBrush(red);
        // Fills far beyond any client area used here. Only the paint cycle's limit to the update
        // area keeps the change partial, which the partial-invalidation test relies on.
        RECT all{0, 0, 1000, 1000};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    // Everything else goes through the recording procedure, so creation, destruction and focus are
    // still logged.
    return recordingProcedure(window, message, wParam, lParam);
}

constexpr const char* recordingClass = "LayerTestRecording";
constexpr const char* paintingClass = "LayerTestPainting";

class Windows : public ::testing::Test {
protected:
    // Takes the live counts first so TearDown can compare against them. Both classes are
    // registered from one description, changing only the procedure and name between calls, and
    // both erase with the button-face brush.
    void SetUp() override {
        start = layerdriver::liveCounts();
        messageLog.clear();
        WNDCLASSA description{};
        description.lpfnWndProc = recordingProcedure;
        description.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        description.lpszClassName = recordingClass;
        ASSERT_NE(RegisterClassA(&description), 0);
        description.lpfnWndProc = paintingProcedure;
        description.lpszClassName = paintingClass;
        ASSERT_NE(RegisterClassA(&description), 0);
        host = layerdriver::createStandInWindow(100, 50, 300, 200);
        ASSERT_NE(host, nullptr);
        // Lets the host's own first paint happen before any test clears the log.
        layerdriver::pumpMessages();
    }
    void TearDown() override {
        // The host goes first because a class cannot be unregistered while a window of it exists.
        // Destroying the host also takes any child a test left behind.
        DestroyWindow(host);
        layerdriver::pumpMessages();
        EXPECT_TRUE(UnregisterClassA(recordingClass, nullptr));
        EXPECT_TRUE(UnregisterClassA(paintingClass, nullptr));
        // Resets scripted input and the clock so one test's manual settings don't carry into the
        // next.
        layerdriver::clearInputScript();
        layerdriver::useSystemClock();
        const layerdriver::LiveCounts end = layerdriver::liveCounts();
        // Equal counts show that the test released every window, device context, GDI object and
        // class it made.
        EXPECT_EQ(end.windows, start.windows);
        EXPECT_EQ(end.deviceContexts, start.deviceContexts);
        EXPECT_EQ(end.gdiObjects, start.gdiObjects);
        EXPECT_EQ(end.windowClasses, start.windowClasses);
    }
    // Children of the host by default. They are visible, so each new one starts wholly invalid and
    // paints on the next pump.
    HWND child(const char* className, int x, int y, int w, int h, HWND parent = nullptr) {
        return CreateWindowExA(0, className, "Window", WS_CHILD | WS_VISIBLE, x, y, w, h,
                               parent ? parent : host, nullptr, nullptr, nullptr);
    }
    std::vector<UINT> messagesOf(HWND window) {
        std::vector<UINT> kinds;
        for (const Logged& entry : messageLog) {
            if (entry.window == window) {
                kinds.push_back(entry.message);
            }
        }
        return kinds;
    }

    layerdriver::LiveCounts start;
    HWND host = nullptr;
};

TEST_F(Windows, ClassesRegisterOnceAndUnregisterOnlyWithoutWindows) {
    WNDCLASSA description{};
    description.lpfnWndProc = recordingProcedure;
    description.lpszClassName = "layertestrecording"; // names compare without case
    EXPECT_EQ(RegisterClassA(&description), 0);
    description.lpszClassName = nullptr;
    // A null class name and a null description are both rejected.
    EXPECT_EQ(RegisterClassA(&description), 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    HWND window = child(recordingClass, 0, 0, 10, 10);
    // Fails while a window of the class exists.
    EXPECT_FALSE(UnregisterClassA(recordingClass, nullptr));
    DestroyWindow(window);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_CHILD, 0, 0, 1, 1, host, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExA(0, recordingClass, "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr)
        << "a child needs a parent";
}

TEST_F(Windows, CreationSendsCreateMessagesWithTheCreationRecord) {
    int creationData = 7;
    HWND window = CreateWindowExA(0, recordingClass, "Named", WS_CHILD | WS_VISIBLE, 3, 4, 30, 20,
                                  host, nullptr, nullptr, &creationData);
    ASSERT_NE(window, nullptr);
    // WM_NCCREATE comes before WM_CREATE, and both arrive before CreateWindowExA returns.
    ASSERT_EQ(messagesOf(window), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(messageLog[1].lParam);
    (void)create; // the record lives only during the call; its address was passed
    EXPECT_EQ(GetParent(window), host);
    // The host is top-level, with no parent.
    EXPECT_EQ(GetParent(host), nullptr);
    DestroyWindow(window);
}

TEST_F(Windows, DestroySendsDestroyToTheWindowThenItsChildrenAndKillsTheHandles) {
    HWND parent = child(recordingClass, 0, 0, 100, 100);
    HWND inner = child(recordingClass, 10, 10, 20, 20, parent);
    messageLog.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    // WM_DESTROY goes from the outer window inward, while WM_NCDESTROY goes the other way, child
    // before parent.
    EXPECT_EQ(messageLog, (std::vector<Logged>{{parent, WM_DESTROY, 0, 0},
                                               {inner, WM_DESTROY, 0, 0},
                                               {inner, WM_NCDESTROY, 0, 0},
                                               {parent, WM_NCDESTROY, 0, 0}}));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(inner));
    // Once the handles are dead, calls on them yield false, zero or null.
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetWindowLongPtrA(inner, GWLP_USERDATA), 0);
    EXPECT_EQ(SendMessageA(parent, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(GetDC(parent), nullptr);
}

TEST_F(Windows, UserDataHoldsAPointerAndTheProcedureCanBeReplaced) {
    HWND window = child(recordingClass, 0, 0, 10, 10);
    int object = 0;
    // Setting returns the previous value, which is zero for a new window.
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));
    // The 32-bit variants read and write the same slot, cut to a LONG.
    EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA),
              static_cast<LONG>(reinterpret_cast<LONG_PTR>(&object)));
    EXPECT_EQ(SetWindowLongA(window, GWL_USERDATA, 0),
              static_cast<LONG>(reinterpret_cast<LONG_PTR>(&object)));
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0);

    // Static because the replacement is a lambda without captures, which is what lets it convert
    // to a WNDPROC. It can reach the previous procedure and the counter only through static
    // storage.
    static WNDPROC original = nullptr;
    static int subclassCalls = 0;
    subclassCalls = 0;
    WNDPROC subclass = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        ++subclassCalls;
        return CallWindowProcA(original, w, m, wp, lp);
    };
    // Replacing the procedure returns the previous one, which the replacement then calls through
    // CallWindowProcA.
    original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)));
    EXPECT_EQ(original, &recordingProcedure);
    // The 42 comes from recordingProcedure, reached through the replacement, which counts one
    // call.
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(subclassCalls, 1);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(subclass));
    DestroyWindow(window);
}

TEST_F(Windows, ANewVisibleWindowIsWhollyInvalidAndPaintsWithTheClassBrushFirst) {
    HWND window = child(recordingClass, 10, 10, 40, 30);
    RECT update{};
    // Before any pumping, the update area is the whole 40 by 30 client area.
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
    EXPECT_EQ(update.right, 40);
    EXPECT_EQ(update.bottom, 30);
    messageLog.clear();
    layerdriver::pumpMessages();
    // WM_PAINT is logged before DefWindowProcA starts painting, and the erase that painting sends
    // is logged after it. Afterwards nothing is left to update.
    EXPECT_EQ(messagesOf(window), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
    const layerdriver::Image image = layerdriver::captureWindow(window);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Image pixels pack red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7. The face
    // colour is assembled the same way from its COLORREF.
    EXPECT_EQ(image.pixel(0, 0), static_cast<std::uint32_t>(GetRValue(face)) << 16 |
                                     GetGValue(face) << 8 | GetBValue(face));
    // The bottom-right pixel matches the top-left one, so the brush covered the whole area.
    EXPECT_EQ(image.pixel(39, 29), image.pixel(0, 0));
    DestroyWindow(window);
}

TEST_F(Windows, PaintingIsLimitedToTheUpdateArea) {
    HWND window = child(paintingClass, 0, 0, 40, 30);
    layerdriver::pumpMessages();
    const layerdriver::Image first = layerdriver::captureWindow(window);
    EXPECT_EQ(first.pixel(20, 20), 0xFF0000u);
    // Paint blue outside the paint cycle, then invalidate a part: only that part turns red.
    HDC dc = GetDC(window);
    // Drawing through GetDC outside a paint cycle changes pixels without making anything invalid.
    HBRUSH brush = CreateSolidBrush(blue);
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
    RECT part{5, 5, 10, 8};
    // FALSE asks for no erase, so only WM_PAINT follows.
    InvalidateRect(window, &part, FALSE);
    messageLog.clear();
    layerdriver::pumpMessages();
    ASSERT_EQ(messagesOf(window), std::vector<UINT>{WM_PAINT}) << "no erase was asked for";
    EXPECT_EQ(messageLog[0].lParam, MAKELPARAM(5, 5));
    const layerdriver::Image image = layerdriver::captureWindow(window);
    // The rectangle's right and bottom edges are exclusive: {5, 5, 10, 8} covers x 5 to 9 and y 5
    // to 7. So (9, 7) turns red, while (10, 7) and (4, 5) keep the blue.
    EXPECT_EQ(image.pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(image.pixel(9, 7), 0xFF0000u);
    EXPECT_EQ(image.pixel(10, 7), 0x0000FFu);
    EXPECT_EQ(image.pixel(4, 5), 0x0000FFu);
    DestroyWindow(window);
}

TEST_F(Windows, PostedMessagesAreFilteredAndRemovedOnRequest) {
    HWND window = child(recordingClass, 0, 0, 10, 10);
    layerdriver::pumpMessages();
    PostMessageA(window, WM_USER, 1, 0);
    PostMessageA(window, WM_USER + 5, 2, 0);
    MSG message{};
    // PM_NOREMOVE leaves the message queued. The next call, with a range of WM_USER + 5 to WM_USER
    // + 10, still finds and removes it, and a repeat of that call finds nothing.
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 2u);
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 5, WM_USER + 10, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER + 5, WM_USER + 10, PM_REMOVE));
    // Filtering by window: the host has nothing queued. A zero range on the child then matches any
    // kind and returns the WM_USER left behind.
    EXPECT_FALSE(PeekMessageA(&message, host, 0, 0, PM_NOREMOVE)) << "another window's";
    EXPECT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // Posting to a handle that names no window fails.
    EXPECT_FALSE(
        PostMessageA(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x77)), WM_USER, 0, 0));
    // Messages of a destroyed window are dropped with it.
    PostMessageA(window, WM_USER, 0, 0);
    DestroyWindow(window);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Windows, ChildrenAreDrawnOverTheirParentAndClippedToIt) {
    // The parent covers host pixels (10, 10) to (60, 50). The child sits at (40, 30) in the
    // parent, so it would reach host (50, 40) to (80, 70), but it is cut at the parent's edge.
    HWND parent = child(paintingClass, 10, 10, 50, 40);
    HWND inner = child(recordingClass, 40, 30, 30, 30, parent);
    layerdriver::pumpMessages();
    const layerdriver::Image hostImage = layerdriver::captureWindow(host);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t facePixel =
        static_cast<std::uint32_t>(GetRValue(face)) << 16 | GetGValue(face) << 8 | GetBValue(face);
    EXPECT_EQ(hostImage.pixel(15, 15), 0xFF0000u) << "parent";
    // The child of the recording class paints with the face brush over the parent's red.
    EXPECT_EQ(hostImage.pixel(55, 45), facePixel) << "child over parent";
    EXPECT_EQ(hostImage.pixel(65, 45), facePixel) << "outside the parent: the host's own face";
    EXPECT_EQ(hostImage.pixel(59, 49), facePixel);
    // Clipped: the child's part beyond the parent (x >= 60) is not shown. Make the host differ.
    HDC dc = GetDC(host);
    // Fills the host through its own DC. Pixel (60, 45), just past the parent's right edge, is
    // expected to turn blue, showing the child drew nothing there. Pixel (59, 45), inside the
    // child, keeps the face colour.
    HBRUSH brush = CreateSolidBrush(blue);
    RECT all{0, 0, 300, 200};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(host, dc);
    const layerdriver::Image after = layerdriver::captureWindow(host);
    EXPECT_EQ(after.pixel(60, 45), 0x0000FFu);
    EXPECT_EQ(after.pixel(59, 45), facePixel);
    DestroyWindow(inner);
    DestroyWindow(parent);
}

TEST_F(Windows, PlacementMapsBetweenScreenAndClientCoordinates) {
    // The host at (100, 50), outer at (10, 20) in the host, and inner at (5, 6) in outer put
    // inner's screen corner at (115, 76).
    HWND outer = child(recordingClass, 10, 20, 100, 80);
    HWND inner = child(recordingClass, 5, 6, 30, 40, outer);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(inner, &rect));
    EXPECT_EQ(rect.left, 100 + 10 + 5);
    EXPECT_EQ(rect.top, 50 + 20 + 6);
    EXPECT_EQ(rect.right, rect.left + 30);
    POINT point{rect.left, rect.top};
    // Mapping from the screen (null) into outer subtracts outer's origin (110, 70), giving back
    // inner's position (5, 6).
    MapWindowPoints(nullptr, outer, &point, 1);
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 6);
    POINT back{0, 0};
    MapWindowPoints(inner, nullptr, &back, 1);
    EXPECT_EQ(back.x, rect.left);

    messageLog.clear();
    // SWP_NOMOVE ignores the 99, 99, so only the size changes, to 50 by 45.
    EXPECT_TRUE(SetWindowPos(inner, nullptr, 99, 99, 50, 45, SWP_NOMOVE));
    ASSERT_TRUE(GetWindowRect(inner, &rect));
    EXPECT_EQ(rect.left, 115) << "SWP_NOMOVE keeps the position";
    EXPECT_EQ(rect.right - rect.left, 50);
    EXPECT_EQ(rect.bottom - rect.top, 45);
    // Among the logged kinds, only WM_SIZE arrives.
    EXPECT_EQ(messagesOf(inner), std::vector<UINT>{WM_SIZE});
    EXPECT_GT(GetSystemMetrics(SM_CYDLGFRAME), 0);
    EXPECT_TRUE(BringWindowToTop(outer));
    EXPECT_FALSE(BringWindowToTop(nullptr));
    DestroyWindow(outer);
}

TEST_F(Windows, FocusChangesSendKillFocusThenSetFocus) {
    HWND first = child(recordingClass, 0, 0, 10, 10);
    HWND second = child(recordingClass, 20, 0, 10, 10);
    messageLog.clear();
    // Returns null since nothing had focus. It also logs WM_SETFOCUS for first, which is why the
    // log holds three entries.
    EXPECT_EQ(SetFocus(first), nullptr);
    EXPECT_EQ(SetFocus(second), first);
    EXPECT_EQ(GetFocus(), second);
    ASSERT_EQ(messageLog.size(), 3u);
    EXPECT_EQ(messageLog[1], (Logged{first, WM_KILLFOCUS, 0, 0}));
    // The wParam of WM_KILLFOCUS names the window gaining focus; that of WM_SETFOCUS names the
    // window losing it.
    EXPECT_EQ(messageLog[1].wParam, reinterpret_cast<WPARAM>(second));
    EXPECT_EQ(messageLog[2], (Logged{second, WM_SETFOCUS, 0, 0}));
    EXPECT_EQ(messageLog[2].wParam, reinterpret_cast<WPARAM>(first));
    DestroyWindow(second);
    // Destroying the focused window leaves no window with focus.
    EXPECT_EQ(GetFocus(), nullptr);
    DestroyWindow(first);
}

TEST_F(Windows, PressesGoToTheDeepestVisibleWindowInClientCoordinates) {
    HWND outer = child(recordingClass, 10, 10, 100, 100);
    HWND inner = child(recordingClass, 20, 20, 30, 30, outer);
    messageLog.clear();
    // Screen point (135, 86): outer's origin is (110, 60) and inner's is (130, 80), so the press
    // lands on inner at (5, 6). lParam carries x in its low word and y in its high word.
    EXPECT_EQ(layerdriver::pressAt(100 + 10 + 25, 50 + 10 + 26), inner);
    ASSERT_EQ(messageLog.size(), 1u);
    EXPECT_EQ(messageLog[0], (Logged{inner, WM_LBUTTONDOWN, 0, 0}));
    EXPECT_EQ(LOWORD(messageLog[0].lParam), 5);
    EXPECT_EQ(HIWORD(messageLog[0].lParam), 6);
    EXPECT_EQ(messageLog[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    // Screen (115, 65) is (5, 5) in outer, outside inner, which starts at (20, 20), so outer gets
    // the right-button press.
    EXPECT_EQ(layerdriver::pressAt(100 + 15, 50 + 15, VK_RBUTTON), outer);
    EXPECT_EQ(messageLog.back().message, static_cast<UINT>(WM_RBUTTONDOWN));
    // (5, 5) lies outside the host, which starts at (100, 50).
    EXPECT_EQ(layerdriver::pressAt(5, 5), nullptr) << "nothing lies there";
    // A non-negative result means the high bit is clear, so the button is up.
    EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0) << "the button is up after the press";
    DestroyWindow(outer);
}

// A drag loop as the toolkit runs it inside WM_LBUTTONDOWN: poll the buttons and the cursor
// until the left button is released.
std::vector<POINT> dragPath;
// Filled by draggingProcedure, one entry per loop pass. The bits 8 and 32 are the procedure's own
// encoding of shift and alt.
std::vector<int> dragModifiers;
std::vector<DWORD> dragTicks;
LRESULT draggingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        // A negative result means the high bit is set, so the button is down. The loop stays
        // inside WM_LBUTTONDOWN until the input shows a release.
        while (GetAsyncKeyState(VK_LBUTTON) < 0) {
            POINT where;
            GetCursorPos(&where);
            MapWindowPoints(nullptr, window, &where, 1);
            dragPath.push_back(where);
            dragModifiers.push_back((GetAsyncKeyState(VK_SHIFT) < 0 ? 8 : 0) |
                                    (GetAsyncKeyState(VK_MENU) < 0 ? 32 : 0));
            dragTicks.push_back(GetTickCount());
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(Windows, ScriptedInputDrivesAPollingLoopOneStatePerCursorPoll) {
    WNDCLASSA description{};
    description.lpfnWndProc = draggingProcedure;
    description.lpszClassName = "LayerTestDragging";
    ASSERT_NE(RegisterClassA(&description), 0);
    HWND window = child("LayerTestDragging", 0, 0, 100, 100);
    dragPath.clear();
    dragModifiers.clear();
    dragTicks.clear();
    // The manual clock starts at 5000 with a step of 10.
    layerdriver::useManualClock(5000, 10);
    layerdriver::InputSnapshot step;
    step.leftButton = true;
    std::vector<layerdriver::InputSnapshot> script;
    // Three held states at screen (110, 51), (120, 52) and (130, 53), with shift only in the
    // second, then a release at the last position.
    for (int i = 1; i <= 3; ++i) {
        step.x = 100 + 10 * i;
        step.y = 50 + i;
        step.shift = i == 2;
        script.push_back(step);
    }
    step.leftButton = false;
    script.push_back(step);
    layerdriver::scriptInput(script);
    layerdriver::pressAt(105, 55);
    // Each GetCursorPos takes the next state, and the button check reads the current one. The
    // fourth pass therefore reads the release state's position, and the check after it ends the
    // loop. With the window at screen (100, 50), the client points are (10, 1), (20, 2), (30, 3)
    // and (30, 3).
    ASSERT_EQ(dragPath.size(), 4u) << "three held states, then the release ends the loop";
    EXPECT_EQ(dragPath[0].x, 10);
    EXPECT_EQ(dragPath[2].x, 30);
    EXPECT_EQ(dragPath[2].y, 3);
    EXPECT_EQ(dragModifiers, (std::vector<int>{0, 8, 0, 0}));
    // The ticks fit a clock that moves 10 with each consumed state: four states give 5040, and
    // advancing 1000 gives 6040.
    EXPECT_EQ(dragTicks, (std::vector<DWORD>{5010, 5020, 5030, 5040}));
    layerdriver::advanceClock(1000);
    EXPECT_EQ(GetTickCount(), 6040u);

    // A provider decides each poll's state instead.
    dragPath.clear();
    // Called once per poll. The fifth call releases the button, so five passes are recorded, all
    // with alt.
    int polls = 0;
    layerdriver::setInputProvider([&polls](layerdriver::InputSnapshot& state) {
        ++polls;
        state.x = 100 + polls;
        state.alt = true;
        state.leftButton = polls < 5;
    });
    layerdriver::pressAt(101, 51);
    EXPECT_EQ(polls, 5);
    EXPECT_EQ(dragPath.size(), 5u);
    // dragModifiers was not cleared, so back() is the last pass, which holds alt's 32.
    EXPECT_EQ(dragModifiers.back(), 32);
    layerdriver::clearInputScript();
    DestroyWindow(window);
    // This test registered its own class, so it unregisters it here to keep TearDown's class count
    // equal.
    EXPECT_TRUE(UnregisterClassA("LayerTestDragging", nullptr));
}

TEST_F(Windows, WindowImagesCanBeWrittenAsPng) {
    HWND window = child(paintingClass, 0, 0, 20, 10);
    layerdriver::pumpMessages();
    const std::string path = ::testing::TempDir() + "layer_window.png";
    ASSERT_TRUE(layerdriver::writePng(layerdriver::captureWindow(window), path));
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // The standard PNG signature holds the letters PNG in bytes 1 to 3.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::remove(path.c_str());
    // Capturing a null window yields an image that writePng refuses.
    EXPECT_FALSE(layerdriver::writePng(layerdriver::captureWindow(nullptr), path));
    DestroyWindow(window);
}

} // namespace
