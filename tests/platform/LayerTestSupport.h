// Helpers of the layer's tests: the memory bitmap to draw into and the toolkit's colour-key
// drawing.
#pragma once

#include "platform/driver/LayerDriver.h"
#include "platform/win32.h"
#include "support/MemoryCanvas.h"

namespace layertest {

// The colour-key drawing the toolkit does: a monochrome mask that is 1 where the image has the
// key colour, made once per image.
inline HBITMAP makeColorKeyMask(HDC reference, HBITMAP image, COLORREF key) {
    HDC imageDc = CreateCompatibleDC(reference);
    SelectObject(imageDc, image);
    BITMAP info{};
    GetObjectA(image, sizeof info, &info);
    POINT size{info.bmWidth, info.bmHeight};
    DPtoLP(imageDc, &size, 1);
    HDC maskDc = CreateCompatibleDC(reference);
    HBITMAP mask = CreateBitmap(size.x, size.y, 1, 1, nullptr);
    HGDIOBJ displaced = SelectObject(maskDc, mask);
    SetMapMode(imageDc, GetMapMode(reference));
    const COLORREF previous = SetBkColor(imageDc, key);
    BitBlt(maskDc, 0, 0, size.x, size.y, imageDc, 0, 0, SRCCOPY);
    SetBkColor(imageDc, previous);
    SelectObject(maskDc, displaced);
    DeleteDC(maskDc);
    DeleteDC(imageDc);
    return mask;
}

// Draws image at (x, y) of target leaving out its key-coloured pixels: five memory device
// contexts, three bitmaps, eight transfers.
inline void paintKeyed(HDC target, HBITMAP image, HBITMAP& mask, int x, int y) {
    if (!mask) {
        mask = makeColorKeyMask(target, image, RGB(255, 255, 255));
    }
    HDC imageDc = CreateCompatibleDC(target);
    HGDIOBJ imageOld = SelectObject(imageDc, image);
    BITMAP info{};
    GetObjectA(image, sizeof info, &info);
    POINT size{info.bmWidth, info.bmHeight};
    DPtoLP(imageDc, &size, 1);
    const int w = size.x, h = size.y;
    HDC inverseDc = CreateCompatibleDC(target);
    HDC maskDc = CreateCompatibleDC(target);
    HDC composeDc = CreateCompatibleDC(target);
    HDC saveDc = CreateCompatibleDC(target);
    HBITMAP inverse = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP compose = CreateCompatibleBitmap(target, w, h);
    HBITMAP save = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ inverseOld = SelectObject(inverseDc, inverse);
    HGDIOBJ composeOld = SelectObject(composeDc, compose);
    HGDIOBJ saveOld = SelectObject(saveDc, save);
    HGDIOBJ maskOld = SelectObject(maskDc, mask);
    BitBlt(saveDc, 0, 0, w, h, imageDc, 0, 0, SRCCOPY);
    BitBlt(inverseDc, 0, 0, w, h, maskDc, 0, 0, NOTSRCCOPY);
    BitBlt(composeDc, 0, 0, w, h, target, x, y, SRCCOPY);
    BitBlt(composeDc, 0, 0, w, h, maskDc, 0, 0, SRCAND);
    BitBlt(imageDc, 0, 0, w, h, inverseDc, 0, 0, SRCAND);
    BitBlt(composeDc, 0, 0, w, h, imageDc, 0, 0, SRCPAINT);
    BitBlt(target, x, y, w, h, composeDc, 0, 0, SRCCOPY);
    BitBlt(imageDc, 0, 0, w, h, saveDc, 0, 0, SRCCOPY);
    DeleteObject(SelectObject(inverseDc, inverseOld));
    DeleteObject(SelectObject(composeDc, composeOld));
    DeleteObject(SelectObject(saveDc, saveOld));
    SelectObject(maskDc, maskOld);
    SelectObject(imageDc, imageOld);
    DeleteDC(composeDc);
    DeleteDC(inverseDc);
    DeleteDC(maskDc);
    DeleteDC(saveDc);
    DeleteDC(imageDc);
}

} // namespace layertest
