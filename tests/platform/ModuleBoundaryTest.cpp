// A loaded module with its own copy of the layer shares the program's windows and objects, and
// keeps its own bitmap resources.
#include "platform/driver/LayerDriver.h"
#include "platform/entry/ModuleHandle.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Each test starts from a freshly loaded module and ends with it unloaded. RTLD_NOW makes the load
// fail at once if any symbol is unresolved. RTLD_LOCAL keeps the module's own layer symbols from
// resolving lookups made by later loads.
class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override {
        module = dlopen(LAYER_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
    }
    void TearDown() override {
        // The null check is needed because AnUnloadedModulesBitmapsAreGone closes the module
        // itself and clears the pointer.
        if (module) {
            dlclose(module);
        }
    }
    // Casts dlsym's untyped result to the caller's function-pointer type. A name the module does
    // not export comes back as null, so callers assert before calling.
    template <typename F> F find(const char* name) {
        return reinterpret_cast<F>(dlsym(module, name));
    }
    void* module = nullptr;
};

TEST_F(LoadedModule, CreatesItsWindowInsideTheProgramsWindow) {
    const layerdriver::LiveCounts start = layerdriver::liveCounts();
    HWND host = layerdriver::createStandInWindow(0, 0, 100, 100);
    auto create = find<HWND (*)(HWND)>("layerTestModuleCreateChild");
    auto destroy = find<BOOL (*)(HWND)>("layerTestModuleDestroyChild");
    ASSERT_NE(create, nullptr);
    HWND child = create(host);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), host);
    // The two windows are the host and the module's child, and both appear in the program's count,
    // so the module's window is kept in the program's table.
    EXPECT_EQ(layerdriver::liveCounts().windows, start.windows + 2);
    EXPECT_TRUE(destroy(child));
    EXPECT_FALSE(IsWindow(child));
    DestroyWindow(host);
    // Destroying the host alone brings the count back to its start, so the child is either gone
    // already or goes with its parent.
    EXPECT_EQ(layerdriver::liveCounts().windows, start.windows);
}

TEST_F(LoadedModule, KeepsItsOwnBitmapResourcesUnderItsOwnHandle) {
    auto handle = find<HINSTANCE (*)()>("layerTestModuleHandle");
    auto width = find<int (*)()>("layerTestModuleBitmapWidth");
    ASSERT_NE(handle, nullptr);
    // The module reports a handle of its own, not the program's, and resources are looked up by
    // that handle.
    EXPECT_NE(handle(), win32layer::currentModuleHandle());
    EXPECT_EQ(width(), 3);
    EXPECT_EQ(LoadBitmapA(win32layer::currentModuleHandle(), MAKEINTRESOURCE(7)), nullptr)
        << "the program does not carry the module's bitmaps";
    HBITMAP loaded = LoadBitmapA(handle(), MAKEINTRESOURCE(7));
    EXPECT_NE(loaded, nullptr) << "the layer finds a module's bitmaps by its handle";
    DeleteObject(loaded);
}

TEST_F(LoadedModule, AnUnloadedModulesBitmapsAreGone) {
    auto handle = find<HINSTANCE (*)()>("layerTestModuleHandle");
    ASSERT_NE(handle, nullptr);
    HINSTANCE unloaded = handle();
    ASSERT_EQ(dlclose(module), 0);
    module = nullptr;
    // The handle was read while the module was loaded; once dlclose succeeds, the same value finds
    // no bitmap.
    EXPECT_EQ(LoadBitmapA(unloaded, MAKEINTRESOURCE(7)), nullptr);
}

// The program answers, or the mouse works, a menu that the module shows: the menu's window and
// its state belong to the program's copy of the layer.
TEST_F(LoadedModule, ShowsMenusThatTheProgramCanAnswer) {
    const layerdriver::LiveCounts start = layerdriver::liveCounts();
    HWND host = layerdriver::createStandInWindow(0, 0, 100, 100);
    auto track = find<int (*)(HWND, int, int)>("layerTestModuleTrackMenu");
    ASSERT_NE(track, nullptr);

    layerdriver::TrackedMenu seen;
    // While a handler is set, the menu is not tracked interactively. The handler records what the
    // module showed, and its return value 2 picks the third item, for which the module returns 23.
    layerdriver::setMenuHandler([&](const layerdriver::TrackedMenu& menu) {
        seen = menu;
        return 2;
    });
    EXPECT_EQ(track(host, 200, 200), 23);
    layerdriver::clearMenuHandler();
    ASSERT_EQ(seen.items.size(), 3u);

    const RECT& two = seen.itemRects[1];
    layerdriver::InputSnapshot over;
    // Item rectangles are offsets inside the menu, so adding the menu's screen origin gives the
    // centre of the second item in screen coordinates.
    over.x = seen.screenRect.left + (two.left + two.right) / 2;
    over.y = seen.screenRect.top + (two.top + two.bottom) / 2;
    layerdriver::InputSnapshot pressed = over;
    pressed.leftButton = true;
    // Starting from a snapshot with no button down makes the scripted press a change the menu can
    // see.
    layerdriver::setInput(layerdriver::InputSnapshot{});
    // Move over the item, press, then release over it; this picks the second item, and the module
    // returns 22.
    layerdriver::scriptInput({over, pressed, over});
    EXPECT_EQ(track(host, 200, 200), 22);
    layerdriver::clearInputScript();

    DestroyWindow(host);
    EXPECT_EQ(layerdriver::liveCounts().windows, start.windows);
}

} // namespace
