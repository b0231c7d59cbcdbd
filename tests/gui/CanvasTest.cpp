/*
 * Checks Canvas and OffscreenCanvas drawing pixel by pixel on an in-memory surface. Each test
 * wraps the surface's device context in a Canvas, draws, and compares picture(legend) against the
 * expected rows, one string per row with one character per pixel. Other tests read the device
 * context's selected objects, read the driver's live GDI and context counts, or feed a button
 * snapshot through setInput.
 */
#include "gui/Canvas.h"
#include "gui/OffscreenCanvas.h"
#include "platform/driver/LayerDriver.h"
#include "support/MemoryCanvas.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using layertest::MemoryCanvas;

// One character a pixel: '.' white, '#' black, 'r' red, '?' anything else.
const std::map<COLORREF, char> legend{
    {layertest::white, '.'}, {layertest::black, '#'}, {layertest::red, 'r'}};

// An outline includes its right and bottom edges, 11 by 6 pixels for Rect(0, 0, 10, 5), while
// paintRect fills only the interior, columns 1 to 9 and rows 1 to 4. The braces end the Canvas
// before the picture is read.
TEST(Canvas, OutlineSurroundsTheFillExactly) {
    MemoryCanvas surface(13, 8);
    {
        Canvas canvas(nullptr, surface.dc, nullptr);
        canvas.setPenColor(colorRed);
        canvas.outlineRect(Rect(0, 0, 10, 5));
        canvas.setBrushColor(colorBlack);
        canvas.paintRect(Rect(0, 0, 10, 5));
    }
    const std::vector<std::string> expected = {
        "rrrrrrrrrrr..", //
        "r#########r..", //
        "r#########r..", //
        "r#########r..", //
        "r#########r..", //
        "rrrrrrrrrrr..", //
        ".............", //
        ".............",
    };
    EXPECT_EQ(surface.picture(legend), expected);
}

// paintRect fills from left + 1 to right - 1: Rect(1, 1, 2, 5) gives columns 2 to 1, which is
// none, and the third rect has no size at all.
TEST(Canvas, PaintRectOfOnePixelFillsNothing) {
    MemoryCanvas surface(6, 6);
    Canvas canvas(nullptr, surface.dc, nullptr);
    canvas.paintRect(Rect(1, 1, 2, 5));
    canvas.paintRect(Rect(1, 1, 5, 2));
    canvas.paintRect(Rect(3, 3, 3, 3));
    EXPECT_EQ(surface.picture(legend), std::vector<std::string>(6, "......"));
}

// Style values other than penDotted, here 2 and -1, draw solid. lineTo leaves out its end point,
// so a line to x 12 covers columns 0 to 11. The dotted case adds a solid segment over columns 12
// to 15 to show the pen draws solid again once the style returns to penSolid.
TEST(Canvas, OnlyStyleOneDrawsDotted) {
    const struct {
        int style;
        const char* row;
    } cases[] = {{penSolid, "############...."},
                 {penDotted, "###...###...####"},
                 {2, "############...."},
                 {-1, "############...."}};
    for (const auto& c : cases) {
        MemoryCanvas surface(16, 1);
        Canvas canvas(nullptr, surface.dc, nullptr);
        canvas.setPenColor(colorBlack);
        canvas.setPenStyle(c.style);
        canvas.moveTo(Point(0, 0));
        canvas.lineTo(Point(12, 0));
        if (c.style == penDotted) {
            canvas.setPenStyle(penSolid);
            canvas.moveTo(Point(12, 0));
            canvas.lineTo(Point(16, 0));
        }
        EXPECT_EQ(surface.picture(legend)[0], c.row) << c.style;
    }
}

TEST(Canvas, WriteTextLeavesTheBackgroundTransparent) {
    MemoryCanvas surface(60, 16);
    Canvas canvas(nullptr, surface.dc, nullptr);
    canvas.selectFont(fontSmall);
    canvas.setBrushColor(colorRed);
    canvas.setTextColor(colorBlack);
    canvas.writeText("88", Rect(0, 0, 60, 16), 1, alignLeft);
    // After the opaque write the context's background mode is transparent again.
    EXPECT_EQ(GetBkMode(surface.dc), TRANSPARENT);
    // The opaque text painted its background red.
    EXPECT_GT(surface.picture(legend)[8].find('r'), 0u);
}

// An alignment value the Canvas does not know, 5, draws exactly as alignLeft does.
TEST(Canvas, UnknownAlignmentIsLeftWithItsOnePixelShift) {
    std::vector<std::string> left, unknown;
    for (int align : {alignLeft, 5}) {
        MemoryCanvas surface(40, 14);
        Canvas canvas(nullptr, surface.dc, nullptr);
        canvas.selectFont(fontSmall);
        canvas.setTextColor(colorBlack);
        canvas.writeText("W", Rect(0, 0, 40, 14), 0, align);
        (align == alignLeft ? left : unknown) = surface.picture(legend);
    }
    EXPECT_EQ(left, unknown);
    // Nothing is drawn in column 0: the text starts one pixel in.
    for (const std::string& row : left) {
        EXPECT_EQ(row[0], '.');
    }
}

// Once the Canvas is gone the context has its first pen, brush and font back, and the GDI object
// count is unchanged, so the objects the Canvas made were deleted.
TEST(Canvas, RestoresTheObjectsTheDeviceContextHad) {
    MemoryCanvas surface(4, 4);
    HGDIOBJ pen = GetCurrentObject(surface.dc, OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(surface.dc, OBJ_BRUSH);
    HGDIOBJ font = GetCurrentObject(surface.dc, OBJ_FONT);
    const auto before = layerdriver::liveCounts();
    {
        Canvas canvas(nullptr, surface.dc, nullptr);
        canvas.selectFont(fontHuge);
        canvas.setPenWidth(3);
        canvas.setBrushColor(colorRed);
        EXPECT_NE(GetCurrentObject(surface.dc, OBJ_PEN), pen);
    }
    EXPECT_EQ(GetCurrentObject(surface.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(surface.dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(surface.dc, OBJ_FONT), font);
    EXPECT_EQ(layerdriver::liveCounts().gdiObjects, before.gdiObjects);
}

TEST(Canvas, SelectFontBuildsTheTableRowOrTheGivenSize) {
    MemoryCanvas surface(4, 4);
    Canvas canvas(nullptr, surface.dc, nullptr);
    const struct {
        FontId id;
        int size;
        LONG height;
        LONG weight;
    } cases[] = {{9, 0, -12, 700}, {fontMedium, 20, -20, 400}, {fontSmall, 0, -11, 400}};
    for (const auto& c : cases) {
        canvas.selectFont(c.id, c.size);
        LOGFONTA selected{};
        ASSERT_NE(GetObjectA(GetCurrentObject(surface.dc, OBJ_FONT), sizeof selected, &selected),
                  0);
        EXPECT_EQ(selected.lfHeight, c.height) << c.id;
        EXPECT_EQ(selected.lfWeight, c.weight) << c.id;
        EXPECT_STREQ(selected.lfFaceName, "Arial") << c.id;
    }
}

TEST(Canvas, PollsButtonsAndModifiersAsOneSet) {
    Canvas canvas(nullptr, nullptr, nullptr);
    layerdriver::InputSnapshot state;
    // The cases fit one bit per input: left 1, right 4, shift 8, control 16 and alt 32, so left
    // with shift gives 9 and left with alt gives 33.
    const struct {
        bool left, right, shift, control, alt;
        int expected;
    } cases[] = {{true, false, true, false, false, 9},
                 {true, false, false, false, true, 33},
                 {false, true, false, false, false, 4},
                 {true, false, false, true, false, 17},
                 {false, false, false, false, false, 0}};
    for (const auto& c : cases) {
        state.leftButton = c.left;
        state.rightButton = c.right;
        state.shift = c.shift;
        state.control = c.control;
        state.alt = c.alt;
        layerdriver::setInput(state);
        EXPECT_EQ(canvas.pollButtons(), c.expected);
    }
    // Clears the snapshot so later tests see no buttons held.
    layerdriver::setInput(layerdriver::InputSnapshot{});
}

TEST(OffscreenCanvas, BlitCopiesOnlyTheDestinationsSize) {
    MemoryCanvas surface(8, 4);
    Canvas screen(nullptr, surface.dc, nullptr);
    OffscreenCanvas offscreen(&screen, nullptr);
    // Built without a size, the offscreen canvas is 20 by 20.
    EXPECT_EQ(offscreen.getWidth(), 20);
    EXPECT_EQ(offscreen.getHeight(), 20);
    offscreen.setPenColor(colorRed);
    offscreen.moveTo(Point(2, 1));
    offscreen.lineTo(Point(8, 1));
    // Copies the offscreen pixels starting at (2, 1) into the 3 by 2 destination Rect(1, 1, 4, 3).
    // The red row lands in columns 1 to 3 of row 1 and the black below it in row 2, while the rest
    // of the screen stays white.
    offscreen.blitTo(&screen, Rect(1, 1, 4, 3), Point(2, 1));
    const std::vector<std::string> expected = {
        "........",
        ".rrr....",
        ".###....",
        "........",
    };
    EXPECT_EQ(surface.picture(legend), expected);
}

TEST(OffscreenCanvas, FreesItsContextAndBitmap) {
    MemoryCanvas surface(4, 4);
    Canvas screen(nullptr, surface.dc, nullptr);
    const auto before = layerdriver::liveCounts();
    {
        OffscreenCanvas offscreen(&screen, nullptr);
        // The offscreen canvas holds one device context of its own while it lives.
        EXPECT_EQ(layerdriver::liveCounts().deviceContexts, before.deviceContexts + 1);
    }
    const auto after = layerdriver::liveCounts();
    EXPECT_EQ(after.deviceContexts, before.deviceContexts);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
}

} // namespace
