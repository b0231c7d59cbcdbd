/*
 * Builds a list of text samples and draws them into a screen-compatible memory bitmap, one row of
 * rowHeight pixels each. samples() lists the toolkit's fonts first, looked up by id through
 * fontDescription, then a fixed set of cases. height() and draw() each call samples() again, so
 * the bitmap's height always matches its rows. draw() fills each row with its background, creates
 * the sample's font, draws its text and deletes the font before the next row. It then reads every
 * pixel back and frees the device context and the bitmap.
 */
#include "support/TextSamples.h"

#include "gui/Geometry.h"

#include <cstring>

namespace textsamples {
namespace {

// The family and pitch given to each toolkit font that is not decorative, and to most cases below.
constexpr BYTE swiss = FF_SWISS | VARIABLE_PITCH;

// The face name is copied as at most LF_FACESIZE - 1 characters into a zeroed record, so it stays
// terminated and a longer name is cut. The caller owns the returned font and deletes it.
HFONT makeFont(const Sample& sample) {
    LOGFONTA description{};
    description.lfHeight = sample.height;
    description.lfWeight = sample.weight;
    description.lfCharSet = ANSI_CHARSET;
    description.lfOutPrecision = OUT_STRING_PRECIS;
    description.lfClipPrecision = CLIP_STROKE_PRECIS;
    description.lfQuality = sample.quality;
    description.lfPitchAndFamily = sample.pitchAndFamily;
    std::strncpy(description.lfFaceName, sample.face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&description);
}

} // namespace

std::vector<Sample> samples() {
    std::vector<Sample> rows;
    // Ids run from 0 through fontSymbol inclusive. The height is negated because a negative
    // lfHeight asks for the character height and a positive one for the cell height, which the
    // case with 14 below exercises.
    for (FontId id = 0; id <= fontSymbol; ++id) {
        const FontDescription& font = fontDescription(id);
        rows.push_back(
            {font.face,
             static_cast<BYTE>(font.decorative ? (FF_DECORATIVE | DEFAULT_PITCH) : swiss),
             -font.height, font.weight, DEFAULT_QUALITY});
    }
    constexpr BYTE roman = FF_ROMAN | VARIABLE_PITCH;
    constexpr BYTE modern = FF_MODERN | FIXED_PITCH;
    constexpr BYTE decorative = FF_DECORATIVE | DEFAULT_PITCH;
    constexpr COLORREF black = RGB(0, 0, 0);
    constexpr COLORREF grey = RGB(128, 128, 128);
    constexpr COLORREF white = RGB(255, 255, 255);
    constexpr const char* greys = "Gg 0.0dB Mid Side WwAa";
    // Bilevel and smoothed glyphs at the sizes where the gasp table of Arial's face changes.
    const Sample cases[] = {
        {"Arial", swiss, -20},
        {"Arial", swiss, -11, FW_BOLD},
        {"Arial", swiss, -10, FW_BOLD},
        {"Arial", swiss, -20, FW_NORMAL, NONANTIALIASED_QUALITY},
        {"Arial", swiss, -11, FW_NORMAL, ANTIALIASED_QUALITY},
        // Faces by name and by family setting.
        {"Arial", roman, -14},
        {"Times New Roman", roman, -14},
        {"Courier New", modern, -14},
        {"Small Fonts", roman, -14},
        {"Small Fonts", modern, -14},
        {"Symbol", roman, -14},
        {"No Such Face", swiss, -14},
        {"No Such Face", roman, -14},
        {"No Such Face", FF_DONTCARE, -14},
        {"No Such Face", decorative, -14},
        // A cell height instead of a character height.
        {"Arial", swiss, 14},
        // Centred and right-aligned text is placed by its measured extent.
        {"Arial", swiss, -12, FW_NORMAL, DEFAULT_QUALITY, DT_CENTER, "Gallery Mid High y"},
        {"Arial", swiss, -11, FW_NORMAL, DEFAULT_QUALITY, DT_RIGHT, "Gallery two Mid High"},
        {"Arial", swiss, -12, FW_NORMAL, DEFAULT_QUALITY, DT_CENTER, "Mid yyy", rowHeight - 1},
        {"Arial", swiss, -13, FW_NORMAL, DEFAULT_QUALITY, DT_CENTER, "Side yyy", rowHeight - 1},
        // Smoothed ink in greys on greys, light on dark and dark on light.
        {"Arial", swiss, -20, FW_NORMAL, DEFAULT_QUALITY, DT_LEFT, greys, rowHeight, white, black},
        {"Arial", swiss, -20, FW_NORMAL, DEFAULT_QUALITY, DT_LEFT, greys, rowHeight, black, grey},
        {"Arial", swiss, -20, FW_NORMAL, DEFAULT_QUALITY, DT_LEFT, greys, rowHeight, grey, white},
        {"Arial", swiss, -20, FW_NORMAL, DEFAULT_QUALITY, DT_LEFT, greys, rowHeight, white, grey},
    };
    // The toolkit's fonts keep the first rows, and the cases follow below them.
    rows.insert(rows.end(), std::begin(cases), std::end(cases));
    return rows;
}

int height() {
    // Builds the full list again only to count it: with 30-pixel rows, 10 samples would give 300
    // pixels.
    return static_cast<int>(samples().size()) * rowHeight;
}

std::vector<std::uint32_t> draw() {
    const std::vector<Sample> rows = samples();
    const int totalHeight = height();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, totalHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    // Transparent mode keeps DrawTextA from painting a text background over the row's fill, so
    // smoothed edges blend into the sample's own background.
    SetBkMode(dc, TRANSPARENT);
    int top = 0;
    for (const Sample& sample : rows) {
        const RECT row{0, top, width, top + rowHeight};
        HBRUSH background = CreateSolidBrush(sample.background);
        FillRect(dc, &row, background);
        DeleteObject(background);
        SetTextColor(dc, sample.textColor);
        HFONT font = makeFont(sample);
        HGDIOBJ previousFont = SelectObject(dc, font);
        // The box is inset by 2 pixels at each side. DT_VCENTER takes effect only together with
        // DT_SINGLELINE, and it centres the text in boxHeight rather than in the full row.
        RECT box{2, top, width - 2, top + sample.boxHeight};
        DrawTextA(dc, sample.text, -1, &box, sample.align | DT_VCENTER | DT_SINGLELINE);
        // The font is selected out before it is deleted, because a GDI object still selected into
        // a device context is not deleted.
        SelectObject(dc, previousFont);
        DeleteObject(font);
        top += rowHeight;
    }
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(totalHeight));
    for (int y = 0; y < totalHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // A COLORREF holds 0x00BBGGRR, and this repacks it as 0xRRGGBB: RGB(255, 0, 0), stored
            // as 0x0000FF, becomes 0xFF0000.
            pixels.push_back((static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                             (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c));
        }
    }
    // The first bitmap goes back into the context before the drawn one is deleted, for the same
    // reason as the font.
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

} // namespace textsamples
