// Text in the fonts the toolkit uses, and in the families, sizes and qualities by which the system
// chooses a face and decides between bilevel and smoothed glyphs, drawn with plain GDI calls into
// a memory bitmap. The native tests compare our layer's drawing with
// tests/golden/text-samples.png; the Windows test host captures the system's drawing of the same.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <vector>

namespace textsamples {

constexpr int width = 320;
constexpr int rowHeight = 30;

struct Sample {
    const char* face;
    BYTE pitchAndFamily;
    LONG height;
    LONG weight = FW_NORMAL;
    BYTE quality = DEFAULT_QUALITY;
    UINT align = DT_LEFT;
    const char* text = "0.0dB -6.0dB Mid Side Gallery AaGgWw 0123456789";
    // The text is centred vertically in a box of this height at the top of the sample's row.
    int boxHeight = rowHeight;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
};

// The toolkit's seven fonts as its canvas asks for them, then the cases that tell the system's
// choices apart.
std::vector<Sample> samples();

int height();

// Every sample, one row each, black on white; the pixels as 0xRRGGBB, rows top to bottom.
std::vector<std::uint32_t> draw();

} // namespace textsamples
