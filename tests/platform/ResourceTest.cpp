// Bitmap resources built into the test program, cursors and system colour brushes.
#include "LayerTestSupport.h"

#include "platform/entry/ModuleHandle.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Returns the handle the layer reports for the module this code is linked into, and every load
// below passes it.
HINSTANCE self() {
    return win32layer::currentModuleHandle();
}

TEST(ModuleHandle, IsTheLoadAddressOfTheProgram) {
    Dl_info info{};
    // dladdr looks up the loaded object that contains the address of self, so dli_fbase is the
    // base address of the test program. A zero return means no object was found, and the
    // comparison would then mean nothing.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&self), &info), 0);
    EXPECT_EQ(self(), static_cast<HINSTANCE>(info.dli_fbase));
}

// One parameter for BitmapFormats: the resource id to load and the suffix gtest appends to the
// test name.
struct BitmapCase {
    int id;
    const char* name;
};

class BitmapFormats : public ::testing::TestWithParam<BitmapCase> {};

// Both 24-bit files hold the same 3 x 2 image, one stored bottom-up and one top-down.
TEST_P(BitmapFormats, LoadAsColourBitmapsWithRowsInImageOrder) {
    HBITMAP bitmap = LoadBitmapA(self(), MAKEINTRESOURCE(GetParam().id));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    // The loaded bitmap reports 32 bits per pixel even though both files store 24.
    EXPECT_EQ(info.bmBitsPixel, 32);
    // pixel(x, y) counts y from the top row in both cases, so the two storage orders must give
    // identical values.
    const layerdriver::Image image = layerdriver::captureBitmap(bitmap);
    EXPECT_EQ(image.pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(image.pixel(1, 0), 0x00FF00u);
    EXPECT_EQ(image.pixel(2, 0), 0x0000FFu);
    EXPECT_EQ(image.pixel(0, 1), 0x010203u);
    EXPECT_EQ(image.pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(image.pixel(2, 1), 0xFEFFFFu);
    DeleteObject(bitmap);
}

// The name generator gives each instance its BitmapCase name, so failures read .../bottomUp or
// .../topDown.
INSTANTIATE_TEST_SUITE_P(Resources, BitmapFormats,
                         ::testing::Values(BitmapCase{1, "bottomUp"}, BitmapCase{2, "topDown"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resources, PalettizedBitmapLoadsThroughItsPalette) {
    HBITMAP bitmap = LoadBitmapA(self(), MAKEINTRESOURCE(3));
    ASSERT_NE(bitmap, nullptr);
    const layerdriver::Image image = layerdriver::captureBitmap(bitmap);
    // Size is asserted rather than expected, so the pixel reads that follow only run on a 5 x 3
    // image.
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(image.pixel(1, 0), 0xC80A0Au);
    EXPECT_EQ(image.pixel(3, 0), 0xFEFFFFu);
    EXPECT_EQ(image.pixel(0, 1), 0x0A0AC8u);
    EXPECT_EQ(image.pixel(2, 2), 0x808080u);
    // The palette is resolved at load time, giving a colour bitmap rather than a monochrome one.
    EXPECT_FALSE(layerdriver::isMonochrome(bitmap));
    DeleteObject(bitmap);
}

TEST(Resources, UnknownIdsOtherModulesAndDamagedFilesGiveNull) {
    // Each of these loads must return null: an id with no resource, id 4 whose file is cut short,
    // a null module, an address that is no module (a local variable), and a name string instead of
    // a MAKEINTRESOURCE id.
    EXPECT_EQ(LoadBitmapA(self(), MAKEINTRESOURCE(128)), nullptr);
    EXPECT_EQ(LoadBitmapA(self(), MAKEINTRESOURCE(4)), nullptr) << "truncated file";
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCE(1)), nullptr);
    int elsewhere = 0;
    EXPECT_EQ(LoadBitmapA(reinterpret_cast<HINSTANCE>(&elsewhere), MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(LoadBitmapA(self(), "named"), nullptr);
}

// Bitmaps of one resource are objects of their own that read one decoded copy of its pixels; each
// way of drawing gives the bitmap drawn into pixels of its own, and no other bitmap sees it.
TEST(Resources, BitmapsOfOneResourceSharePixelsUntilOneIsDrawnInto) {
    using Draw = void (*)(HDC);
    // Each entry is one way of writing into the selected bitmap. The loop repeats the whole
    // share-then-split check for every entry, and name labels its failures.
    const struct {
        const char* name;
        Draw draw;
    } draws[] = {
        {"SetPixel", [](HDC dc) { SetPixel(dc, 1, 1, RGB(9, 9, 9)); }},
        {"FillRect",
         [](HDC dc) {
             const RECT area{0, 0, 2, 1};
             FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         }},
        {"LineTo",
         [](HDC dc) {
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 3, 0);
         }},
        {"BitBlt into", [](HDC dc) { BitBlt(dc, 0, 0, 3, 2, nullptr, 0, 0, BLACKNESS); }},
        {"DrawTextA",
         [](HDC dc) {
             RECT area{0, 0, 3, 2};
             DrawTextA(dc, "W", 1, &area, DT_NOCLIP);
         }},
    };
    for (const auto& c : draws) {
        // Two loads of one id must give distinct handles, even though both start on one decoded
        // copy of the pixels.
        HBITMAP drawn = LoadBitmapA(self(), MAKEINTRESOURCE(1));
        HBITMAP other = LoadBitmapA(self(), MAKEINTRESOURCE(1));
        ASSERT_NE(drawn, other) << c.name;
        // Taken from other before any drawing, original is the reference for every comparison
        // afterwards.
        const layerdriver::Image original = layerdriver::captureBitmap(other);
        EXPECT_TRUE(layerdriver::sharesResourcePixels(drawn)) << c.name;

        HDC dc = CreateCompatibleDC(nullptr);
        // displaced keeps the DC's previous bitmap so it can be reselected, which deselects drawn
        // before its pixels are inspected.
        HGDIOBJ displaced = SelectObject(dc, drawn);
        // Reading, and copying out, leave the pixels shared.
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0)) << c.name;
        HDC copyDc = CreateCompatibleDC(nullptr);
        // The copy matches the resource's 3 x 2 size and 32 bits, so a SRCCOPY of the whole area
        // reproduces its pixels exactly.
        HBITMAP copy = CreateBitmap(3, 2, 1, 32, nullptr);
        HGDIOBJ copyDisplaced = SelectObject(copyDc, copy);
        BitBlt(copyDc, 0, 0, 3, 2, dc, 0, 0, SRCCOPY);
        EXPECT_EQ(layerdriver::captureBitmap(copy).rgb, original.rgb) << c.name;
        EXPECT_TRUE(layerdriver::sharesResourcePixels(drawn)) << c.name;

        // The first write must give drawn pixels of its own: sharing ends for drawn alone, while
        // other keeps the original image.
        c.draw(dc);
        SelectObject(dc, displaced);
        EXPECT_FALSE(layerdriver::sharesResourcePixels(drawn)) << c.name;
        EXPECT_NE(layerdriver::captureBitmap(drawn).rgb, original.rgb) << c.name;
        EXPECT_TRUE(layerdriver::sharesResourcePixels(other)) << c.name;
        EXPECT_EQ(layerdriver::captureBitmap(other).rgb, original.rgb) << c.name;

        // Each lives on without the other, with the size it always had.
        EXPECT_TRUE(DeleteObject(other));
        BITMAP info{};
        // After other is deleted, drawn still reports 3 x 2, so deleting one bitmap leaves what
        // the other uses intact.
        ASSERT_EQ(GetObjectA(drawn, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_EQ(info.bmWidth, 3);
        EXPECT_EQ(info.bmHeight, 2);
        // A fresh load after the drawing still sees the original pixels, so the decoded copy was
        // never written into.
        HBITMAP later = LoadBitmapA(self(), MAKEINTRESOURCE(1));
        EXPECT_EQ(layerdriver::captureBitmap(later).rgb, original.rgb) << c.name;

        // Both DCs get their displaced bitmaps back before deletion, so none of the bitmaps below
        // is still selected when DeleteObject runs.
        SelectObject(copyDc, copyDisplaced);
        DeleteDC(copyDc);
        DeleteDC(dc);
        for (HBITMAP bitmap : {copy, drawn, later}) {
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }
}

TEST(Resources, ArrowCursorAndButtonFaceBrushExist) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_NE(arrow, nullptr);
    // Repeated loads of the arrow return one handle. This module has no cursor with id 1, although
    // a bitmap has that id.
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(LoadCursorA(self(), MAKEINTRESOURCE(1)), nullptr);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    LOGBRUSH description{};
    ASSERT_EQ(GetObjectA(face, sizeof description, &description),
              static_cast<int>(sizeof description));
    EXPECT_EQ(description.lbColor, GetSysColor(COLOR_BTNFACE));
    // DeleteObject reports success on the system brush, yet the next call returns the same handle.
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face) << "system brushes are never deleted";
    // An index out of range gives null.
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);
}

} // namespace
