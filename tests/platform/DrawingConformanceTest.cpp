// Pixel rules of the drawing calls: which pixels each call sets, and that nothing else changes.
#include "LayerTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace layertest;

namespace {

// Each colour the cases draw with gets one character, so canvas.picture can turn the bitmap into
// rows of text; here white is '.', black '#', red 'o' and blue 'b'.
const std::map<COLORREF, char> legend{{white, '.'}, {black, '#'}, {red, 'o'}, {blue, 'b'}};

// One drawing rule: a name for failure output and listings, a callback that draws on the prepared
// device context, and the expected picture, one string per row of the 12-wide, 7-high canvas.
struct DrawCase {
    const char* name;
    std::function<void(HDC)> draw;
    std::vector<std::string> expected;
};

// googletest finds this overload through argument-dependent lookup, so parameter listings print
// the case name instead of the struct's raw bytes.
void PrintTo(const DrawCase& c, std::ostream* out) {
    *out << c.name;
}

// The fixture has no state of its own; every DrawCase runs through the single TEST_P body below.
class DrawingRules : public ::testing::TestWithParam<DrawCase> {};

// Every case starts with a black one-pixel pen, a red brush and a blue opaque background.
TEST_P(DrawingRules, SetsExactlyThePixelsOfTheRule) {
    const DrawCase& c = GetParam();
    // The size must match the expected pictures (12 characters by 7 rows). Every pixel a case
    // leaves alone is expected to read as white ('.').
    MemoryCanvas canvas(12, 7);
    HPEN pen = CreatePen(PS_SOLID, 1, black);
    HBRUSH brush = CreateSolidBrush(red);
    // The previous pen and brush are kept so they can be selected back in before deletion, because
    // a pen or brush still selected into a DC cannot be deleted.
    HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    HGDIOBJ oldBrush = SelectObject(canvas.dc, brush);
    // The background colour shows only where a pen style leaves gaps and the mode is opaque, as
    // the dotted-pen cases expect with 'b'.
    SetBkColor(canvas.dc, blue);
    c.draw(canvas.dc);
    // The whole picture is compared, so one stray pixel anywhere on the canvas fails the case, not
    // only a wrong pixel on the shape.
    EXPECT_EQ(canvas.picture(legend), c.expected) << c.name;
    // SelectObject hands back whatever was selected last: the test pen, a pen from selectPen, or
    // the stock null pen. DeleteObject then frees that object.
    DeleteObject(SelectObject(canvas.dc, oldPen));
    DeleteObject(SelectObject(canvas.dc, oldBrush));
    // Cases that selected a stock object left the originals unselected but alive.
    DeleteObject(pen);
    DeleteObject(brush);
}

// The new black pen stays selected in the DC. The pen it replaces is deleted at once; the new one
// is freed when the test body selects the old pen back in and deletes what it gets back.
void selectPen(HDC dc, int style, int width) {
    DeleteObject(SelectObject(dc, CreatePen(style, width, black)));
}

INSTANTIATE_TEST_SUITE_P(
    Conformance, DrawingRules,
    ::testing::Values(
        DrawCase{"line leaves out its end point",
                 [](HDC dc) {
                     // The line from (1,1) to (5,1) sets x = 1..4, which gives four '#'. The end
                     // point (5,1) stays white.
                     MoveToEx(dc, 1, 1, nullptr);
                     LineTo(dc, 5, 1);
                 },
                 {
                     "............",
                     ".####.......",
                     "............",
                     "............",
                     "............",
                     "............",
                     "............",
                 }},
        DrawCase{"vertical line leaves out its end point",
                 [](HDC dc) {
                     // The line from (2,0) to (2,4) covers rows 0..3. Row 4 is the excluded end
                     // point.
                     MoveToEx(dc, 2, 0, nullptr);
                     LineTo(dc, 2, 4);
                 },
                 {
                     "..#.........",
                     "..#.........",
                     "..#.........",
                     "..#.........",
                     "............",
                     "............",
                     "............",
                 }},
        DrawCase{"diagonal line",
                 [](HDC dc) {
                     // One pixel per step: (0,0), (1,1), (2,2) and (3,3) are set, but (4,4) is
                     // not.
                     MoveToEx(dc, 0, 0, nullptr);
                     LineTo(dc, 4, 4);
                 },
                 {
                     "#...........",
                     ".#..........",
                     "..#.........",
                     "...#........",
                     "............",
                     "............",
                     "............",
                 }},
        DrawCase{"polyline leaves out only its last point",
                 [](HDC dc) {
                     // The first segment draws (1,1)..(3,1), and the second starts at (4,1) and
                     // draws down to (4,3). Only the final point (4,4) is missing, so the corner
                     // where the two segments meet is drawn.
                     const POINT points[] = {{1, 1}, {4, 1}, {4, 4}};
                     Polyline(dc, points, 3);
                 },
                 {
                     "............",
                     ".####.......",
                     "....#.......",
                     "....#.......",
                     "............",
                     "............",
                     "............",
                 }},
        DrawCase{"FillRect covers left..right-1 and top..bottom-1",
                 [](HDC dc) {
                     // FillRect uses the brush passed to it, not the selected one. RECT{1,1,4,3}
                     // covers columns 1..3 and rows 1..2, so the picture has three 'o' in each of
                     // two rows.
                     const RECT r{1, 1, 4, 3};
                     HBRUSH b = CreateSolidBrush(red);
                     FillRect(dc, &r, b);
                     DeleteObject(b);
                 },
                 {
                     "............",
                     ".ooo........",
                     ".ooo........",
                     "............",
                     "............",
                     "............",
                     "............",
                 }},
        DrawCase{"outline of (0,0,10,5) surrounds the fill (1,1,10,5) exactly",
                 [](HDC dc) {
                     // Each LineTo leaves out its end point, but the next segment starts there,
                     // and the closing LineTo(0,0) ends on the pixel the first segment began with.
                     // So all four corners are set and the outline spans columns 0..10 and rows
                     // 0..5. The fill (1,1,10,5) then covers columns 1..9 and rows 1..4, which is
                     // exactly the inside.
                     MoveToEx(dc, 0, 0, nullptr);
                     LineTo(dc, 10, 0);
                     LineTo(dc, 10, 5);
                     LineTo(dc, 0, 5);
                     LineTo(dc, 0, 0);
                     const RECT inside{1, 1, 10, 5};
                     HBRUSH b = CreateSolidBrush(red);
                     FillRect(dc, &inside, b);
                     DeleteObject(b);
                 },
                 {
                     "###########.",
                     "#ooooooooo#.",
                     "#ooooooooo#.",
                     "#ooooooooo#.",
                     "#ooooooooo#.",
                     "###########.",
                     "............",
                 }},
        DrawCase{"polygon with the null pen is filled only, right and bottom edges outside",
                 [](HDC dc) {
                     // The stock null pen replaces the test pen, which stays alive and is deleted
                     // at the end of the test body. The fill covers x 2..7 and y 1..3: the
                     // vertices at x = 8 and y = 4 lie on the excluded right and bottom edges.
                     SelectObject(dc, GetStockObject(NULL_PEN));
                     const POINT points[] = {{2, 1}, {8, 1}, {8, 4}, {2, 4}};
                     Polygon(dc, points, 4);
                 },
                 {
                     "............",
                     "..oooooo....",
                     "..oooooo....",
                     "..oooooo....",
                     "............",
                     "............",
                     "............",
                 }},
        DrawCase{"polygon is filled with the brush and outlined through every vertex",
                 [](HDC dc) {
                     // The closed outline passes through all four vertices and covers columns 2..8
                     // and rows 1..4. The brush shows only at columns 3..7 in rows 2..3.
                     const POINT points[] = {{2, 1}, {8, 1}, {8, 4}, {2, 4}};
                     Polygon(dc, points, 4);
                 },
                 {
                     "............",
                     "..#######...",
                     "..#ooooo#...",
                     "..#ooooo#...",
                     "..#######...",
                     "............",
                     "............",
                 }},
        DrawCase{"dotted pen: three on, three off, gaps in the background colour when opaque",
                 [](HDC dc) {
                     // The line runs from x = 0 to the excluded end point 12, so all 12 columns
                     // are covered by two full periods of three on and three off. The gaps take
                     // the blue background colour because opaque is the default background mode.
                     selectPen(dc, PS_DOT, 1);
                     MoveToEx(dc, 0, 1, nullptr);
                     LineTo(dc, 12, 1);
                 },
                 {
                     "............",
                     "###bbb###bbb",
                     "............",
                     "............",
                     "............",
                     "............",
                     "............",
                 }},
        DrawCase{"dotted pen leaves its gaps alone when transparent",
                 [](HDC dc) {
                     selectPen(dc, PS_DOT, 1);
                     // In transparent mode the gaps keep the canvas white instead of taking the
                     // blue background colour.
                     SetBkMode(dc, TRANSPARENT);
                     MoveToEx(dc, 0, 1, nullptr);
                     LineTo(dc, 12, 1);
                 },
                 {
                     "............",
                     "###...###...",
                     "............",
                     "............",
                     "............",
                     "............",
                     "............",
                 }},
        DrawCase{"null pen draws no line",
                 [](HDC dc) {
                     // With the null pen the line sets no pixel, so the whole canvas must stay
                     // white.
                     SelectObject(dc, GetStockObject(NULL_PEN));
                     MoveToEx(dc, 0, 1, nullptr);
                     LineTo(dc, 12, 1);
                 },
                 {
                     "............",
                     "............",
                     "............",
                     "............",
                     "............",
                     "............",
                     "............",
                 }},
        DrawCase{"lines are clipped to the bitmap, even from far outside",
                 [](HDC dc) {
                     // Both lines start and end far outside the canvas, yet the expected picture
                     // has row 2 and column 3 set across the whole canvas, so clipping must keep
                     // the part that crosses it.
                     MoveToEx(dc, INT_MIN + 1, 2, nullptr);
                     LineTo(dc, INT_MAX, 2);
                     MoveToEx(dc, 3, -2000000000, nullptr);
                     LineTo(dc, 3, 2000000000);
                 },
                 {
                     "...#........",
                     "...#........",
                     "############",
                     "...#........",
                     "...#........",
                     "...#........",
                     "...#........",
                 }},
        DrawCase{"FillRect with extreme coordinates fills the whole bitmap",
                 [](HDC dc) {
                     // The rectangle contains the whole canvas, so all 84 pixels become red.
                     const RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
                     HBRUSH b = CreateSolidBrush(red);
                     FillRect(dc, &r, b);
                     DeleteObject(b);
                 },
                 {
                     "oooooooooooo",
                     "oooooooooooo",
                     "oooooooooooo",
                     "oooooooooooo",
                     "oooooooooooo",
                     "oooooooooooo",
                     "oooooooooooo",
                 }},
        DrawCase{"reversed or empty FillRect fills nothing",
                 [](HDC dc) {
                     // The reversed rectangle has right < left and bottom < top. The flat one has
                     // top == bottom, so its height is zero. Neither sets a pixel.
                     const RECT reversed{5, 5, 1, 1}, flat{1, 1, 5, 1};
                     HBRUSH b = CreateSolidBrush(red);
                     FillRect(dc, &reversed, b);
                     FillRect(dc, &flat, b);
                     DeleteObject(b);
                 },
                 {
                     "............",
                     "............",
                     "............",
                     "............",
                     "............",
                     "............",
                     "............",
                 }}),
    [](const ::testing::TestParamInfo<DrawCase>& info) {
        // The names use the case index so each one stays a valid test name whatever characters the
        // descriptions contain.
        return "case" + std::to_string(info.index);
    });

// ---- Ellipses, arcs and pies: bounding-box, symmetry and sector properties ----

struct Bounds {
    // The starting values are inverted so the first matching pixel sets all four sides. If no
    // pixel matches, left stays above right.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};

// Scans every pixel of the given width × height with GetPixel and widens the box for each exact
// colour match; the caller passes the canvas size.
Bounds boundsOf(const MemoryCanvas& canvas, int width, int height, COLORREF color) {
    Bounds b;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (GetPixel(canvas.dc, x, y) == color) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        }
    }
    return b;
}

// googletest builds a fresh fixture for each test: a 20×20 canvas with a black one-pixel pen and a
// red brush selected.
class Shapes : public ::testing::Test {
protected:
    Shapes() : canvas(20, 20) {
        pen = CreatePen(PS_SOLID, 1, black);
        brush = CreateSolidBrush(red);
        oldPen = SelectObject(canvas.dc, pen);
        oldBrush = SelectObject(canvas.dc, brush);
    }
    // The originals are selected back first so the pen and brush are no longer in the DC when they
    // are deleted. Tests that switched to a stock object have already unselected them.
    ~Shapes() override {
        SelectObject(canvas.dc, oldPen);
        SelectObject(canvas.dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    MemoryCanvas canvas;
    HPEN pen;
    HBRUSH brush;
    HGDIOBJ oldPen, oldBrush;
};

// The box (2,3,15,12) excludes its right and bottom edges, so the fill spans columns 2..14 and
// rows 3..11. Without a pen, only red pixels are drawn.
TEST_F(Shapes, EllipseFillsItsBoxWithoutTheRightAndBottomEdgesAndIsSymmetric) {
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    Ellipse(canvas.dc, 2, 3, 15, 12);
    const Bounds b = boundsOf(canvas, 20, 20, red);
    EXPECT_EQ(b.left, 2);
    EXPECT_EQ(b.right, 14);
    EXPECT_EQ(b.top, 3);
    EXPECT_EQ(b.bottom, 11);
    // Column x mirrors to 16 − x (2 ↔ 14) and row y mirrors to 14 − y (3 ↔ 11). The vertical
    // mirror is checked only inside the box rows, so the mirrored row stays on the canvas.
    for (int y = 0; y < 20; ++y) {
        for (int x = 2; x <= 14; ++x) {
            EXPECT_EQ(GetPixel(canvas.dc, x, y), GetPixel(canvas.dc, 16 - x, y)) << x << "," << y;
            if (y >= 3 && y <= 11) {
                EXPECT_EQ(GetPixel(canvas.dc, x, y), GetPixel(canvas.dc, x, 14 - y))
                    << x << "," << y;
            }
        }
    }
    EXPECT_EQ(GetPixel(canvas.dc, 2, 3), white) << "corners lie outside the ellipse";
    EXPECT_EQ(canvas.count(black), 0);
}

// Row 7 = (3+11)/2 and column 8 = (2+14)/2 are the box middles, so the four black probes are the
// outline's extreme points and (8,7) is the centre.
TEST_F(Shapes, EllipseIsOutlinedWithThePenAndFilledWithTheBrush) {
    Ellipse(canvas.dc, 2, 3, 15, 12);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 7), black);
    EXPECT_EQ(GetPixel(canvas.dc, 14, 7), black);
    EXPECT_EQ(GetPixel(canvas.dc, 8, 3), black);
    EXPECT_EQ(GetPixel(canvas.dc, 8, 11), black);
    EXPECT_EQ(GetPixel(canvas.dc, 8, 7), red);
    // The outline takes the outermost columns, so the red fill must start strictly inside them.
    const Bounds outline = boundsOf(canvas, 20, 20, black);
    EXPECT_EQ(outline.left, 2);
    EXPECT_EQ(outline.right, 14);
    const Bounds fill = boundsOf(canvas, 20, 20, red);
    EXPECT_GT(fill.left, 2);
    EXPECT_LT(fill.right, 14);
}

// The reference canvas draws only an outline, using the null brush and the stock black pen. Both
// are stock objects, so nothing needs deleting.
TEST_F(Shapes, ArcWithEqualStartAndEndDrawsTheWholeOutline) {
    MemoryCanvas reference(20, 20);
    SelectObject(reference.dc, GetStockObject(NULL_BRUSH));
    SelectObject(reference.dc, GetStockObject(BLACK_PEN));
    Ellipse(reference.dc, 0, 0, 11, 6);
    // The start and end radials are both (5,0), so the arc closes on itself and must match the
    // reference outline pixel for pixel.
    Arc(canvas.dc, 0, 0, 11, 6, 5, 0, 5, 0);
    EXPECT_EQ(canvas.picture(legend), reference.picture(legend));
    // A box with right + 1 and bottom + 1, as an outline of (0,0,10,5) uses, covers columns 0..10.
    const Bounds b = boundsOf(canvas, 20, 20, black);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 10);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, 5);
    // The red brush is selected, yet an arc must leave no red pixel.
    EXPECT_EQ(canvas.count(red), 0) << "an arc is never filled";
}

TEST_F(Shapes, ArcRunsCounterClockwiseFromStartToEnd) {
    // East radial to north radial: the upper right quarter only.
    Arc(canvas.dc, 0, 0, 19, 19, 19, 9, 9, 0);
    // The box (0,0,19,19) has its centre at (9,9) and its last column at 18. The quarter from east
    // to north stays right of column 9 and above row 10, and reaches the right edge and the top.
    Bounds b = boundsOf(canvas, 20, 20, black);
    EXPECT_GE(b.left, 9);
    EXPECT_LE(b.bottom, 10);
    EXPECT_EQ(b.right, 18);
    EXPECT_EQ(b.top, 0);
    // North to east the other way round: three quarters, through the lower left.
    canvas.clear(white);
    // With the start and end swapped, the counter-clockwise sweep from north to east passes
    // through west and south. It therefore reaches column 0 and row 18, while (16,3) in the upper
    // right stays untouched.
    Arc(canvas.dc, 0, 0, 19, 19, 9, 0, 19, 9);
    b = boundsOf(canvas, 20, 20, black);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.bottom, 18);
    EXPECT_EQ(GetPixel(canvas.dc, 16, 3), white) << "the upper right quarter stays empty";
}

TEST_F(Shapes, PieWithNullPenFillsOnlyItsSector) {
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    // The same sector as the first arc, with only the brush drawing: (13,5) lies inside the
    // upper-right quarter and (5,13) lies in the opposite quarter.
    Pie(canvas.dc, 0, 0, 19, 19, 19, 9, 9, 0);
    const Bounds b = boundsOf(canvas, 20, 20, red);
    EXPECT_GE(b.left, 9);
    EXPECT_LE(b.bottom, 10);
    EXPECT_EQ(GetPixel(canvas.dc, 13, 5), red);
    EXPECT_EQ(GetPixel(canvas.dc, 5, 13), white);
    EXPECT_EQ(canvas.count(black), 0);
}

TEST_F(Shapes, PieWithPenOutlinesArcAndRadii) {
    // Radii run from the centre (9,9): (14,9) lies on the one toward the east start point, and
    // (9,4) on the one toward the north end point.
    Pie(canvas.dc, 0, 0, 19, 19, 19, 9, 9, 0);
    EXPECT_EQ(GetPixel(canvas.dc, 14, 9), black) << "east radius";
    EXPECT_EQ(GetPixel(canvas.dc, 9, 4), black) << "north radius";
    EXPECT_EQ(GetPixel(canvas.dc, 13, 5), red);
}

TEST_F(Shapes, PolygonUsesTheAlternateFillRule) {
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    // The five points, taken in order, cross each other to form a star. Under alternate filling
    // the central region is crossed twice and stays unfilled, while the tips are crossed once and
    // filled.
    const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    Polygon(canvas.dc, star, 5);
    EXPECT_EQ(GetPixel(canvas.dc, 10, 3), red) << "a point of the star";
    EXPECT_EQ(GetPixel(canvas.dc, 10, 11), white) << "the centre is enclosed twice";
}

TEST_F(Shapes, WidePenCoversItsWidthAcrossTheLine) {
    HPEN wide = CreatePen(PS_SOLID, 3, black);
    // The one-pixel pen is selected back before the wide pen is deleted, because a selected pen
    // cannot be deleted.
    SelectObject(canvas.dc, wide);
    MoveToEx(canvas.dc, 4, 10, nullptr);
    LineTo(canvas.dc, 14, 10);
    SelectObject(canvas.dc, pen);
    DeleteObject(wide);
    // A width of 3 centred on y = 10 covers rows 9..11 from x = 4 to 13, leaving out the end point
    // 14. Rows 8 and 12 stay white across the whole canvas.
    for (int x = 4; x < 14; ++x) {
        for (int y = 9; y <= 11; ++y) {
            EXPECT_EQ(GetPixel(canvas.dc, x, y), black) << x << "," << y;
        }
    }
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(GetPixel(canvas.dc, x, 8), white);
        EXPECT_EQ(GetPixel(canvas.dc, x, 12), white);
    }
}

TEST_F(Shapes, ShapesFarOutsideAreClippedSafely) {
    // The box contains the whole canvas, so the fill covers all 20 × 20 = 400 pixels.
    Ellipse(canvas.dc, INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
    EXPECT_EQ(canvas.count(red), 400);
    // These calls are only required not to fail. The polygon and polyline with extreme vertices
    // must still return TRUE.
    Arc(canvas.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 5, 5);
    Pie(canvas.dc, -100000, -100000, 100000, 100000, INT_MAX, 0, 0, INT_MIN);
    const POINT far[] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}};
    EXPECT_TRUE(Polygon(canvas.dc, far, 3));
    EXPECT_TRUE(Polyline(canvas.dc, far, 3));
}

TEST(Pixels, SetPixelAndGetPixelStayInsideTheBitmap) {
    // A 4×3 bitmap has valid x 0..3 and y 0..2, so (3,2) is the last pixel while (4,0), (-1,0) and
    // (0,3) are outside.
    MemoryCanvas canvas(4, 3);
    EXPECT_EQ(SetPixel(canvas.dc, 3, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(canvas.dc, 3, 2), RGB(10, 20, 30));
    EXPECT_EQ(SetPixel(canvas.dc, 4, 0, red), CLR_INVALID);
    EXPECT_EQ(SetPixel(canvas.dc, -1, 0, red), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 3), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc, INT_MIN, INT_MAX), CLR_INVALID);
    // The rejected SetPixel calls must not have written red anywhere.
    EXPECT_EQ(canvas.count(red), 0);
}

TEST(Pixels, ColoursDrawnIntoAMonochromeBitmapBecomeBlackOrWhite) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A bitmap with one plane and one bit per pixel can hold only two colours. SetPixel returns
    // the colour actually stored, so near-white comes back as white and near-black as black.
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, mono);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(250, 250, 250)), white);
    EXPECT_EQ(SetPixel(dc, 1, 0, RGB(20, 20, 20)), black);
    // The old bitmap is selected back so the monochrome one can be deleted before the DC.
    SelectObject(dc, old);
    DeleteObject(mono);
    DeleteDC(dc);
}

} // namespace
