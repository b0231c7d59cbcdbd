// Bit-block transfers: raster operations, colour/monochrome conversions, clipping, colour keys.
#include "LayerTestSupport.h"

#include "platform/entry/ModuleHandle.h"

#include <gtest/gtest.h>

using namespace layertest;

namespace {

// One raster operation applied to a uniform source and a uniform destination, with the single
// colour every pixel must end up with.
struct RopCase {
    DWORD rop;
    COLORREF source;
    COLORREF destination;
    COLORREF expected;
};

class RasterOps : public ::testing::TestWithParam<RopCase> {};

// Both canvases are 3 by 2 and filled with one colour each, so a count of 6 means every pixel of
// the destination received the expected colour.
TEST_P(RasterOps, CombineSourceAndDestinationBitwise) {
    const RopCase& c = GetParam();
    MemoryCanvas source(3, 2, c.source);
    MemoryCanvas destination(3, 2, c.destination);
    ASSERT_TRUE(BitBlt(destination.dc, 0, 0, 3, 2, source.dc, 0, 0, c.rop));
    EXPECT_EQ(destination.count(c.expected), 6);
}

// Each channel is combined separately. SRCAND gives 0x0F & 0x55 = 0x05, 0xF0 & 0x55 = 0x50 and
// 0x33 & 0xAA = 0x22; SRCPAINT gives 0x5F, 0xF5 and 0xBB by OR; NOTSRCCOPY inverts the source, so
// 0x0F becomes 0xF0.
INSTANTIATE_TEST_SUITE_P(
    Colour, RasterOps,
    ::testing::Values(
        RopCase{SRCCOPY, RGB(0x0F, 0xF0, 0x33), RGB(0x55, 0x55, 0xAA), RGB(0x0F, 0xF0, 0x33)},
        RopCase{NOTSRCCOPY, RGB(0x0F, 0xF0, 0x33), RGB(0x55, 0x55, 0xAA), RGB(0xF0, 0x0F, 0xCC)},
        RopCase{SRCAND, RGB(0x0F, 0xF0, 0x33), RGB(0x55, 0x55, 0xAA), RGB(0x05, 0x50, 0x22)},
        RopCase{SRCPAINT, RGB(0x0F, 0xF0, 0x33), RGB(0x55, 0x55, 0xAA), RGB(0x5F, 0xF5, 0xBB)}));

// A memory context holding a 1-bit-per-pixel bitmap. The destructor selects the original object
// back before deleting the bitmap, because GDI does not delete a bitmap while it is still selected
// into a context.
class MonochromeCanvas {
public:
    MonochromeCanvas(int width, int height) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(width, height, 1, 1, nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~MonochromeCanvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// Converting to monochrome, a pixel becomes white only when it equals the source context's
// background colour exactly; every other colour becomes black.
TEST(Conversions, ColourToMonochromeIsWhiteExactlyWhereTheSourceHasItsBackgroundColour) {
    MemoryCanvas source(4, 1);
    SetPixel(source.dc, 0, 0, red);
    SetPixel(source.dc, 1, 0, green);
    SetPixel(source.dc, 2, 0, RGB(0, 254, 0));
    SetPixel(source.dc, 3, 0, green);
    SetBkColor(source.dc, green);
    MonochromeCanvas mask(4, 1);
    BitBlt(mask.dc, 0, 0, 4, 1, source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mask.dc, 0, 0), black);
    EXPECT_EQ(GetPixel(mask.dc, 1, 0), white);
    EXPECT_EQ(GetPixel(mask.dc, 2, 0), black) << "a near match is not the background colour";
    EXPECT_EQ(GetPixel(mask.dc, 3, 0), white);
}

// The source bits 1 0 1 0 come out as red, blue, red, blue: 1 bits take the destination's
// background colour and 0 bits its text colour.
TEST(Conversions, MonochromeToColourUsesTheDestinationTextAndBackgroundColours) {
    const unsigned char bits[] = {0xA0, 0x00}; // 1 0 1 0, rows padded to 16 bits
    HBITMAP pattern = CreateBitmap(4, 1, 1, 1, bits);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, pattern);
    MemoryCanvas destination(4, 1);
    SetTextColor(destination.dc, blue);
    SetBkColor(destination.dc, red);
    BitBlt(destination.dc, 0, 0, 4, 1, source, 0, 0, SRCCOPY);
    EXPECT_EQ(destination.picture({{red, 'r'}, {blue, 'b'}}), std::vector<std::string>{"rbrb"});

    // With the defaults of a fresh context (black text, white background) SRCAND keeps the
    // destination under 1 bits and clears it under 0 bits.
    MemoryCanvas fresh(4, 1, RGB(10, 20, 30));
    BitBlt(fresh.dc, 0, 0, 4, 1, source, 0, 0, SRCAND);
    EXPECT_EQ(fresh.picture({{RGB(10, 20, 30), 'k'}, {black, '0'}}),
              std::vector<std::string>{"k0k0"});
    // The pattern is deselected before it and its context are deleted, following the same order as
    // MonochromeCanvas.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(pattern);
}

// A fresh memory context holds a 1 by 1 monochrome bitmap. CreateCompatibleBitmap follows whatever
// bitmap is selected into the context: it gives monochrome here, and colour at 32 bits per pixel
// once a screen-compatible bitmap is selected.
TEST(Conversions, NewMemoryContextHoldsAOneByOneMonochromeBitmap) {
    HDC memory = CreateCompatibleDC(nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(GetCurrentObject(memory, OBJ_BITMAP), sizeof info, &info),
              static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmPlanes, 1);

    HBITMAP fromMemory = CreateCompatibleBitmap(memory, 8, 8);
    EXPECT_TRUE(layerdriver::isMonochrome(fromMemory));
    HDC screen = GetDC(nullptr);
    HBITMAP fromScreen = CreateCompatibleBitmap(screen, 8, 8);
    EXPECT_FALSE(layerdriver::isMonochrome(fromScreen));
    HGDIOBJ old = SelectObject(memory, fromScreen);
    HBITMAP fromColourMemory = CreateCompatibleBitmap(memory, 8, 8);
    EXPECT_FALSE(layerdriver::isMonochrome(fromColourMemory));
    ASSERT_EQ(GetObjectA(fromColourMemory, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 32);

    SelectObject(memory, old);
    DeleteObject(fromMemory);
    DeleteObject(fromScreen);
    DeleteObject(fromColourMemory);
    ReleaseDC(nullptr, screen);
    DeleteDC(memory);
}

// The first copy sits two pixels up and left of the destination and leaves only (0,0) red; the
// second leaves only (4,4). Together with the two pixels from the third copy, that makes 4 red
// pixels. The extreme and negative extents then succeed while copying nothing, so the count stays
// at 4.
TEST(Clipping, TransfersCopyOnlyWhatLiesInsideBothBitmaps) {
    MemoryCanvas source(3, 3, red);
    MemoryCanvas destination(5, 5);
    BitBlt(destination.dc, -2, -2, 3, 3, source.dc, 0, 0, SRCCOPY);
    BitBlt(destination.dc, 4, 4, 3, 3, source.dc, 0, 0, SRCCOPY);
    // The source block starting at (2, 1) has one column and two rows inside the source.
    BitBlt(destination.dc, 2, 2, 3, 3, source.dc, 2, 1, SRCCOPY);
    const std::vector<std::string> expected = {
        "o....", //
        ".....", //
        "..o..", //
        "..o..", //
        "....o",
    };
    EXPECT_EQ(destination.picture({{white, '.'}, {red, 'o'}}), expected);
    EXPECT_TRUE(BitBlt(destination.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, source.dc, INT_MAX,
                       INT_MAX, SRCCOPY));
    EXPECT_TRUE(BitBlt(destination.dc, 0, 0, -3, -3, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(destination.count(red), 4);
}

// The block moves two pixels right onto itself. A plain left-to-right copy would reread pixels it
// had already overwritten and give 1, 2, 1, 2 instead of 1, 2, 3, 4 at positions 2 to 5.
TEST(Clipping, OverlappingCopyWithinOneBitmapMovesTheBlockWhole) {
    MemoryCanvas canvas(6, 1);
    for (int x = 0; x < 4; ++x) {
        SetPixel(canvas.dc, x, 0, RGB(x + 1, 0, 0));
    }
    BitBlt(canvas.dc, 2, 0, 4, 1, canvas.dc, 0, 0, SRCCOPY);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(GetPixel(canvas.dc, x + 2, 0), RGB(x + 1, 0, 0));
    }
}

// A raster operation outside the supported set, a null source context and a null destination
// context each make BitBlt fail.
TEST(Clipping, UnsupportedOperationsAndMissingSourcesFail) {
    MemoryCanvas canvas(2, 2);
    EXPECT_FALSE(BitBlt(canvas.dc, 0, 0, 2, 2, canvas.dc, 0, 0, 0x00AA0029));
    EXPECT_FALSE(BitBlt(canvas.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 2, 2, canvas.dc, 0, 0, SRCCOPY));
}

// The colour-keyed handle draw of the toolkit, step by step, over an 8-bit palettized image.
TEST(ColorKey, KeyColouredPixelsLetTheBackgroundThroughAndTheImageSurvives) {
    // The bitmap is loaded from the test module's own resources, and its pixels are captured first
    // so they can be compared after drawing.
    HBITMAP image = LoadBitmapA(win32layer::currentModuleHandle(), MAKEINTRESOURCE(3));
    ASSERT_NE(image, nullptr);
    const layerdriver::Image before = layerdriver::captureBitmap(image);
    MemoryCanvas canvas(7, 5, blue);
    HBITMAP mask = nullptr;
    // The mask starts out null and is passed by reference, so paintKeyed creates it and hands it
    // back for reuse.
    paintKeyed(canvas.dc, image, mask, 1, 1);

    const layerdriver::Image maskImage = layerdriver::captureBitmap(mask);
    EXPECT_TRUE(layerdriver::isMonochrome(mask));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const std::uint32_t pixel = before.pixel(x, y);
            // Only exact white is the key colour. Those pixels are white in the mask and show the
            // blue canvas, and every other pixel shows the image's own colour.
            const bool key = pixel == 0xFFFFFF;
            EXPECT_EQ(maskImage.pixel(x, y), key ? 0xFFFFFFu : 0u) << x << "," << y;
            const COLORREF shown = GetPixel(canvas.dc, x + 1, y + 1);
            const COLORREF drawn = RGB(pixel >> 16, (pixel >> 8) & 0xFF, pixel & 0xFF);
            EXPECT_EQ(shown, key ? blue : drawn) << x << "," << y;
        }
    }
    EXPECT_EQ(GetPixel(canvas.dc, 3 + 1, 0 + 1), RGB(254, 255, 255)) << "near-white is drawn";
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), blue) << "outside the image nothing changes";
    EXPECT_EQ(layerdriver::captureBitmap(image).rgb, before.rgb) << "the image is restored";

    // The mask is reused, and the image can be selected again: deleting its context freed it.
    paintKeyed(canvas.dc, image, mask, 1, 1);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), blue);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 1), RGB(200, 10, 10));
    DeleteObject(mask);
    DeleteObject(image);
}

} // namespace
