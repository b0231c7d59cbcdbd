// Text drawing and measuring: DrawTextA and GetTextExtentPoint32A.
#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

#include <cstring>
#include <string_view>
#include <vector>

using namespace win32layer;

namespace {

// Cap on text length: with a negative count DrawTextA scans at most this many bytes for a
// terminator, and an explicit count above it makes DrawTextA and GetTextExtentPoint32A fail.
constexpr int maxTextLength = 1 << 16;

// Splits at each '\n' and strips one '\r' before it, so "a\r\nb\n" gives "a", "b" and a final
// empty line that still adds to the height; empty text gives one empty line, and singleLine keeps
// newlines inside the one line.
std::vector<std::string_view> splitLines(std::string_view text, bool singleLine) {
    std::vector<std::string_view> lines;
    if (singleLine) {
        lines.push_back(text);
        return lines;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

// DT_CENTER wins over DT_RIGHT. With left 10, right 110 and width 40 the line starts at 10 + (100
// - 40) / 2 = 40; text wider than the rectangle starts left of it. The 64-bit sums cannot overflow
// for LONG edges.
std::int64_t lineLeft(const RECT& rect, std::int64_t width, UINT format) {
    if (format & DT_CENTER) {
        return rect.left + (static_cast<std::int64_t>(rect.right) - rect.left - width) / 2;
    }
    if (format & DT_RIGHT) {
        return rect.right - width;
    }
    return rect.left;
}

// Vertical flags act only with DT_SINGLELINE, so multi-line text always starts at rect.top;
// DT_VCENTER wins over DT_BOTTOM.
std::int64_t blockTop(const RECT& rect, std::int64_t height, UINT format) {
    if (!(format & DT_SINGLELINE)) {
        return rect.top;
    }
    // For top 0, bottom 10 and height 5 this gives 5 - 2 = 3, where (10 - 5) / 2 would give 2.
    if (format & DT_VCENTER) {
        // Half the rectangle less half the text, each halved on its own: text of an odd height
        // in a rectangle of an even one sits half a pixel lower than halving the difference.
        return rect.top + (static_cast<std::int64_t>(rect.bottom) - rect.top) / 2 - height / 2;
    }
    if (format & DT_BOTTOM) {
        return rect.bottom - height;
    }
    return rect.top;
}

} // namespace

int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    auto [layer, guard, context] = lockDc(dc);
    if (!context || !text || !rect) {
        return 0;
    }
    const std::size_t length =
        count < 0 ? strnlen(text, maxTextLength) : static_cast<std::size_t>(count);
    if (length > static_cast<std::size_t>(maxTextLength)) {
        return 0;
    }
    FontFace* face = layer.faceOf(*context);
    if (!face) {
        return 0;
    }
    const auto lines = splitLines(std::string_view(text, length), (format & DT_SINGLELINE) != 0);
    const std::int64_t lineHeight = face->lineHeight();
    // One lineHeight per line: a line height of 16 and "a\nb" give 32.
    const std::int64_t height = lineHeight * static_cast<std::int64_t>(lines.size());
    const std::int64_t top = blockTop(*rect, height, format);

    // Only right and bottom change, so the alignment flags have no effect on the measured
    // rectangle.
    if (format & DT_CALCRECT) {
        std::int64_t widest = 0;
        for (std::string_view line : lines) {
            widest = std::max<std::int64_t>(widest, face->measure(line.data(), line.size()));
        }
        rect->right =
            static_cast<LONG>(std::clamp<std::int64_t>(rect->left + widest, INT32_MIN, INT32_MAX));
        rect->bottom =
            static_cast<LONG>(std::clamp<std::int64_t>(rect->top + height, INT32_MIN, INT32_MAX));
        return static_cast<int>(height);
    }

    DrawTarget target = layer.targetOf(*context);
    // Without a draw target nothing is drawn, but the same height is still returned.
    if (target) {
        PixelRect clip = target.clip;
        if (!(format & DT_NOCLIP)) {
            clip = clip.intersect({rect->left, rect->top, rect->right, rect->bottom});
        }
        const Surface& surface = *target.surface;
        const TextColors colors{pixelForSurface(surface, context->textColor),
                                context->backgroundMode == OPAQUE,
                                pixelForSurface(surface, context->backgroundColor)};
        std::int64_t y = top;
        for (std::string_view line : lines) {
            const std::int64_t x = lineLeft(*rect, face->measure(line.data(), line.size()), format);
            renderTextLine(*target.surface, clip, *face, x, y, line.data(), line.size(), colors);
            y += lineHeight;
        }
    }
    // Distance from rect.top to the text's bottom: single-line DT_BOTTOM text of height 16 in a
    // rectangle from 0 to 100 starts at 84 and returns 100; a result below 1 is raised to 1.
    return static_cast<int>(std::clamp<std::int64_t>(top - rect->top + height, 1, INT32_MAX));
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
    auto [layer, guard, context] = lockDc(dc);
    // Unlike DrawTextA there is no negative-count form; null text is allowed only with count 0,
    // and the text goes to measure as one run, without splitLines.
    if (!context || !size || count < 0 || count > maxTextLength || (!text && count > 0)) {
        return FALSE;
    }
    FontFace* face = layer.faceOf(*context);
    if (!face) {
        return FALSE;
    }
    size->cx = face->measure(text, static_cast<std::size_t>(count));
    size->cy = face->lineHeight();
    return TRUE;
}
