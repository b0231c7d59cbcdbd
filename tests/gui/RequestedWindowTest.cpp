// The frame's requested-window mode and its placement queries, against a recording host that opens
// real windows of our layer.
#include "GuiTestSupport.h"
#include "effect/ExtendedEffect.h"
#include "effect/Module.h"
#include "effect/Opcodes.h"
#include "gui/GuiEditor.h"
#include "platform/entry/ModuleHandle.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class PlainEffect : public ExtendedEffect {
public:
    explicit PlainEffect(HostCallback callback) : ExtendedEffect(callback, 1, 1) {}
    void processAccumulate(float**, float**, std::int32_t) override {}
};

std::int16_t shortAt(const unsigned char* record, std::size_t offset) {
    std::int16_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

std::size_t windowSize(HWND window, bool height) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return static_cast<std::size_t>(height ? rect.bottom - rect.top : rect.right - rect.left);
}

class RequestedWindowTest : public testing::Test {
protected:
    void SetUp() override {
        moduleHandle = win32layer::currentModuleHandle();
        effect = std::make_unique<PlainEffect>(RecordingHost::callback());
        editor = new GuiEditor(effect.get());
    }
    // The host answers the open request with this window.
    void hostOpens(int width, int height) {
        // Reassigning replaces any window from an earlier call, and the unique_ptr destroys that
        // old window.
        hostWindow = std::make_unique<guitest::HostWindow>(width, height);
        host.answerWith(requests::openWindow, reinterpret_cast<HostValue>(hostWindow->window));
        // Close requests are answered with 1.
        host.answerWith(requests::closeWindow, 1);
    }

    // Declared first, so the host is destroyed after the effect and the host window, which are
    // declared later.
    RecordingHost host;
    std::unique_ptr<PlainEffect> effect;
    GuiEditor* editor = nullptr;
    std::unique_ptr<guitest::HostWindow> hostWindow;
};

// The request buffer starts with a NUL-terminated title that ends by byte 127. Four 16-bit values
// follow at bytes 128 to 135: left, top, width and height. A 32-bit style sits at 136, and bytes
// 140 to 151 are zero.
TEST_F(RequestedWindowTest, RequestDescribesTheWindow) {
    const std::string longTitle(200, 'T');
    // Width is 70250 - 70000 = 250 and height is 417 - (-3) = 420; the left edge does not fit in
    // 16 bits.
    EditorFrame frame(Rect(70000, -3, 70250, 417), longTitle.c_str(), editor, 0x1234);
    const unsigned char* request = frame.getWindowRequest();
    ASSERT_NE(request, nullptr);
    // The 200-character title is cut to 127 characters, so its terminator lands in byte 127.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(request)), 127u);
    // Only the low 16 bits of 70000 are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(shortAt(request, 128), static_cast<std::int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(shortAt(request, 130), -3);
    EXPECT_EQ(shortAt(request, 132), 250);
    EXPECT_EQ(shortAt(request, 134), 420);
    std::int32_t style = 0;
    std::memcpy(&style, request + 136, sizeof style);
    EXPECT_EQ(style, 0x1234);
    for (std::size_t i = 140; i < 152; ++i) {
        EXPECT_EQ(request[i], 0) << i;
    }
    EXPECT_FALSE(frame.isOpen());
    // Building the request touches only the frame's own buffer; the host sees nothing until an
    // open is asked for.
    EXPECT_TRUE(host.requests().empty()) << "nothing is opened before openRequestedWindow";
}

TEST_F(RequestedWindowTest, OpensOnceAndClosesWithTheFrame) {
    hostOpens(300, 500);
    {
        // The frame lives in this block, so leaving the block runs its destructor, and the close
        // request is checked after the block.
        EditorFrame frame(Rect(0, 0, 250, 420), "Brisolen", editor, 0);
        const Point where(0x12345, 77);
        // The given point overwrites the left and top fields of the request; x 0x12345 is stored
        // as its low 16 bits, 0x2345.
        EXPECT_TRUE(frame.openRequestedWindow(&where));
        EXPECT_TRUE(frame.isOpen());
        // The frame's own window becomes a child of the window the host returned.
        EXPECT_EQ(GetParent(frame.getWindow()), hostWindow->window);
        const auto opened = host.requestsWithOpcode(requests::openWindow);
        ASSERT_EQ(opened.size(), 1u);
        // The host receives the frame's own request buffer, the same pointer getWindowRequest
        // returns.
        EXPECT_EQ(opened[0].data, frame.getWindowRequest());
        EXPECT_EQ(shortAt(frame.getWindowRequest(), 128), 0x2345);
        EXPECT_EQ(shortAt(frame.getWindowRequest(), 130), 77);

        EXPECT_FALSE(frame.openRequestedWindow(nullptr)) << "already open: only raised";
        EXPECT_EQ(host.requestsWithOpcode(requests::openWindow).size(), 1u);
        EXPECT_TRUE(host.requestsWithOpcode(requests::closeWindow).empty());
    }
    // Destroying the still-open frame sent exactly one close request.
    const auto closed = host.requestsWithOpcode(requests::closeWindow);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_NE(closed[0].data, nullptr);
}

// No answer was set up, so the open request yields no window. The frame stays closed, and closing
// reports false because nothing was opened.
TEST_F(RequestedWindowTest, RefusedWindowLeavesTheFrameClosed) {
    EditorFrame frame(Rect(0, 0, 250, 420), "Brisolen", editor, 0);
    EXPECT_FALSE(frame.openRequestedWindow(nullptr));
    EXPECT_FALSE(frame.isOpen());
    EXPECT_FALSE(frame.closeRequestedWindow());
}

// A frame built with a parent window instead of a title and style is in child mode: both calls
// return false, and the host gets no request at all.
TEST_F(RequestedWindowTest, ChildWindowModeNeverAsksTheHost) {
    guitest::HostWindow parent;
    EditorFrame frame(Rect(0, 0, 250, 420), parent.window, editor);
    EXPECT_FALSE(frame.openRequestedWindow(nullptr));
    EXPECT_FALSE(frame.closeRequestedWindow());
    EXPECT_TRUE(host.requests().empty());
}

TEST_F(RequestedWindowTest, ResizingStopsAtTheFirstClearlyLargerWindow) {
    // This is the border a host window adds around the frame, so the snug host is exactly the
    // frame plus its border.
    const int border = 2 * GetSystemMetrics(SM_CYDLGFRAME);
    struct Case {
        const char* name;
        int hostWidth;
        int hostHeight;
        bool hostFollows;
    } cases[] = {{"snugHostFollows", 250 + border, 420 + border, true},
                 {"roomyHostStays", 600, 700, false}};
    for (const Case& c : cases) {
        // Each pass replaces the host window; the previous pass's frame was already destroyed at
        // the end of its loop body.
        hostOpens(c.hostWidth, c.hostHeight);
        EditorFrame frame(Rect(0, 0, 250, 420), "Brisolen", editor, 0);
        ASSERT_TRUE(frame.openRequestedWindow(nullptr)) << c.name;
        // This is the size the frame already has.
        EXPECT_FALSE(frame.setSize(250, 420)) << c.name << ": the same size moves nothing";
        EXPECT_TRUE(frame.setSize(300, 450)) << c.name;
        EXPECT_EQ(windowSize(frame.getWindow(), false), 300u) << c.name;
        EXPECT_EQ(windowSize(frame.getWindow(), true), 450u) << c.name;
        // The frame keeps its origin and takes the new width and height.
        EXPECT_EQ(frame.getBounds(), Rect(0, 0, 300, 450)) << c.name;
        // A snug host grows with the frame to 300 + border; a host of 600 x 700 already holds 300
        // x 450 and keeps its width of 600.
        const std::size_t expectedWidth =
            c.hostFollows ? static_cast<std::size_t>(300 + border) : 600u;
        EXPECT_EQ(windowSize(hostWindow->window, false), expectedWidth) << c.name;
    }
}

TEST_F(RequestedWindowTest, PlacementReportsNothingOnceTheWindowIsGone) {
    hostOpens(300, 500);
    EditorFrame frame(Rect(0, 0, 250, 420), "Brisolen", editor, 0);
    ASSERT_TRUE(frame.openRequestedWindow(nullptr));
    Rect size;
    // The size reported is the host window's 300 x 500, not the frame's 250 x 420.
    EXPECT_TRUE(frame.getSize(size));
    EXPECT_EQ(size.getWidth(), 300);
    EXPECT_EQ(size.getHeight(), 500);
    DestroyWindow(hostWindow->window);
    hostWindow->window = nullptr;
    int x = 0;
    int y = 0;
    // With the host window gone, all three placement calls return false.
    EXPECT_FALSE(frame.getPosition(x, y));
    EXPECT_FALSE(frame.getSize(size));
    EXPECT_FALSE(frame.setSize(400, 400));
}

} // namespace
