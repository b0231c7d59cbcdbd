// A colour bitmap in a memory device context to draw into through the Win32 calls, and its pixels
// read back as a picture of one character a pixel, which a test compares row by row.
#pragma once

#include "platform/win32.h"

#include <map>
#include <string>
#include <vector>

namespace layertest {

constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF green = RGB(0, 255, 0);
constexpr COLORREF blue = RGB(0, 0, 255);

// A colour bitmap selected into a memory device context, cleared to a colour.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height, COLORREF background = white)
        : width(width), height(height) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        previousBitmap = SelectObject(dc, bitmap);
        clear(background);
    }
    ~MemoryCanvas() {
        SelectObject(dc, previousBitmap);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    void clear(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }

    // One character a pixel, rows top to bottom; colours missing from the legend show as '?'.
    std::vector<std::string> picture(const std::map<COLORREF, char>& legend) const {
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                auto found = legend.find(GetPixel(dc, x, y));
                row += found == legend.end() ? '?' : found->second;
            }
            rows.push_back(row);
        }
        return rows;
    }

    int count(COLORREF color) const {
        int n = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                n += GetPixel(dc, x, y) == color;
            }
        }
        return n;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;

private:
    int width;
    int height;
};

} // namespace layertest
