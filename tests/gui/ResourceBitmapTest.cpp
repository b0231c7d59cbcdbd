/*
 * Checks bitmaps loaded from module resources, drawn onto a 6 x 4 memory bitmap that each test
 * starts with all green. The tests cover keyed drawing that leaves out pure white, opaque drawing
 * of an offset part, an absent resource, reference-counted freeing of the image and mask handles,
 * and the colour-key mask itself. A final test covers an offscreen canvas made without a window.
 * SetUp selects a screen-compatible bitmap into a memory DC and wraps that DC in a Canvas.
 * TearDown reselects the displaced object before deleting the DC and the bitmap. Pixels are read
 * back from the same DC.
 */
#include "gui/ResourceBitmap.h"
#include "effect/Module.h"
#include "gui/Canvas.h"
#include "gui/OffscreenCanvas.h"
#include "platform/driver/LayerDriver.h"
#include "platform/entry/ModuleHandle.h"

#include <gtest/gtest.h>

namespace {

// The 4 x 2 fixture: top row white, (254, 255, 255), red, black; bottom row blue.
constexpr int keyedId = 300;
// No resource is expected under this id, so loading it gives a null handle and a zero size.
constexpr int missingId = 301;

class ResourceBitmapTest : public testing::Test {
protected:
    void SetUp() override {
        moduleHandle = win32layer::currentModuleHandle();
        // The DC and bitmap are made compatible with the screen so that colours read back as
        // drawn; the screen DC is returned at once.
        HDC screen = GetDC(nullptr);
        context = CreateCompatibleDC(screen);
        target = CreateCompatibleBitmap(screen, 6, 4);
        ReleaseDC(nullptr, screen);
        // The object that was selected before is kept so TearDown can put it back; a bitmap still
        // selected into a DC cannot be deleted.
        displaced = SelectObject(context, target);
        canvas = new Canvas(nullptr, context, nullptr);
        canvas->setBrushColor(colorGreen);
        canvas->setPenColor(colorGreen);
        // The fill covers every pixel of the 6 x 4 target, so any pixel a draw leaves alone reads
        // back green.
        canvas->paintRect(Rect(-1, -1, 6, 4));
    }
    void TearDown() override {
        delete canvas;
        // Reselecting comes first, so the bitmap is no longer selected when it is deleted.
        SelectObject(context, displaced);
        DeleteDC(context);
        DeleteObject(target);
    }
    // The value is a COLORREF, so it compares directly with RGB().
    COLORREF pixel(int x, int y) const { return GetPixel(context, x, y); }

    HDC context = nullptr;
    HBITMAP target = nullptr;
    HGDIOBJ displaced = nullptr;
    Canvas* canvas = nullptr;
};

// The 4 x 2 image goes to (1,1)-(5,3). Only its pure white pixel at (1,1) is left green. The
// near-white, red, black and blue pixels are drawn, and the corners (0,0) and (5,3) outside the
// rectangle stay green.
TEST_F(ResourceBitmapTest, KeyedDrawingLeavesOutPureWhiteOnly) {
    auto* bitmap = new ResourceBitmap(keyedId);
    ASSERT_EQ(bitmap->getWidth(), 4);
    ASSERT_EQ(bitmap->getHeight(), 2);
    bitmap->paintKeyed(canvas, Rect(1, 1, 5, 3), Point(0, 0));
    const struct {
        int x, y;
        COLORREF color;
    } expected[] = {{1, 1, RGB(0, 255, 0)}, {2, 1, RGB(254, 255, 255)}, {3, 1, RGB(255, 0, 0)},
                    {4, 1, RGB(0, 0, 0)},   {1, 2, RGB(0, 0, 255)},     {0, 0, RGB(0, 255, 0)},
                    {5, 3, RGB(0, 255, 0)}};
    for (const auto& e : expected) {
        EXPECT_EQ(pixel(e.x, e.y), e.color) << e.x << "," << e.y;
    }
    // The bitmap's own pixels are unchanged: an opaque draw shows its white as white.
    bitmap->paint(canvas, Rect(1, 1, 5, 3), Point(0, 0));
    // The opaque draw writes white where the keyed draw left green, so the key applies only to
    // paintKeyed.
    EXPECT_EQ(pixel(1, 1), RGB(255, 255, 255));
    // The bitmap is reference counted, so it is released rather than deleted.
    bitmap->release();
}

TEST_F(ResourceBitmapTest, OpaqueDrawingShowsThePartAtTheOffset) {
    auto* bitmap = new ResourceBitmap(keyedId);
    // The source offset (2, 0) puts red and black at destination (0,0) and (1,0). The 2 x 1
    // rectangle keeps (2,0) and the whole second row green.
    bitmap->paint(canvas, Rect(0, 0, 2, 1), Point(2, 0));
    EXPECT_EQ(pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(pixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(pixel(2, 0), RGB(0, 255, 0));
    EXPECT_EQ(pixel(0, 1), RGB(0, 255, 0));
    bitmap->release();
}

TEST_F(ResourceBitmapTest, MissingResourceDrawsNothing) {
    auto* bitmap = new ResourceBitmap(missingId);
    EXPECT_EQ(bitmap->getHandle(), nullptr);
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->getHeight(), 0);
    // Both paint calls are no-ops for an empty bitmap, so the target keeps its fill.
    bitmap->paint(canvas, Rect(0, 0, 6, 4), Point(0, 0));
    bitmap->paintKeyed(canvas, Rect(0, 0, 6, 4), Point(0, 0));
    EXPECT_EQ(pixel(0, 0), RGB(0, 255, 0));
    bitmap->release();
}

TEST_F(ResourceBitmapTest, LastReleaseDeletesTheHandlesOnce) {
    const auto before = layerdriver::liveCounts();
    auto* bitmap = new ResourceBitmap(keyedId);
    bitmap->paintKeyed(canvas, Rect(0, 0, 4, 2), Point(0, 0));
    // Keyed drawing adds a mask next to the image, so two GDI objects are live.
    EXPECT_EQ(layerdriver::liveCounts().gdiObjects, before.gdiObjects + 2) << "image and mask";
    bitmap->retain();
    // A balanced retain and release leaves the count above zero, so nothing is freed.
    bitmap->release();
    EXPECT_EQ(layerdriver::liveCounts().gdiObjects, before.gdiObjects + 2);
    bitmap->release();
    // The last release frees the image and the mask, and no device context is left behind.
    const auto after = layerdriver::liveCounts();
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.deviceContexts, before.deviceContexts);
}

TEST_F(ResourceBitmapTest, MaskIsOneExactlyOnTheKeyColour) {
    auto* bitmap = new ResourceBitmap(keyedId);
    HBITMAP mask = makeColorKeyMask(context, bitmap->getHandle(), RGB(255, 255, 255));
    ASSERT_TRUE(layerdriver::isMonochrome(mask));
    const layerdriver::Image image = layerdriver::captureBitmap(mask);
    // Only the top-left pixel is pure white. The near-white (254, 255, 255) beside it gets 0 like
    // every other pixel, so the key match is exact.
    const std::uint32_t expectedTop[] = {0xFFFFFF, 0, 0, 0};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(image.pixel(x, 0), expectedTop[x]) << x;
        EXPECT_EQ(image.pixel(x, 1), 0u) << x;
    }
    DeleteObject(mask);
    bitmap->release();
}

TEST(OffscreenCanvasForFrame, WithoutAWindowStaysInert) {
    const auto before = layerdriver::liveCounts();
    {
        // There is no window, so no device context or GDI object is created. paintRect has nothing
        // to draw on, and the object count must not change.
        OffscreenCanvas offscreen(nullptr, 16, 250, colorBlack);
        EXPECT_EQ(offscreen.getDeviceContext(), nullptr);
        offscreen.paintRect(Rect(0, 0, 16, 250));
    }
    EXPECT_EQ(layerdriver::liveCounts().gdiObjects, before.gdiObjects);
}

} // namespace
