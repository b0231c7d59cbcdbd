// Popup menus: building them, and TrackPopupMenu, which shows one in a window of its own and runs
// a modal loop until an item is chosen or the menu is dismissed.
#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

#include <algorithm>
#include <cstring>

using namespace win32layer;

namespace {

// AppendMenuA refuses an item once a menu holds maxMenuItems, and it reads at most
// maxItemTextLength bytes of an item's text.
constexpr std::size_t maxMenuItems = 4096;
constexpr std::size_t maxItemTextLength = 4096;
// These pixel sizes feed layOut. A menu is at least minimumMenuWidth wide, each text item is one
// font line plus itemPadding above and below, and a separator takes separatorHeight.
constexpr int menuBorder = 1;
constexpr int textEndPadding = 22;
constexpr int itemPadding = 4; // above and below an item's text
constexpr int separatorHeight = 9;
constexpr int minimumMenuWidth = 60;

// Looks the handle up in the layer's object table as a Menu; every caller treats a null result as
// an unknown menu.
Menu* menuOf(Layer& layer, HMENU handle) {
    return layer.table.get<Menu>(handleValue(handle));
}

// With MF_BYPOSITION the item is an index into the items. Otherwise it is a command id matched
// against the first non-separator item with that id, so a separator, whose id AppendMenuA sets to
// 0, is never found by id. Null when nothing matches.
const MenuItem* itemOf(const Menu& menu, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION) {
        return item < menu.items.size() ? &menu.items[item] : nullptr;
    }
    for (const MenuItem& candidate : menu.items) {
        if (!candidate.separator() && candidate.id == item) {
            return &candidate;
        }
    }
    return nullptr;
}

// Lays the items out one under another, in the menu font, and gives the window's size.
SIZE layOut(TrackedMenu& menu) {
    // Text is measured on a screen device context with the default GUI font selected, and the
    // previous font is put back before the context is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ previousFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE line{};
    // The height of a single space is the line height used for every text item.
    GetTextExtentPoint32A(dc, " ", 1, &line);
    int widest = 0;
    for (const MenuItem& item : menu.items) {
        SIZE size{};
        GetTextExtentPoint32A(dc, item.text.data(), static_cast<int>(item.text.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, previousFont);
    ReleaseDC(nullptr, dc);

    // For example, with the widest text at 100 pixels the width is 2 + menuCheckColumnWidth + 100
    // + 22, raised to 60 if that comes out smaller.
    const int width =
        std::max(minimumMenuWidth, 2 * menuBorder + menuCheckColumnWidth + widest + textEndPadding);
    // The rectangles are in the menu window's own coordinates, stacked from the top border down.
    // itemRects is rebuilt here so it stays parallel to items, which itemAt and followInput rely
    // on.
    int top = menuBorder;
    menu.itemRects.clear();
    for (const MenuItem& item : menu.items) {
        const int height =
            item.separator() ? separatorHeight : static_cast<int>(line.cy) + 2 * itemPadding;
        menu.itemRects.push_back({menuBorder, top, width - menuBorder, top + height});
        top += height;
    }
    // The bottom border is added below the last item.
    return {width, top + menuBorder};
}

// The menu's place on the screen for the alignment flags, moved to lie wholly on the screen.
RECT placeOnScreen(UINT flags, int x, int y, SIZE size) {
    // Without alignment flags the given point is the menu's top-left corner.
    int left = x, top = y;
    if (flags & TPM_RIGHTALIGN) {
        left = x - size.cx;
    } else if (flags & TPM_CENTERALIGN) {
        left = x - size.cx / 2;
    }
    if (flags & TPM_BOTTOMALIGN) {
        top = y - size.cy;
    } else if (flags & TPM_VCENTERALIGN) {
        top = y - size.cy / 2;
    }
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // A menu running off the right edge is shifted left. One running off the bottom opens upwards
    // from y when there is room above, and otherwise is pushed up to end at the screen's bottom.
    // For example, with y 700, height 120 and screen height 768, 820 exceeds 768, so top becomes
    // 580.
    if (left + size.cx > screenWidth) {
        left = screenWidth - size.cx;
    }
    if (top + size.cy > screenHeight) {
        top = (y - size.cy >= 0) ? y - size.cy : screenHeight - size.cy; // open upwards
    }
    // Clamping to 0 comes last, so the top-left corner stays on the screen even when the menu is
    // larger than the screen.
    left = std::max(left, 0);
    top = std::max(top, 0);
    return {left, top, left + size.cx, top + size.cy};
}

// Repaints only when the highlighted index changes, so the input loop calling this on every pass
// does not redraw a still menu. The lock's scope ends before UpdateWindow, which takes the layer
// lock itself.
void setHighlight(HWND window, int item) {
    {
        auto [layer, guard] = lockLayer();
        Window* shown = layer.window(window);
        auto* state = shown ? shown->stateAs<MenuWindowState>() : nullptr;
        if (!state || state->menu.highlighted == item) {
            return;
        }
        state->menu.highlighted = item;
        layer.invalidate(*shown, nullptr, false);
    }
    UpdateWindow(window);
}

// GetAsyncKeyState gives a negative value for a held key, so each check is a sign test.
bool anyButtonDown() {
    return GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0 ||
           GetAsyncKeyState(VK_MBUTTON) < 0;
}

// followInput dismisses the menu once this turns false, since then neither driven input nor a
// display server can change the pointer.
bool inputStillDriven() {
    auto [layer, guard] = lockLayer();
    return layer.input.driven() || layer.serverDisplay != nullptr; // a user works the real pointer
}

// A menu of a window on a display server shows there too, above everything, and holds the
// pointer and the keyboard while it is open.
void showOnOwnersDisplay(HWND menuWindow, HWND owner) {
    // Does nothing unless the owner sits on a display and the menu window is not already on that
    // same display.
    auto [layer, guard] = lockLayer();
    Window* shown = layer.window(menuWindow);
    const Window* ownerWindow = layer.window(owner);
    if (!shown || !ownerWindow || !ownerWindow->display || ownerWindow->display == shown->display) {
        return;
    }
    layer.movePopupTo(handleValue(menuWindow), *shown, *ownerWindow->display);
}

// Follows the live input as a user works the menu: a release over an item chooses it (also at
// the end of the press that opened the menu), a press outside the menu dismisses it. The loop
// ends as dismissed once nothing will change the input any more, since then nobody can answer.
int followInput(const TrackedMenu& menu) {
    // Starting with pressed set when a button is already down lets the release of the press that
    // opened the menu choose an item.
    bool pressed = anyButtonDown();
    for (;;) {
        POINT cursor{};
        GetCursorPos(&cursor);
        const bool down = anyButtonDown();
        const bool driven = inputStillDriven();
        // Escape is checked before the pointer, so it dismisses the menu even in the middle of a
        // press.
        if (GetAsyncKeyState(VK_ESCAPE) < 0) {
            return -1;
        }
        const int item =
            menu.itemAt(cursor.x - menu.screenRect.left, cursor.y - menu.screenRect.top);
        setHighlight(menu.window, item);
        // A release over a separator, a non-choosable item or no item ends the press but keeps the
        // menu open.
        if (pressed && !down) {
            pressed = false;
            if (item >= 0 && menu.items[static_cast<std::size_t>(item)].choosable()) {
                return item;
            }
        } else if (!pressed && down) {
            // A new press inside the menu only starts a press; the item is chosen at its release.
            const bool inside =
                cursor.x >= menu.screenRect.left && cursor.x < menu.screenRect.right &&
                cursor.y >= menu.screenRect.top && cursor.y < menu.screenRect.bottom;
            if (!inside) {
                return -1;
            }
            pressed = true;
        }
        // driven is read before this pass's checks, so input seen in the same pass in which
        // driving ends is still acted on before the loop gives up.
        if (!driven) {
            return -1;
        }
    }
}

// A menuHandler on the layer answers in place of the user. It is copied under the lock and called
// without it, so it may call back into the layer. Whatever either source returns, only the index
// of a choosable item gets through, and everything else becomes -1.
int askHandlerOrUser(const TrackedMenu& menu) {
    std::function<int(const TrackedMenu&)> handler;
    {
        auto [layer, guard] = lockLayer();
        handler = layer.menuHandler;
    }
    const int item = handler ? handler(menu) : followInput(menu);
    if (item < 0 || static_cast<std::size_t>(item) >= menu.items.size() ||
        !menu.items[static_cast<std::size_t>(item)].choosable()) {
        return -1;
    }
    return item;
}

// Takes the menu's items and marks the menu as tracked; false when it cannot be shown.
bool beginTracking(HMENU handle, HWND owner, TrackedMenu& menu) {
    // Only one menu is tracked at a time, so a second TrackPopupMenu while menuTracking is set
    // fails, as do unknown or empty menus and unknown owners. The items are copied, so changing
    // the source menu during tracking does not touch what is shown.
    auto [layer, guard] = lockLayer();
    Menu* source = menuOf(layer, handle);
    if (!source || source->items.empty() || !layer.window(owner) || layer.menuTracking) {
        return false;
    }
    layer.menuTracking = true;
    menu.items = source->items;
    menu.owner = owner;
    return true;
}

// Must run on every path after a successful beginTracking, or no later menu could be tracked.
void endTracking() {
    auto [layer, guard] = lockLayer();
    layer.menuTracking = false;
}

} // namespace

// Coordinates are relative to the menu window. Returns the first item whose rectangle holds the
// point, or -1 for a point outside every item, such as on the border.
int TrackedMenu::itemAt(int x, int y) const {
    for (std::size_t i = 0; i < itemRects.size(); ++i) {
        const RECT& r = itemRects[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The new menu belongs to the layer's object table until DestroyMenu removes it.
HMENU CreatePopupMenu() {
    auto [layer, guard] = lockLayer();
    return asHandle<HMENU>(layer.table.insert(std::make_unique<Menu>()));
}

BOOL AppendMenuA(HMENU handle, UINT flags, UINT_PTR id, LPCSTR text) {
    if (flags & MF_POPUP) {
        return FALSE; // submenus are not offered
    }
    auto [layer, guard] = lockLayer();
    Menu* menu = menuOf(layer, handle);
    if (!menu || menu->items.size() >= maxMenuItems) {
        return FALSE;
    }
    MenuItem item;
    item.flags = flags;
    // A separator gets id 0 and no text; a null text gives an item with empty text.
    item.id = (flags & MF_SEPARATOR) ? 0 : id;
    if (!(flags & MF_SEPARATOR) && text) {
        item.text.assign(text, strnlen(text, maxItemTextLength));
    }
    menu->items.push_back(std::move(item));
    return TRUE;
}

BOOL DestroyMenu(HMENU handle) {
    auto [layer, guard] = lockLayer();
    // FALSE when the table holds nothing under the handle.
    return layer.table.remove(handleValue(handle)) ? TRUE : FALSE;
}

BOOL IsMenu(HMENU handle) {
    auto [layer, guard] = lockLayer();
    return menuOf(layer, handle) ? TRUE : FALSE;
}

int GetMenuItemCount(HMENU handle) {
    auto [layer, guard] = lockLayer();
    Menu* menu = menuOf(layer, handle);
    // -1 marks an unknown handle, distinct from an empty menu's 0.
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuState(HMENU handle, UINT item, UINT flags) {
    auto [layer, guard] = lockLayer();
    Menu* menu = menuOf(layer, handle);
    const MenuItem* found = menu ? itemOf(*menu, item, flags) : nullptr;
    // (UINT)-1 marks an unknown menu or item; otherwise the flags given to AppendMenuA come back
    // as they were.
    return found ? found->flags : static_cast<UINT>(-1);
}

int GetMenuStringA(HMENU handle, UINT item, LPSTR text, int capacity, UINT flags) {
    auto [layer, guard] = lockLayer();
    Menu* menu = menuOf(layer, handle);
    const MenuItem* found = menu ? itemOf(*menu, item, flags) : nullptr;
    if (!found) {
        return 0;
    }
    // With no buffer the text length is reported. Otherwise at most capacity - 1 bytes are copied
    // and a terminator is always written; for example, 10 bytes of text into capacity 4 copies 3
    // and returns 3.
    if (!text || capacity <= 0) {
        return static_cast<int>(found->text.size());
    }
    const std::size_t copied = std::min(found->text.size(), static_cast<std::size_t>(capacity) - 1);
    std::memcpy(text, found->text.data(), copied);
    text[copied] = '\0';
    return static_cast<int>(copied);
}

// The reserved int and the rectangle parameter are ignored.
BOOL TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    TrackedMenu menu;
    if (!beginTracking(handle, owner, menu)) {
        return FALSE;
    }
    // Layout comes before placement because placing needs the size.
    const SIZE size = layOut(menu);
    menu.screenRect = placeOnScreen(flags, x, y, size);
    // The TrackedMenu's address is the creation parameter of the menu window, and menu stays alive
    // until after DestroyWindow.
    menu.window =
        CreateWindowExA(0, menuWindowClassName, "", WS_POPUP | WS_VISIBLE, menu.screenRect.left,
                        menu.screenRect.top, size.cx, size.cy, nullptr, nullptr, nullptr, &menu);
    if (!menu.window) {
        endTracking();
        return FALSE;
    }
    showOnOwnersDisplay(menu.window, owner);
    UpdateWindow(menu.window);
    // Blocks until a choice or a dismissal. The window is destroyed and tracking is ended before
    // the owner hears of the choice, so the owner may open another menu while it handles the
    // command.
    const int chosen = askHandlerOrUser(menu);
    DestroyWindow(menu.window);
    endTracking();

    // With TPM_RETURNCMD the chosen id, or 0 on dismissal, is the return value and nothing is
    // posted. Otherwise WM_COMMAND is posted, not sent, with the id's low word in wParam, unless
    // TPM_NONOTIFY is set.
    const UINT_PTR id = chosen >= 0 ? menu.items[static_cast<std::size_t>(chosen)].id : 0;
    if (flags & TPM_RETURNCMD) {
        return static_cast<BOOL>(id);
    }
    if (chosen >= 0 && !(flags & TPM_NONOTIFY)) {
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(LOWORD(id), 0), 0);
    }
    return TRUE;
}
