// The library loaded and unloaded again and again, as hosts scanning their plug-ins, or users
// inserting and removing one, do: every cycle gives back its memory, its descriptors and its
// connection to the X server, while a copy that is still loaded, or a process that exits with the
// library loaded, keeps its layer.
//
// Built twice: as a host that knows nothing of the library's Win32 layer (the library then runs
// its own copy, with editors on the X server), and as a host linked with the layer, like the
// command-line host (the library then uses the host's, with editors in the host's windows in
// memory).
#include "ProcessFigures.h"
#include "XvfbEnvironment.h"

#include "effect/Opcodes.h"
#include "support/LoadCycle.h"

#ifdef BRISOLEN_LAYER_HOST
#include "platform/driver/LayerDriver.h"
#include "platform/win32.h"
#endif

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int warmUpCycles = 3;
constexpr int measuredCycles = 30;
constexpr long long bytesPerCycleAllowed = 1024;

const auto* const environment = testing::AddGlobalTestEnvironment(new XvfbEnvironment());

// The host's windows that editors open in: on the X server through a connection of the host's
// own, or, in a host linked with the layer, the layer's windows in memory.
class HostWindows {
public:
    HostWindows() : connection(xcb_connect(nullptr, nullptr)) {}
    ~HostWindows() { xcb_disconnect(connection); }
    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;

    bool connected() const { return xcb_connection_has_error(connection) == 0; }
    void* create(EditorUse editor) {
#ifdef BRISOLEN_LAYER_HOST
        if (editor == EditorUse::inMemory) {
            return layerdriver::createStandInWindow(0, 0, 250, 420);
        }
#endif
        if (editor != EditorUse::onServer) {
            return nullptr;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 300, 460,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection, window);
        sync();
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
    }
    void destroy(EditorUse editor, void* window) {
#ifdef BRISOLEN_LAYER_HOST
        if (editor == EditorUse::inMemory) {
            DestroyWindow(static_cast<HWND>(window));
            return;
        }
#endif
        if (editor == EditorUse::onServer) {
            xcb_destroy_window(connection,
                               static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(window)));
            sync();
        }
    }

    // Windows on the server inside a host window: the editor's, while it is open.
    int childCount(void* window) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
            connection,
            xcb_query_tree(connection,
                           static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(window))),
            nullptr);
        const int count = tree ? xcb_query_tree_children_length(tree) : -1;
        std::free(tree);
        return count;
    }

private:
    void sync() {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_connection_t* connection;
};

struct CycleCase {
    const char* name;
    EditorUse editor;
};

class UnloadCycles : public testing::TestWithParam<CycleCase> {};

TEST_P(UnloadCycles, LeaveNoMemoryNoDescriptorsAndNoConnectionBehind) {
    HostWindows windows;
    ASSERT_TRUE(windows.connected());
    const EditorUse editor = GetParam().editor;
    void* parent = windows.create(editor);
    for (int i = 0; i < warmUpCycles; ++i) {
        ASSERT_TRUE(runLoadCycle(BRISOLEN_PLUGIN_PATH, editor, parent));
    }
#ifdef BRISOLEN_LAYER_HOST
    const layerdriver::LiveCounts objectsBefore = layerdriver::liveCounts();
#endif
    const int descriptorsBefore = openDescriptorCount();
    [[maybe_unused]] const long long heapBefore = heapBytesInUse();
    for (int i = 0; i < measuredCycles; ++i) {
        ASSERT_TRUE(runLoadCycle(BRISOLEN_PLUGIN_PATH, editor, parent)) << "cycle " << i;
    }
    // Each connection to the server is a descriptor of the process.
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
#if !defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers their own heap serves the library, and the leak checker judges it.
    EXPECT_LT((heapBytesInUse() - heapBefore) / measuredCycles, bytesPerCycleAllowed);
#endif
#ifdef BRISOLEN_LAYER_HOST
    // Nothing of the library's stays in the host's layer either.
    const layerdriver::LiveCounts objectsAfter = layerdriver::liveCounts();
    EXPECT_EQ(objectsAfter.windows, objectsBefore.windows);
    EXPECT_EQ(objectsAfter.deviceContexts, objectsBefore.deviceContexts);
    EXPECT_EQ(objectsAfter.gdiObjects, objectsBefore.gdiObjects);
    EXPECT_EQ(objectsAfter.windowClasses, objectsBefore.windowClasses);
#endif
    windows.destroy(editor, parent);
}

INSTANTIATE_TEST_SUITE_P(Editor, UnloadCycles,
                         testing::Values(CycleCase{"none", EditorUse::none},
#ifdef BRISOLEN_LAYER_HOST
                                         CycleCase{"inMemory", EditorUse::inMemory},
#endif
                                         CycleCase{"onServer", EditorUse::onServer}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second copy of the library file: the dynamic linker loads it as a module of its own.
std::string copyOfThePlugin() {
    const std::string copy =
        std::string(BRISOLEN_TEST_OUTPUT_DIR) + "/unload-copy-" + std::to_string(getpid()) + ".so";
    std::filesystem::copy_file(BRISOLEN_PLUGIN_PATH, copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}

TEST(UnloadCycle, ACopyThatStaysLoadedKeepsItsLayerWhileOthersGo) {
    HostWindows windows;
    ASSERT_TRUE(windows.connected());
    void* parent = windows.create(EditorUse::onServer);
    const std::string copy = copyOfThePlugin();

    LoadedLibrary staying(BRISOLEN_PLUGIN_PATH);
    ASSERT_TRUE(staying.loaded());
    HostRecord* effect = staying.createEffect();
    ASSERT_NE(effect, nullptr);
    void* ownParent = windows.create(EditorUse::onServer);
    ASSERT_EQ(sendOpcode(effect, opcodes::editorOpen, 0, ownParent), 1);
    for (EditorUse editor : {EditorUse::none, EditorUse::onServer}) {
        // Another copy, and the same file loaded once more and unloaded (the count of its loads
        // falls back to one, so it stays).
        EXPECT_TRUE(runLoadCycle(copy, editor, parent));
        EXPECT_TRUE(runLoadCycle(BRISOLEN_PLUGIN_PATH, editor, parent));
    }
    for (int i = 0; i < 3; ++i) {
        sendOpcode(effect, opcodes::editorIdle);
    }
    sendOpcode(effect, opcodes::editorClose);
    EXPECT_TRUE(openIdleAndCloseEditor(effect, parent));
    closeEffect(effect);
    HostRecord* another = staying.createEffect();
    ASSERT_NE(another, nullptr);
    EXPECT_TRUE(openIdleAndCloseEditor(another, parent));
    closeEffect(another);

    std::filesystem::remove(copy);
    windows.destroy(EditorUse::onServer, ownParent);
    windows.destroy(EditorUse::onServer, parent);
}

// A host that closes its effects from an exit handler of its own, registered before it loaded
// the library, with the library still loaded and an editor open on the server.
HostRecord* effectClosedAtExit = nullptr;
void* parentAtExit = nullptr;
// Never unloaded, nor its windows destroyed: the process ends with them.
HostWindows* windowsAtExit = nullptr;
LoadedLibrary* libraryAtExit = nullptr;

// Ends the process with status 3 when the editor's window was gone before the host closed it (the
// library's layer, with its connection, was released under the host), and with 4 when it stayed
// after.
void closeTheEffectAtExit() {
    if (windowsAtExit->childCount(parentAtExit) != 1) {
        std::_Exit(3);
    }
    for (int i = 0; i < 3; ++i) {
        sendOpcode(effectClosedAtExit, opcodes::editorIdle);
    }
    sendOpcode(effectClosedAtExit, opcodes::editorClose);
    closeEffect(effectClosedAtExit);
    if (windowsAtExit->childCount(parentAtExit) != 0) {
        std::_Exit(4);
    }
}

[[noreturn]] void exitWithAnOpenEditor() {
    std::atexit(closeTheEffectAtExit);
    windowsAtExit = new HostWindows();
    libraryAtExit = new LoadedLibrary(BRISOLEN_PLUGIN_PATH);
    effectClosedAtExit = libraryAtExit->createEffect();
    parentAtExit = windowsAtExit->create(EditorUse::onServer);
    if (!effectClosedAtExit ||
        sendOpcode(effectClosedAtExit, opcodes::editorOpen, 0, parentAtExit) != 1) {
        std::_Exit(2);
    }
    sendOpcode(effectClosedAtExit, opcodes::editorIdle);
    std::exit(0);
}

TEST(UnloadCycleDeathTest, AnExitingProcessStillFindsTheLayerFromItsExitHandlers) {
    EXPECT_EXIT(exitWithAnOpenEditor(), testing::ExitedWithCode(0), "");
}

} // namespace
