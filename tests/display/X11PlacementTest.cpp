// The layer's placement calls on windows inside a host's X window answer with the real geometry:
// where the window lies on the screen, its parent (the host's window), the host window's own
// rectangle, mapping points, and resizing the host's window as the frame's resizing does.
#include "ServerClient.h"
#include "XvfbServer.h"

#include "platform/api/Win32Api.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class X11PlacementTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new XvfbServer();
        ASSERT_TRUE(server->start());
        setenv("DISPLAY", server->display().c_str(), 1);
        WNDCLASSA description{};
        description.lpfnWndProc = plainProcedure;
        description.lpszClassName = "X11PlacementTestWindow";
        RegisterClassA(&description);
    }
    static void TearDownTestSuite() {
        UnregisterClassA("X11PlacementTestWindow", nullptr);
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(client.connected());
        hostWindow = client.createWindow(70, 50, 400, 300);
        child = CreateWindowExA(0, "X11PlacementTestWindow", "Window", WS_CHILD | WS_VISIBLE, 10,
                                20, 250, 200, hostHandle(), nullptr, nullptr, nullptr);
        ASSERT_NE(child, nullptr);
    }
    void TearDown() override {
        DestroyWindow(child);
        client.destroyWindow(hostWindow);
    }
    HWND hostHandle() const {
        return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(hostWindow));
    }

    static XvfbServer* server;
    ServerClient client;
    xcb_window_t hostWindow = 0;
    HWND child = nullptr;
};
XvfbServer* X11PlacementTest::server = nullptr;

TEST_F(X11PlacementTest, QueriesAnswerWithTheServersGeometry) {
    EXPECT_EQ(GetParent(child), hostHandle());
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, 80);
    EXPECT_EQ(rect.top, 70);
    EXPECT_EQ(rect.right, 330);
    EXPECT_EQ(rect.bottom, 270);
    ASSERT_TRUE(GetWindowRect(hostHandle(), &rect));
    EXPECT_EQ(rect.left, 70);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 470);
    EXPECT_EQ(rect.bottom, 350);
    // The host's window is a top-level window: it has no parent of its own.
    EXPECT_EQ(GetParent(hostHandle()), nullptr);

    POINT point{100, 100};
    MapWindowPoints(nullptr, child, &point, 1);
    EXPECT_EQ(point.x, 20);
    EXPECT_EQ(point.y, 30);
    point = {5, 5};
    MapWindowPoints(child, hostHandle(), &point, 1);
    EXPECT_EQ(point.x, 15);
    EXPECT_EQ(point.y, 25);
}

TEST_F(X11PlacementTest, ResizingMovesTheServersWindows) {
    ASSERT_TRUE(SetWindowPos(child, nullptr, 0, 0, 300, 240, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_TRUE(SetWindowPos(hostHandle(), nullptr, 0, 0, 420, 330, SWP_NOMOVE | SWP_NOZORDER));
    client.sync();
    const auto children = client.children(hostWindow);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(client.size(children.front()), std::make_pair(300, 240));
    EXPECT_EQ(client.size(hostWindow), std::make_pair(420, 330));
    EXPECT_EQ(client.screenOrigin(children.front()), std::make_pair(80, 70));
}

} // namespace
