// The window of a popup menu while TrackPopupMenu shows it: it takes the tracked menu when it is
// created and paints the items, the highlighted one and the check marks. Which item is highlighted
// and when the menu ends is up to TrackPopupMenu.
#include "platform/classes/BuiltInClasses.h"
#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"
#include "platform/objects/Menu.h"

using namespace win32layer;

namespace {

// Draws a tick centred in the check column as two strokes, down-right and then up-right. The pass
// is repeated one pixel lower, which makes the tick two pixels thick.
void drawCheckMark(HDC dc, const RECT& item) {
    const int x = item.left + menuCheckColumnWidth / 2;
    const int y = (item.top + item.bottom) / 2;
    for (int thickness = 0; thickness < 2; ++thickness) {
        MoveToEx(dc, x - 4, y - 1 + thickness, nullptr);
        LineTo(dc, x - 1, y + 2 + thickness);
        LineTo(dc, x + 5, y - 4 + thickness);
    }
}

// A separator is drawn as a line at mid-height in the shadow pen, inset 2 pixels from each side.
// Any other item greys its text when it can't be chosen. Only a choosable highlighted item gets
// the highlight fill and highlight text, so a greyed item under the highlight stays unfilled.
void drawItem(HDC dc, const MenuItem& item, const RECT& rect, bool highlighted, HPEN shadowPen) {
    if (item.separator()) {
        HGDIOBJ previousPen = SelectObject(dc, shadowPen);
        const int y = (rect.top + rect.bottom) / 2;
        MoveToEx(dc, rect.left + 2, y, nullptr);
        LineTo(dc, rect.right - 2, y);
        SelectObject(dc, previousPen);
        return;
    }
    int textColor = COLOR_MENUTEXT;
    if (!item.choosable()) {
        textColor = COLOR_GRAYTEXT;
    } else if (highlighted) {
        textColor = COLOR_HIGHLIGHTTEXT;
    }
    if (highlighted && item.choosable()) {
        FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetTextColor(dc, GetSysColor(textColor));
    if (item.flags & MF_CHECKED) {
        // The pen takes the text colour so the tick matches the label. It is deleted only after
        // the previous pen is selected back.
        HPEN checkPen = CreatePen(PS_SOLID, 1, GetSysColor(textColor));
        HGDIOBJ previousPen = SelectObject(dc, checkPen);
        drawCheckMark(dc, rect);
        SelectObject(dc, previousPen);
        DeleteObject(checkPen);
    }
    // The text starts after the check column, so checked and unchecked labels line up.
    RECT textRect{rect.left + menuCheckColumnWidth, rect.top, rect.right, rect.bottom};
    DrawTextA(dc, item.text.data(), static_cast<int>(item.text.size()), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

void paintMenu(HWND handle) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(handle, &paint);
    if (!dc) {
        return;
    }
    // The tracked menu is copied out under the lock, and the guard ends at the closing brace,
    // before any drawing. A window without menu state leaves this empty, so only the background
    // and the outline are drawn.
    TrackedMenu menu;
    {
        auto [layer, guard, window] = lockWindow(handle);
        auto* state = window ? window->stateAs<MenuWindowState>() : nullptr;
        if (state) {
            menu = state->menu;
        }
    }
    RECT client{};
    GetClientRect(handle, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    HPEN shadowPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ previousPen = SelectObject(dc, shadowPen);
    // Five points close the rectangle on its start. The right and bottom edges sit one pixel
    // inside, because the client rect's right and bottom are exclusive.
    const POINT outline[5] = {{0, 0},
                              {client.right - 1, 0},
                              {client.right - 1, client.bottom - 1},
                              {0, client.bottom - 1},
                              {0, 0}};
    Polyline(dc, outline, 5);
    SelectObject(dc, previousPen);
    HGDIOBJ previousFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // Both vectors bound the loop, so neither is indexed past its end if their counts differ.
    for (std::size_t i = 0; i < menu.items.size() && i < menu.itemRects.size(); ++i) {
        drawItem(dc, menu.items[i], menu.itemRects[i], static_cast<int>(i) == menu.highlighted,
                 shadowPen);
    }
    SelectObject(dc, previousFont);
    DeleteObject(shadowPen);
    EndPaint(handle, &paint);
}

} // namespace

namespace win32layer {

LRESULT CALLBACK menuWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        // lpCreateParams must point at the TrackedMenu given when the window is created. Without
        // it, or without the window, FALSE makes the creation fail.
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        const auto* shown =
            create ? static_cast<const TrackedMenu*>(create->lpCreateParams) : nullptr;
        auto [layer, guard, window] = lockWindow(handle);
        if (!window || !shown) {
            return FALSE;
        }
        window->classState = std::make_unique<MenuWindowState>(*shown);
        return TRUE;
    }
    // Returning 1 skips erasing, because paintMenu fills the whole client area itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintMenu(handle);
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

} // namespace win32layer
