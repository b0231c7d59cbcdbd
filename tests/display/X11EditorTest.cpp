// The built library in a host process on a real X server: the editor appears inside the host's
// window, shows exactly what the in-memory rendering shows, follows the pointer and the keyboard
// that XTest drives, and leaves nothing behind.
#include "GuiThread.h"
#include "PluginHost.h"
#include "ProcessFigures.h"
#include "ServerClient.h"
#include "XvfbEnvironment.h"

#include "effect/Opcodes.h"
#include "support/EditorLayout.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <signal.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

constexpr std::uint32_t keySymbolShift = 0xFFE1;
constexpr std::uint32_t keySymbolAlt = 0xFFE9;

const auto* const environment = testing::AddGlobalTestEnvironment(new XvfbEnvironment());

void pause(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

// Waits up to two seconds for the condition.
template <typename Condition> bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        pause(5ms);
    }
    return true;
}

// The server must show exactly what the in-memory rendering drew, so its pictures never rewrite
// the golden images.
testing::AssertionResult matchesGolden(const layerdriver::Image& shown, const std::string& name) {
    return golden::matches(shown, name, golden::Update::never);
}

// One edit as a host records touch automation: the user takes hold of the parameter (43), its
// automation follows (0, at least `changes` times), and the user lets go (44).
testing::AssertionResult isOneHold(const std::vector<EditRequest>& edits, int index,
                                   std::size_t changes = 1) {
    auto failure = [&] {
        testing::AssertionResult result = testing::AssertionFailure();
        result << "edits of parameter " << index << ":";
        for (const EditRequest& edit : edits) {
            result << " " << edit.request << "(" << edit.index << ")";
        }
        return result;
    };
    if (edits.size() < changes + 2 || edits.front() != EditRequest{43, index} ||
        edits.back() != EditRequest{44, index}) {
        return failure();
    }
    for (std::size_t i = 1; i + 1 < edits.size(); ++i) {
        if (edits[i] != EditRequest{0, index}) {
            return failure();
        }
    }
    return testing::AssertionSuccess();
}

class X11EditorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(plugin.loaded());
        hostWindow = client.createWindow(40, 30, 300, 460);
    }
    void TearDown() override {
        gui.setIdling(false);
        gui.run([&] { plugin.send(opcodes::editorClose); });
        client.destroyWindow(hostWindow);
    }

    HostValue openEditor() {
        HostValue opened = 0;
        gui.run([&] { opened = plugin.send(opcodes::editorOpen, 0, 0, parentArgument()); });
        return opened;
    }
    void* parentArgument() const {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow));
    }
    // Opens the editor, finds its window by the reparenting notice and lets idle run.
    void openAndShow() {
        ASSERT_EQ(openEditor(), 1);
        editorWindow = client.waitForReparent(hostWindow, 2000);
        ASSERT_NE(editorWindow, 0u);
        gui.setIdling(true);
        EXPECT_TRUE(gui.waitForIdles(3));
        const auto origin = client.screenOrigin(editorWindow);
        editorX = origin.first;
        editorY = origin.second;
    }
    layerdriver::Image screen() {
        return client.capture(editorWindow, editorlayout::width, editorlayout::height);
    }
    void moveTo(int x, int y) { client.movePointer(editorX + x, editorY + y); }
    // A press at (x, y) in the editor, a move along the path with the button held, a release.
    void drag(int x, int y, const std::vector<std::pair<int, int>>& path) {
        moveTo(x, y);
        pressAndWaitForTheDrag();
        for (const auto& [px, py] : path) {
            moveTo(px, py);
            pause(20ms);
        }
        client.button(1, false);
    }
    // The next idle delivers the press; the slider reports the value under it as its loop starts.
    void pressAndWaitForTheDrag() {
        const std::size_t reportsBefore = plugin.automation().size();
        client.button(1, true);
        EXPECT_TRUE(eventually([&] { return plugin.automation().size() > reportsBefore; }))
            << "the press started no drag";
    }
    void holdKey(std::uint32_t keySymbol, bool down) {
        const std::uint8_t code = client.keyCodeOf(keySymbol);
        ASSERT_NE(code, 0);
        client.key(code, down);
    }
    bool automationEnds(int index, float value) {
        return eventually([&] {
            const auto reports = plugin.automation();
            return !reports.empty() && reports.back().index == index &&
                   reports.back().value == value;
        });
    }
    // Waits for the user's letting go to reach the host, and hands out what it heard.
    std::vector<EditRequest> editsOnceLetGo() {
        eventually([&] {
            const auto edits = plugin.edits();
            return !edits.empty() && edits.back().request == 44;
        });
        return plugin.edits();
    }

    ServerClient client;
    PluginHost plugin{BRISOLEN_PLUGIN_PATH};
    GuiThread gui{plugin, 25};
    xcb_window_t hostWindow = 0;
    xcb_window_t editorWindow = 0;
    int editorX = 0;
    int editorY = 0;
};

TEST_F(X11EditorTest, AppearsInTheHostWindowAndShowsExactlyTheInMemoryRendering) {
    openAndShow();
    EXPECT_EQ(client.size(editorWindow), std::make_pair(250, 420));
    EXPECT_EQ(client.children(hostWindow), std::vector<xcb_window_t>{editorWindow});
    EXPECT_TRUE(matchesGolden(screen(), "editor-default"));
}

// Hosts open the editor in a window they map only later, and hide it by unmapping it: whatever
// the server asks to be repainted shows the editor again.
TEST_F(X11EditorTest, DrawsWhenTheHostMapsItsWindowLateAndAfterEveryRemap) {
    client.unmap(hostWindow);
    ASSERT_EQ(openEditor(), 1);
    editorWindow = client.waitForReparent(hostWindow, 2000);
    ASSERT_NE(editorWindow, 0u);
    gui.setIdling(true);
    EXPECT_TRUE(gui.waitForIdles(3));
    client.map(hostWindow);
    EXPECT_TRUE(gui.waitForIdles(3));
    EXPECT_TRUE(matchesGolden(screen(), "editor-default"));
    for (int round = 0; round < 5; ++round) {
        client.unmap(hostWindow);
        EXPECT_TRUE(gui.waitForIdles(1));
        client.map(hostWindow);
        EXPECT_TRUE(gui.waitForIdles(2));
        EXPECT_TRUE(matchesGolden(screen(), "editor-default")) << "after remap " << round;
    }
}

TEST_F(X11EditorTest, DraggingMidToTheTopAutomatesAndShowsSixDecibels) {
    openAndShow();
    using editorlayout::handleTopAtDefault;
    using editorlayout::midHandleX;
    drag(midHandleX, handleTopAtDefault + 4,
         {{midHandleX, 60}, {midHandleX, 20}, {midHandleX, -50}});
    ASSERT_TRUE(automationEnds(0, 1.0f));
    for (const Automation& report : plugin.automation()) {
        EXPECT_EQ(report.index, 0);
    }
    EXPECT_TRUE(isOneHold(editsOnceLetGo(), 0, 2));
    EXPECT_EQ(plugin.parameter(1), 0.9f);
    EXPECT_TRUE(gui.waitForIdles(2));
    EXPECT_TRUE(matchesGolden(screen(), "editor-mid-top"));
}

TEST_F(X11EditorTest, ShiftDragIsFineAndAltClickResets) {
    openAndShow();
    using editorlayout::handleTopAtDefault;
    using editorlayout::sideHandleX;
    holdKey(keySymbolShift, true);
    drag(sideHandleX, handleTopAtDefault + 6, {{sideHandleX, handleTopAtDefault + 6 - 100}});
    holdKey(keySymbolShift, false);
    const float pressed = 1.0f - 23.0f / 237.0f;
    const float fine = 0.9f + (pressed + 100.0f / 237.0f - 0.9f) / 10.0f;
    ASSERT_TRUE(eventually([&] { return std::abs(plugin.parameter(1) - fine) < 1e-6f; }))
        << plugin.parameter(1);
    EXPECT_TRUE(isOneHold(editsOnceLetGo(), 1, 2));

    plugin.clearAutomation();
    holdKey(keySymbolAlt, true);
    moveTo(sideHandleX, 200);
    client.button(1, true);
    client.button(1, false);
    holdKey(keySymbolAlt, false);
    ASSERT_TRUE(automationEnds(1, 0.9f));
    EXPECT_EQ(editsOnceLetGo(), (std::vector<EditRequest>{{43, 1}, {0, 1}, {44, 1}}));
    EXPECT_TRUE(gui.waitForIdles(2));
    EXPECT_TRUE(matchesGolden(screen(), "editor-default"));
}

TEST_F(X11EditorTest, LogoStripClickShowsTheInformationImage) {
    openAndShow();
    moveTo(editorlayout::logoPressX, editorlayout::logoPressY);
    client.button(1, true);
    client.button(1, false);
    EXPECT_TRUE(gui.waitForIdles(3));
    EXPECT_TRUE(matchesGolden(screen(), "editor-information"));
    moveTo(editorlayout::informationPressX, editorlayout::informationPressY);
    client.button(1, true);
    client.button(1, false);
    EXPECT_TRUE(gui.waitForIdles(3));
    EXPECT_TRUE(matchesGolden(screen(), "editor-default"));
    EXPECT_TRUE(plugin.automation().empty());
    EXPECT_TRUE(plugin.edits().empty());
}

TEST_F(X11EditorTest, HostAutomationFromAnotherThreadShowsAtTheNextIdle) {
    openAndShow();
    std::thread automation([&] { plugin.changeParameter(1, 0.0f); });
    automation.join();
    EXPECT_TRUE(gui.waitForIdles(2));
    EXPECT_TRUE(matchesGolden(screen(), "editor-side-silent"));
}

// The drag's paced idle asks the host for idle, and this host calls the editor's idle back from
// inside that request: the nested idle must not run the event delivery again.
TEST_F(X11EditorTest, IdleNestedInADragIsSafe) {
    plugin.idleFromIdleRequest = true;
    openAndShow();
    using editorlayout::handleTopAtDefault;
    using editorlayout::midHandleX;
    moveTo(midHandleX, handleTopAtDefault + 4);
    pressAndWaitForTheDrag();
    for (int y = handleTopAtDefault; y > 40; y -= 4) {
        moveTo(midHandleX, y);
        pause(15ms);
    }
    client.button(1, false);
    ASSERT_TRUE(automationEnds(0, 1.0f));
    EXPECT_GT(plugin.idleRequests.load(), 0);
    EXPECT_TRUE(gui.waitForIdles(2));
    EXPECT_TRUE(matchesGolden(screen(), "editor-mid-top"));
}

TEST_F(X11EditorTest, HostDestroyingItsWindowFirstLeavesNothingBehind) {
    const int descriptorsBefore = openDescriptorCount();
    openAndShow();
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore + 1); // our connection
    client.destroyWindow(hostWindow);
    EXPECT_TRUE(gui.waitForIdles(3));
    plugin.changeParameter(0, 1.0f);
    EXPECT_TRUE(gui.waitForIdles(1));
    gui.run([&] { plugin.send(opcodes::editorClose); });
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    plugin.process(64);
    // The next window gets a working editor again.
    hostWindow = client.createWindow(40, 30, 300, 460);
    openAndShow();
    EXPECT_TRUE(matchesGolden(screen(), "editor-mid-top"));
}

TEST_F(X11EditorTest, ManyOpenCloseCyclesLeaveNoWindowNoConnectionAndNoGrowth) {
    const int descriptorsBefore = openDescriptorCount();
    long residentAfterWarmUp = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        gui.run([&] {
            ASSERT_EQ(plugin.send(opcodes::editorOpen, 0, 0, parentArgument()), 1);
            plugin.send(opcodes::editorIdle);
            plugin.send(opcodes::editorIdle);
            plugin.send(opcodes::editorClose);
        });
        if (cycle == 20) {
            residentAfterWarmUp = residentKilobytes();
        }
    }
    client.sync();
    EXPECT_TRUE(client.children(hostWindow).empty());
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    // The sanitizers hold freed memory back for a while; there the leak checker speaks instead.
    if (!sanitized) {
        EXPECT_LT(residentKilobytes() - residentAfterWarmUp, 2048);
    }
}

// Without a server to show it on, or with a window id that names no window, the editor answers
// as closed and the effect goes on working; a later open with a server works.
TEST_F(X11EditorTest, NoReachableServerOrNoSuchWindowLeavesTheEditorClosed) {
    const std::string display = std::getenv("DISPLAY");
    struct Case {
        const char* name;
        const char* display; // null: unset
        std::uintptr_t window;
    } cases[] = {
        {"no DISPLAY", nullptr, hostWindow},
        {"unreachable display", ":59999", hostWindow},
        {"no such window", display.c_str(), 0x7FFFF0},
    };
    const int descriptorsBefore = openDescriptorCount();
    for (const Case& c : cases) {
        if (c.display) {
            setenv("DISPLAY", c.display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        HostValue opened = 1;
        gui.run([&] {
            opened = plugin.send(opcodes::editorOpen, 0, 0, reinterpret_cast<void*>(c.window));
            plugin.send(opcodes::editorIdle);
        });
        EXPECT_EQ(opened, 0) << c.name;
        EXPECT_EQ(openDescriptorCount(), descriptorsBefore) << c.name;
        plugin.changeParameter(0, 0.5f);
        plugin.process(64);
        EXPECT_EQ(plugin.parameter(0), 0.5f) << c.name;
        gui.run([&] { plugin.send(opcodes::editorClose); });
    }
    setenv("DISPLAY", display.c_str(), 1);
    plugin.changeParameter(0, 0.9f);
    openAndShow();
    EXPECT_TRUE(matchesGolden(screen(), "editor-default"));
}

// A host that outlives its X server ignores SIGPIPE: its own connection, and the library's in its
// process, write to a socket whose other end is gone. The library leaves the process's signal
// dispositions to the host, so these tests take that host's part for as long as they run.
class IgnoredPipeSignal {
public:
    IgnoredPipeSignal() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previous);
    }
    ~IgnoredPipeSignal() { sigaction(SIGPIPE, &previous, nullptr); }
    IgnoredPipeSignal(const IgnoredPipeSignal&) = delete;
    IgnoredPipeSignal& operator=(const IgnoredPipeSignal&) = delete;

private:
    struct sigaction previous {};
};

// The server goes away while the editor is open (a remote display that drops, a server that
// ends): the editor's window is gone for the frame as if the host had destroyed it, the
// connection closes, the effect goes on, and a later open on a working server shows the editor.
TEST_F(X11EditorTest, AServerThatGoesAwayLeavesTheEditorQuietlyClosed) {
    const IgnoredPipeSignal hostThatOutlivesItsServer;
    const std::string display = std::getenv("DISPLAY");
    const int descriptorsBefore = openDescriptorCount();
    XvfbServer doomed;
    ASSERT_TRUE(doomed.start(640, 480));
    setenv("DISPLAY", doomed.display().c_str(), 1);
    {
        ServerClient otherHost;
        ASSERT_TRUE(otherHost.connected());
        const xcb_window_t window = otherHost.createWindow(0, 0, 300, 460);
        HostValue opened = 0;
        gui.run([&] {
            opened = plugin.send(opcodes::editorOpen, 0, 0,
                                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)));
            plugin.send(opcodes::editorIdle);
        });
        ASSERT_EQ(opened, 1);
        EXPECT_EQ(openDescriptorCount(), descriptorsBefore + 2); // the host's and ours
        doomed.stop();
    }
    gui.run([&] {
        plugin.send(opcodes::editorIdle);
        plugin.send(opcodes::editorIdle);
    });
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    plugin.changeParameter(0, 0.25f);
    plugin.process(64);
    EXPECT_EQ(plugin.parameter(0), 0.25f);
    gui.run([&] { plugin.send(opcodes::editorClose); });

    setenv("DISPLAY", display.c_str(), 1);
    plugin.changeParameter(0, 0.9f);
    openAndShow();
    EXPECT_TRUE(matchesGolden(screen(), "editor-default"));
}

// The server goes away while the user drags a slider on it: nothing can be held on a server that
// is gone, so the drag ends, and the host hears the end of the edit it heard begin.
TEST_F(X11EditorTest, ADragEndsWithItsEditWhenTheServerGoesAway) {
    const IgnoredPipeSignal hostThatOutlivesItsServer;
    const std::string display = std::getenv("DISPLAY");
    XvfbServer doomed;
    ASSERT_TRUE(doomed.start(640, 480));
    setenv("DISPLAY", doomed.display().c_str(), 1);
    {
        ServerClient otherHost;
        ASSERT_TRUE(otherHost.connected());
        const xcb_window_t window = otherHost.createWindow(0, 0, 300, 460);
        HostValue opened = 0;
        gui.run([&] {
            opened = plugin.send(opcodes::editorOpen, 0, 0,
                                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)));
        });
        ASSERT_EQ(opened, 1);
        const xcb_window_t editor = otherHost.waitForReparent(window, 2000);
        ASSERT_NE(editor, 0u);
        gui.setIdling(true);
        EXPECT_TRUE(gui.waitForIdles(3));
        const auto [x, y] = otherHost.screenOrigin(editor);
        otherHost.movePointer(x + editorlayout::midHandleX,
                              y + editorlayout::handleTopAtDefault + 4);
        otherHost.button(1, true);
        ASSERT_TRUE(eventually([&] { return !plugin.edits().empty(); })) << "no drag started";
        otherHost.movePointer(x + editorlayout::midHandleX, y + 100);
        pause(50ms);
        doomed.stop();
    }
    EXPECT_TRUE(isOneHold(editsOnceLetGo(), 0));
    EXPECT_TRUE(gui.waitForIdles(2));
    gui.setIdling(false);
    gui.run([&] { plugin.send(opcodes::editorClose); });
    setenv("DISPLAY", display.c_str(), 1);
}

// A second instance of the library with its own editor beside the first: one connection serves
// both, and it closes with the last editor.
TEST_F(X11EditorTest, TwoEditorsAtOnceShareOneConnection) {
    const int descriptorsBefore = openDescriptorCount();
    openAndShow();
    PluginHost second(BRISOLEN_PLUGIN_PATH);
    ASSERT_TRUE(second.loaded());
    const xcb_window_t secondHost = client.createWindow(400, 30, 300, 460);
    HostValue opened = 0;
    gui.run([&] {
        opened = second.send(opcodes::editorOpen, 0, 0,
                             reinterpret_cast<void*>(static_cast<std::uintptr_t>(secondHost)));
    });
    ASSERT_EQ(opened, 1);
    const xcb_window_t secondEditor = client.waitForReparent(secondHost, 2000);
    ASSERT_NE(secondEditor, 0u);
    second.changeParameter(1, 0.0f);
    gui.run([&] { second.send(opcodes::editorIdle); });
    EXPECT_TRUE(gui.waitForIdles(2));
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore + 1);
    EXPECT_TRUE(matchesGolden(screen(), "editor-default"));
    EXPECT_TRUE(matchesGolden(client.capture(secondEditor, 250, 420), "editor-side-silent"));

    gui.run([&] { plugin.send(opcodes::editorClose); });
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore + 1);
    gui.run([&] { second.send(opcodes::editorClose); });
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
    client.destroyWindow(secondHost);
}

// The gallery's text entry and popup menu, worked on the server.
class X11GalleryTest : public testing::Test {
protected:
    static constexpr int entryTag = 15;
    static constexpr int menuTag = 16;
    static constexpr int entryX = 150;
    static constexpr int entryY = 128;
    static constexpr int menuX = 260;
    static constexpr int menuY = 128;

    void SetUp() override {
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(plugin.loaded());
        hostWindow = client.createWindow(40, 30, 360, 320);
        HostValue opened = 0;
        gui.run([&] {
            opened = plugin.send(opcodes::editorOpen, 0, 0,
                                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow)));
        });
        ASSERT_EQ(opened, 1);
        editorWindow = client.waitForReparent(hostWindow, 2000);
        ASSERT_NE(editorWindow, 0u);
        gui.setIdling(true);
        EXPECT_TRUE(gui.waitForIdles(3));
        const auto origin = client.screenOrigin(editorWindow);
        editorX = origin.first;
        editorY = origin.second;
    }
    void TearDown() override {
        gui.setIdling(false);
        gui.run([&] { plugin.send(opcodes::editorClose); });
        client.destroyWindow(hostWindow);
    }

    void click(int x, int y) {
        client.movePointer(editorX + x, editorY + y);
        client.button(1, true);
        client.button(1, false);
    }
    void clickScreen(int x, int y) {
        client.movePointer(x, y);
        client.button(1, true);
        client.button(1, false);
    }
    void strike(std::uint32_t keySymbol, bool shift = false) {
        const std::uint8_t code = client.keyCodeOf(keySymbol);
        ASSERT_NE(code, 0) << keySymbol;
        const std::uint8_t shiftCode = client.keyCodeOf(keySymbolShift);
        if (shift) {
            client.key(shiftCode, true);
        }
        client.key(code, true);
        client.key(code, false);
        if (shift) {
            client.key(shiftCode, false);
        }
    }
    // Opens the text entry's edit control and waits until it holds the keyboard focus.
    xcb_window_t openEdit() {
        click(entryX, entryY);
        xcb_window_t edit = 0;
        eventually([&] {
            const auto children = client.children(editorWindow);
            edit = children.empty() ? 0 : children.back();
            return edit != 0 && client.inputFocus() == edit;
        });
        return edit;
    }
    testing::AssertionResult reportArrives(int tag, const std::string& text) {
        const bool arrived = eventually([&] {
            const auto reports = plugin.reports();
            return !reports.empty() && reports.back().tag == tag && reports.back().text == text;
        });
        if (arrived) {
            return testing::AssertionSuccess();
        }
        testing::AssertionResult failure = testing::AssertionFailure();
        failure << "reports:";
        for (const ControlReport& report : plugin.reports()) {
            failure << " [" << report.tag << " \"" << report.text << "\"]";
        }
        return failure;
    }
    // Opens the popup menu and finds its window among the screen's top-level windows.
    xcb_window_t openMenu() {
        const auto before = client.children(client.root());
        click(menuX, menuY);
        xcb_window_t menu = 0;
        eventually([&] {
            for (xcb_window_t window : client.children(client.root())) {
                if (std::find(before.begin(), before.end(), window) == before.end()) {
                    menu = window;
                }
            }
            return menu != 0;
        });
        // A user's next click comes once the menu holds the pointer; a click sent earlier would
        // land on the editor before the menu was there, and the menu would wait for another.
        if (menu != 0 && !eventually([&] { return !client.canGrabPointer(); })) {
            ADD_FAILURE() << "the menu did not take the pointer";
            strike(0xFF1B); // Escape closes it, so that the editor can still be closed
            return 0;
        }
        return menu;
    }

    ServerClient client;
    PluginHost plugin{BRISOLEN_GALLERY_PATH};
    GuiThread gui{plugin, 25};
    xcb_window_t hostWindow = 0;
    xcb_window_t editorWindow = 0;
    int editorX = 0;
    int editorY = 0;
};

TEST_F(X11GalleryTest, TypingWithTheKeyboardEditsTheTextEntryAndGivesTheFocusBack) {
    const xcb_window_t edit = openEdit();
    ASSERT_NE(edit, 0u) << "the edit control did not take the keyboard focus";
    strike(0xFF57); // End
    for (const std::uint32_t symbol :
         {static_cast<std::uint32_t>(' '), static_cast<std::uint32_t>('t'),
          static_cast<std::uint32_t>('w'), static_cast<std::uint32_t>('o')}) {
        strike(symbol);
    }
    strike('x', true); // Shift types the capital
    strike(0xFF08);    // BackSpace takes it away again
    strike(0xFF0D);    // Return
    EXPECT_TRUE(reportArrives(entryTag, "Gallery two"));
    EXPECT_TRUE(eventually([&] { return plugin.edits().size() == 2; }));
    EXPECT_EQ(plugin.edits(), (std::vector<EditRequest>{{43, entryTag}, {44, entryTag}}));
    EXPECT_TRUE(eventually([&] { return client.inputFocus() == hostWindow; }));
    EXPECT_TRUE(eventually([&] { return client.children(editorWindow).empty(); }));
}

// Some hosts pass keys on as events they send to the focused window themselves.
TEST_F(X11GalleryTest, SentKeyEventsEditTheTextEntry) {
    const xcb_window_t edit = openEdit();
    ASSERT_NE(edit, 0u);
    for (const std::uint32_t symbol :
         {static_cast<std::uint32_t>(0xFF50), static_cast<std::uint32_t>('a'),
          static_cast<std::uint32_t>(' ')}) { // Home
        const std::uint8_t code = client.keyCodeOf(symbol);
        client.sendKey(edit, code, true);
        client.sendKey(edit, code, false);
    }
    const std::uint8_t returnCode = client.keyCodeOf(0xFF0D);
    client.sendKey(edit, returnCode, true);
    EXPECT_TRUE(reportArrives(entryTag, "a Gallery"));
}

// Others pass keys through the key opcodes; without an open edit they stay the host's.
TEST_F(X11GalleryTest, HostKeyOpcodesReachTheOpenEditOnly) {
    HostValue taken = 1;
    gui.run([&] { taken = plugin.send(opcodes::editorKeyDown, 'q', 0); });
    EXPECT_EQ(taken, 0);
    ASSERT_NE(openEdit(), 0u);
    gui.run([&] {
        taken = plugin.send(opcodes::editorKeyDown, 0, 9); // End
        for (const char c : std::string("!?")) {
            plugin.send(opcodes::editorKeyDown, c, 0);
            plugin.send(opcodes::editorKeyUp, c, 0);
        }
        plugin.send(opcodes::editorKeyDown, 0, 4); // Return
    });
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(reportArrives(entryTag, "Gallery!?"));
}

TEST_F(X11GalleryTest, PopupMenuChoosesWithTheMouseAndLetsThePointerGo) {
    const xcb_window_t menu = openMenu();
    ASSERT_NE(menu, 0u) << "no menu window appeared";
    EXPECT_FALSE(client.canGrabPointer()) << "the open menu holds the pointer";
    const auto [width, height] = client.size(menu);
    const auto [menuLeft, menuTop] = client.screenOrigin(menu);
    // Items Low, a separator, Mid and High: one border pixel, three text rows, a 9-pixel separator.
    const int row = (height - 2 - 9) / 3;
    EXPECT_EQ(menuLeft, editorX + 220);
    EXPECT_EQ(menuTop, editorY + 138);
    clickScreen(menuLeft + width / 2, menuTop + 1 + 2 * row + 9 + row / 2);
    EXPECT_TRUE(reportArrives(menuTag, "High"));
    EXPECT_TRUE(eventually([&] { return plugin.edits().size() == 2; }));
    EXPECT_EQ(plugin.edits(), (std::vector<EditRequest>{{43, menuTag}, {44, menuTag}}));
    EXPECT_TRUE(eventually([&] { return client.canGrabPointer(); }));
    EXPECT_TRUE(eventually([&] {
        const auto windows = client.children(client.root());
        return std::find(windows.begin(), windows.end(), menu) == windows.end();
    }));
}

// Another program may hold the keyboard when the menu opens and let it go only later: the menu
// takes it then, and Escape still closes it.
TEST_F(X11GalleryTest, PopupMenuTakesTheKeyboardOnceAnotherClientLetsItGo) {
    ASSERT_TRUE(client.holdKeyboard());
    const xcb_window_t menu = openMenu();
    ASSERT_NE(menu, 0u);
    pause(300ms); // far longer than the menu's first tries
    client.releaseKeyboard();
    EXPECT_TRUE(eventually([&] { return !client.canGrabKeyboard(); }))
        << "the open menu did not take the keyboard";
    strike(0xFF1B);
    EXPECT_TRUE(eventually([&] { return client.canGrabPointer(); }));
    EXPECT_TRUE(gui.waitForIdles(2));
    EXPECT_TRUE(plugin.reports().empty());
}

// A press made as soon as the menu holds the pointer is a new press, also while the menu still
// tries for the keyboard: it dismisses the menu, and is never taken for the press that opened it
// (whose release would then leave the menu open, waiting for another click).
TEST_F(X11GalleryTest, PopupMenuDismissedByAPressOutsideWhileItWaitsForTheKeyboard) {
    ASSERT_TRUE(client.holdKeyboard());
    const xcb_window_t menu = openMenu();
    ASSERT_NE(menu, 0u);
    client.movePointer(editorX + 5, editorY + 270);
    client.button(1, true);
    pause(300ms); // far longer than the menu's first tries for the keyboard
    client.button(1, false);
    client.releaseKeyboard();
    const bool closed = eventually([&] { return client.canGrabPointer(); });
    EXPECT_TRUE(closed) << "the menu missed the press outside";
    if (!closed) {
        strike(0xFF1B); // Escape closes it, so that the editor can still be closed
    }
    EXPECT_TRUE(gui.waitForIdles(2));
    EXPECT_TRUE(plugin.reports().empty());
}

TEST_F(X11GalleryTest, PopupMenuDismissedByAClickOutsideOrEscapeReportsNothing) {
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "click outside");
        const xcb_window_t menu = openMenu();
        ASSERT_NE(menu, 0u);
        if (byEscape) {
            strike(0xFF1B);
        } else {
            clickScreen(editorX + 5, editorY + 270);
        }
        EXPECT_TRUE(eventually([&] { return client.canGrabPointer(); }));
        EXPECT_TRUE(gui.waitForIdles(2));
    }
    EXPECT_TRUE(plugin.reports().empty());
    EXPECT_EQ(plugin.edits(), (std::vector<EditRequest>{
                                  {43, menuTag}, {44, menuTag}, {43, menuTag}, {44, menuTag}}));
}

} // namespace
