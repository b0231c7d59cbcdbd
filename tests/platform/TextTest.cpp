// Text through outline fonts: sizes, alignment, clipping and background painting.
#include "LayerTestSupport.h"
#include "platform/drawing/TextRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace layertest;

namespace {

HFONT makeFont(LONG height, LONG weight = FW_NORMAL, const char* face = "Arial",
               BYTE pitchAndFamily = FF_SWISS | VARIABLE_PITCH, BYTE quality = DEFAULT_QUALITY) {
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWeight = weight;
    description.lfCharSet = ANSI_CHARSET;
    description.lfOutPrecision = OUT_STRING_PRECIS;
    description.lfClipPrecision = CLIP_STROKE_PRECIS;
    description.lfQuality = quality;
    description.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&description);
}

SIZE extentOf(HDC dc, HFONT font, const char* text) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size));
    SelectObject(dc, old);
    return size;
}

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

Ink inkOf(const MemoryCanvas& canvas, int width, int height, COLORREF background) {
    Ink ink;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (GetPixel(canvas.dc, x, y) != background) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

TEST(TextMetrics, NegativeHeightIsCharacterHeightAndPositiveIsCellHeight) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT character = makeFont(-20);
    HFONT cell = makeFont(20);
    const SIZE byCharacter = extentOf(dc, character, "Hg");
    const SIZE byCell = extentOf(dc, cell, "Hg");
    EXPECT_EQ(byCell.cy, 20);
    EXPECT_GT(byCharacter.cy, 20) << "the cell adds internal leading to the character height";
    EXPECT_LT(byCharacter.cy, 26);
    EXPECT_GT(byCharacter.cx, byCell.cx);
    DeleteObject(character);
    DeleteObject(cell);
    DeleteDC(dc);
}

// Cell heights of character heights as the system reports them for Arial: the scaled ascent and
// descent are each rounded to the nearest pixel. Vertically centred text depends on them.
TEST(TextMetrics, CharacterHeightsGiveTheSystemsCellHeights) {
    HDC dc = CreateCompatibleDC(nullptr);
    const struct {
        LONG height;
        LONG cell;
    } cases[] = {{-11, 12}, {-12, 14}, {-18, 20}};
    for (const auto& c : cases) {
        HFONT font = makeFont(c.height);
        EXPECT_EQ(extentOf(dc, font, "Hg").cy, c.cell) << "height " << c.height;
        DeleteObject(font);
    }
    DeleteDC(dc);
}

// Fonts made and deleted at ever new sizes leave only a few faces open, and a face's glyph cache
// stays within its budget however large its glyphs.
TEST(TextCaches, StayBoundedAcrossSizes) {
    HDC dc = CreateCompatibleDC(nullptr);
    for (LONG height = -40; height > -80; --height) {
        HFONT font = makeFont(height);
        EXPECT_GT(extentOf(dc, font, "Sized text").cx, 0);
        DeleteObject(font);
    }
    EXPECT_LE(layerdriver::liveCounts().fontFaces, 16u) << "only recently used faces stay open";
    DeleteDC(dc);

    win32layer::FontResolver resolver;
    LOGFONTA huge{};
    huge.lfHeight = -2048;
    std::strcpy(huge.lfFaceName, "Arial");
    const std::shared_ptr<win32layer::FontFace> face = resolver.resolve(huge);
    ASSERT_NE(face, nullptr);
    std::vector<int> advances;
    for (int c = 32; c < 256; ++c) {
        advances.push_back(face->glyph(static_cast<unsigned char>(c)).advance);
    }
    EXPECT_LE(face->cachedBytes(), win32layer::FontFace::glyphCacheBudget);
    for (int c = 32; c < 256; ++c) {
        EXPECT_EQ(face->glyph(static_cast<unsigned char>(c)).advance,
                  advances[static_cast<std::size_t>(c - 32)])
            << "glyphs beyond the budget render the same again";
    }
}

TEST(TextMetrics, WidthsFollowTheTextTheWeightAndTheFace) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT regular = makeFont(-50);
    HFONT bold = makeFont(-50, FW_BOLD);
    EXPECT_GT(extentOf(dc, regular, "WWWW").cx, extentOf(dc, regular, "iiii").cx);
    EXPECT_GT(extentOf(dc, bold, "Mid Side").cx, extentOf(dc, regular, "Mid Side").cx);
    EXPECT_EQ(extentOf(dc, regular, "").cx, 0);
    // Arial stands for a face with Arial's metrics: "0" is 0.556 em wide there.
    HFONT large = makeFont(-100);
    EXPECT_NEAR(extentOf(dc, large, "0").cx, 56, 1);
    HFONT small = makeFont(-9, FW_NORMAL, "Small Fonts");
    HFONT symbol = makeFont(-13, FW_NORMAL, "Symbol");
    EXPECT_GT(extentOf(dc, small, "abc").cx, 0);
    EXPECT_GT(extentOf(dc, symbol, "abc").cx, 0);
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "x", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "x", 1, &size));
    for (HFONT font : {regular, bold, large, small, symbol}) {
        DeleteObject(font);
    }
    DeleteDC(dc);
}

std::vector<std::string> rendered(const char* face, BYTE family, const char* text) {
    MemoryCanvas canvas(40, 40, black);
    HFONT font = makeFont(-30, FW_NORMAL, face, family);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    SetTextColor(canvas.dc, white);
    SetBkMode(canvas.dc, TRANSPARENT);
    RECT rect{0, 0, 40, 40};
    DrawTextA(canvas.dc, text, -1, &rect, DT_LEFT | DT_TOP | DT_SINGLELINE);
    SelectObject(canvas.dc, old);
    DeleteObject(font);
    std::vector<std::string> rows;
    for (int y = 0; y < 40; ++y) {
        std::string row;
        for (int x = 0; x < 40; ++x) {
            row += static_cast<char>('0' + (GetPixel(canvas.dc, x, y) & 0xFF) / 32);
        }
        rows.push_back(row);
    }
    return rows;
}

// The names the system has a face for keep it whatever the family setting; names it has none
// for, such as the toolkit's "Small Fonts" and "Symbol", take their family's face (as the
// system draws them: Symbol's letters stay Latin).
TEST(TextFaces, NamesAndFamilySettingsChooseTheSystemsFaces) {
    constexpr BYTE swiss = FF_SWISS | VARIABLE_PITCH;
    constexpr BYTE roman = FF_ROMAN | VARIABLE_PITCH;
    constexpr BYTE modern = FF_MODERN | FIXED_PITCH;
    const struct {
        const char* face;
        BYTE family;
        const char* drawnAs;
    } cases[] = {
        {"Arial", roman, "Liberation Sans"},
        {"ARIAL", FF_DONTCARE, "Liberation Sans"},
        {"Times New Roman", swiss, "Liberation Serif"},
        {"Courier New", roman, "Liberation Mono"},
        {"Small Fonts", swiss, "Liberation Sans"},
        {"Small Fonts", roman, "Liberation Serif"},
        {"Small Fonts", modern, "Liberation Mono"},
        {"Symbol", FF_DECORATIVE | DEFAULT_PITCH, "Liberation Sans"},
        {"No Such Face", FF_SCRIPT, "Liberation Sans"},
        {"DejaVu Serif", swiss, "DejaVu Serif"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rendered(c.face, c.family, "Rag"), rendered(c.drawnAs, swiss, "Rag"))
            << c.face << " with family " << static_cast<int>(c.family);
    }
    EXPECT_NE(rendered("Arial", swiss, "Rag"), rendered("Liberation Serif", swiss, "Rag"));
    EXPECT_EQ(win32layer::faceFamilyFor("Symbol", FF_ROMAN, false), "Liberation Serif");
    EXPECT_EQ(win32layer::faceFamilyFor("Symbol", FF_ROMAN, true), "Symbol")
        << "an installed face of the name stands for itself";
    EXPECT_EQ(win32layer::faceFamilyFor("Arial", FF_ROMAN, true), "Liberation Sans");
}

// The system's choice per size from the face's gasp flags (1 grid-fit, 2 smooth; negative: no
// table) and the font's quality.
TEST(TextGlyphs, GaspFlagsAndQualityChooseBilevelOrSmoothed) {
    using win32layer::GlyphStyle;
    const struct {
        int gasp;
        BYTE quality;
        GlyphStyle style;
    } cases[] = {
        {1, DEFAULT_QUALITY, GlyphStyle::bilevel},
        {3, DEFAULT_QUALITY, GlyphStyle::smoothed},
        {2, DEFAULT_QUALITY, GlyphStyle::smoothed},
        {0, DEFAULT_QUALITY, GlyphStyle::bilevel},
        {-1, DEFAULT_QUALITY, GlyphStyle::smoothed},
        {1, ANTIALIASED_QUALITY, GlyphStyle::bilevel},
        {3, NONANTIALIASED_QUALITY, GlyphStyle::bilevel},
        {3, PROOF_QUALITY, GlyphStyle::smoothed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win32layer::glyphStyleFor(c.gasp, c.quality), c.style)
            << "gasp " << c.gasp << " quality " << static_cast<int>(c.quality);
    }
}

// Arial's face draws regular text bilevel from 9 to 17 pixels and smoothed from 18, bold text
// smoothed from 11: the drawn text has two colours, or many of the system's shades between them.
TEST(TextGlyphs, DrawnTextHasTwoColoursOnlyWhereTheFaceIsBilevel) {
    const struct {
        LONG height;
        LONG weight;
        BYTE quality;
        bool smoothed;
    } cases[] = {
        {-11, FW_NORMAL, DEFAULT_QUALITY, false}, {-17, FW_NORMAL, DEFAULT_QUALITY, false},
        {-18, FW_NORMAL, DEFAULT_QUALITY, true},  {-10, FW_BOLD, DEFAULT_QUALITY, false},
        {-11, FW_BOLD, DEFAULT_QUALITY, true},    {-20, FW_NORMAL, NONANTIALIASED_QUALITY, false},
    };
    for (const auto& c : cases) {
        MemoryCanvas canvas(300, 30, white);
        HFONT font = makeFont(c.height, c.weight, "Arial", FF_SWISS | VARIABLE_PITCH, c.quality);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        SetTextColor(canvas.dc, black);
        SetBkMode(canvas.dc, TRANSPARENT);
        RECT rect{0, 0, 300, 30};
        DrawTextA(canvas.dc, "0.0dB -6.0dB Mid Side Gallery AaGgWw 0123456789", -1, &rect,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        SelectObject(canvas.dc, old);
        DeleteObject(font);
        std::set<COLORREF> colours;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 300; ++x) {
                colours.insert(GetPixel(canvas.dc, x, y));
            }
        }
        const std::string context =
            "height " + std::to_string(c.height) + " weight " + std::to_string(c.weight);
        if (!c.smoothed) {
            EXPECT_EQ(colours.size(), 2u) << context;
            continue;
        }
        EXPECT_GE(colours.size(), 15u) << context;
        // Smoothed ink blends with the system's gamma: half the ink on white is 189, not 127,
        // and the faintest level (248) draws nothing.
        EXPECT_TRUE(colours.count(RGB(189, 189, 189))) << context;
        EXPECT_FALSE(colours.count(RGB(248, 248, 248))) << context;
    }
}

// The shades the system draws smoothed Arial at 20 pixels in, grey on grey, as measured on its
// drawing (each list holds the text's own colour and levels 2 to 15 of ink over the ground).
TEST(TextGlyphs, SmoothedInkTakesTheSystemsShades) {
    const struct {
        int text;
        int ground;
        std::set<int> shades;
    } cases[] = {
        {255, 0, {104, 124, 140, 154, 167, 178, 189, 199, 208, 217, 225, 233, 240, 248, 255}},
        {0, 128, {0, 38, 52, 62, 70, 77, 83, 89, 94, 99, 104, 108, 112, 116, 120}},
        {128, 255, {128, 166, 179, 189, 197, 204, 211, 216, 222, 227, 231, 236, 240, 244, 247}},
        {255, 128, {180, 190, 198, 205, 212, 217, 223, 228, 232, 237, 241, 245, 248, 252, 255}},
    };
    for (const auto& c : cases) {
        const COLORREF ground = RGB(c.ground, c.ground, c.ground);
        MemoryCanvas canvas(300, 30, ground);
        HFONT font = makeFont(-20);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        SetTextColor(canvas.dc, RGB(c.text, c.text, c.text));
        SetBkMode(canvas.dc, TRANSPARENT);
        RECT rect{0, 0, 300, 30};
        DrawTextA(canvas.dc, "Gg 0.0dB Mid Side WwAa", -1, &rect,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        SelectObject(canvas.dc, old);
        DeleteObject(font);
        std::set<int> drawn;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 300; ++x) {
                const COLORREF pixel = GetPixel(canvas.dc, x, y);
                if (pixel != ground) {
                    drawn.insert(GetRValue(pixel));
                }
            }
        }
        EXPECT_EQ(drawn, c.shades) << "text " << c.text << " on " << c.ground;
    }
}

class DrawText : public ::testing::Test {
protected:
    DrawText() : canvas(80, 30, black) {
        font = makeFont(-12);
        old = SelectObject(canvas.dc, font);
        SetTextColor(canvas.dc, white);
        SetBkMode(canvas.dc, TRANSPARENT);
    }
    ~DrawText() override {
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
    Ink draw(const char* text, RECT rect, UINT format) {
        canvas.clear(black);
        DrawTextA(canvas.dc, text, -1, &rect, format);
        return inkOf(canvas, 80, 30, black);
    }
    MemoryCanvas canvas;
    HFONT font;
    HGDIOBJ old;
};

TEST_F(DrawText, AlignsLeftCentreAndRightWithinTheRectangle) {
    const RECT rect{10, 5, 70, 25};
    const Ink left = draw("-6.0dB", rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    const Ink centre = draw("-6.0dB", rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const Ink right = draw("-6.0dB", rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    ASSERT_TRUE(left.any() && centre.any() && right.any());
    EXPECT_LE(left.left, 12);
    EXPECT_GE(right.right, 66);
    EXPECT_LE(right.right, 69);
    EXPECT_NEAR((centre.left + centre.right) / 2.0, 39.5, 2.0);
    EXPECT_NEAR((centre.top + centre.bottom) / 2.0, 14.5, 2.5) << "vertically centred";
    EXPECT_EQ(left.right - left.left, right.right - right.left);
}

// Where the system draws the gallery's text entry: "Gallery" in Arial at 12 pixels, centred in its
// box by the extent the system measures (39 pixels, the greyscale-hinted advances), although the
// bilevel glyphs advance only 38 ("y" is a pixel narrower). In the entry's 90-pixel box the
// system's ink spans columns 26 to 62; in this 80-pixel one that is 21 to 57.
TEST_F(DrawText, CentresByTheMeasuredExtentAsTheSystemDoes) {
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, "Gallery", 7, &size));
    EXPECT_EQ(size.cx, 39);
    const Ink gallery = draw("Gallery", {0, 2, 80, 20}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(gallery.left, 21);
    EXPECT_EQ(gallery.right, 57);
    const Ink right = draw("Mid", {0, 2, 80, 20}, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(right.right, 77) << "placed by its measured 20 pixels, not the 19 it advances";
}

// A centred line is placed half the box down less half its cell, each halved on its own.
TEST_F(DrawText, CentresOddCellsInEvenBoxesHalfAPixelLower) {
    const struct {
        LONG height; // cell 15 (ascent 12) for 13 pixels, 14 (ascent 11) for 12
        int boxHeight;
        int baseline;
    } cases[] = {{-13, 30, 20}, {-13, 29, 19}, {-12, 30, 19}, {-12, 29, 18}};
    for (const auto& c : cases) {
        HFONT font = makeFont(c.height);
        HGDIOBJ previous = SelectObject(canvas.dc, font);
        const Ink ink = draw("H", {0, 0, 80, c.boxHeight}, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        EXPECT_EQ(ink.bottom + 1, c.baseline) << "height " << c.height << " box " << c.boxHeight;
        SelectObject(canvas.dc, previous);
        DeleteObject(font);
    }
}

// Ink beyond the line's cell is not drawn, even without clipping: bold Arial at 10 pixels has a
// cell of 11 rows, and its bilevel "g" would reach a row further down.
TEST_F(DrawText, CutsInkOffAtTheBottomOfTheCell) {
    HFONT bold = makeFont(-10, FW_BOLD);
    HGDIOBJ previous = SelectObject(canvas.dc, bold);
    const Ink ink = draw("g", {0, 0, 80, 30}, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(ink.bottom, 10);
    SelectObject(canvas.dc, previous);
    DeleteObject(bold);
}

TEST_F(DrawText, ClipsToTheRectangleUnlessAskedNotTo) {
    const RECT narrow{10, 5, 20, 25};
    const Ink clipped = draw("Wide text here", narrow, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    EXPECT_GE(clipped.left, 10);
    EXPECT_LE(clipped.right, 19);
    const Ink unclipped =
        draw("Wide text here", narrow, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(unclipped.right, 30);
}

TEST_F(DrawText, PaintsTheBackgroundOnlyInOpaqueMode) {
    SetBkColor(canvas.dc, red);
    RECT rect{0, 0, 80, 30};
    canvas.clear(black);
    DrawTextA(canvas.dc, "Mid", -1, &rect, DT_LEFT | DT_SINGLELINE);
    EXPECT_EQ(canvas.count(red), 0);
    SetBkMode(canvas.dc, OPAQUE);
    DrawTextA(canvas.dc, "Mid", -1, &rect, DT_LEFT | DT_SINGLELINE);
    EXPECT_GT(canvas.count(red), 0);
    EXPECT_EQ(GetPixel(canvas.dc, 79, 29), black) << "only behind the text";
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), red);
}

TEST_F(DrawText, CountLimitsTheTextAndBadArgumentsDrawNothing) {
    RECT rect{0, 0, 80, 30};
    canvas.clear(black);
    EXPECT_GT(DrawTextA(canvas.dc, "Mid", 0, &rect, DT_LEFT | DT_SINGLELINE), 0);
    EXPECT_EQ(canvas.count(black), 80 * 30);
    EXPECT_EQ(DrawTextA(canvas.dc, nullptr, 3, &rect, DT_LEFT), 0);
    EXPECT_EQ(DrawTextA(canvas.dc, "Mid", 3, nullptr, DT_LEFT), 0);
    EXPECT_EQ(DrawTextA(nullptr, "Mid", 3, &rect, DT_LEFT), 0);
    RECT calc{0, 0, 0, 0};
    EXPECT_GT(DrawTextA(canvas.dc, "Mid", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 0);
    EXPECT_GT(calc.right, 10);
    EXPECT_EQ(canvas.count(black), 80 * 30) << "measuring draws nothing";
}

} // namespace
