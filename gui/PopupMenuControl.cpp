/*
 * A text readout that opens a native popup menu of its entries when it is pressed with the left
 * button. mouseDown gives the control focus through the frame and runs focusGained. focusGained
 * builds the menu from the entries, tracks it, takes the chosen command out of the message queue
 * and reports it to the listener. The entries are heap text buffers of textCapacity bytes owned by
 * the control; current indexes one of them, or is -1 when there are none.
 */
#include "gui/PopupMenuControl.h"

#include "gui/EditorFrame.h"
#include "gui/ResourceBitmap.h"
#include "gui/TextCopy.h"
#include "gui/WindowCanvas.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// An entry with exactly this text becomes a menu separator, and setCurrent refuses it.
constexpr const char* separatorText = "-";

} // namespace

PopupMenuControl::PopupMenuControl(const Rect& size, ValueListener* listener, int tag,
                                   ResourceBitmap* background, ResourceBitmap* pressedBackground,
                                   int style)
    : TextReadout(size, background, style), pressedBackground(pressedBackground) {
    // Set here because the base constructor call takes neither a listener nor a tag.
    this->listener = listener;
    this->tag = tag;
    ResourceBitmap::retainIfSet(pressedBackground);
}

PopupMenuControl::~PopupMenuControl() {
    PopupMenuControl::removeAllEntries(); // this class's own: derived parts are gone already
    ResourceBitmap::releaseIfSet(pressedBackground);
}

const char* PopupMenuControl::currentText() const {
    // With no current entry there is no text to show: the control shows the empty text.
    return validIndex(current) ? entries[current] : "";
}

void PopupMenuControl::draw(Canvas* canvas) {
    char text[textCapacity];
    std::snprintf(text, sizeof text, "%s", currentText());
    paintText(canvas, text, nullptr);
}

void PopupMenuControl::mouseDown(Canvas* canvas, Point&) {
    // Only the left button with no modifier opens the menu.
    if (!mouseActive || canvas->pollButtons() != buttonLeft) {
        return;
    }
    if (pressedBackground != nullptr) {
        paintText(canvas, currentText(), pressedBackground);
    }
    if (frame == nullptr) {
        return;
    }
    frame->setFocusWidget(this);
    focusGained();
}

void PopupMenuControl::focusLost() {
    menu = nullptr;
}

bool PopupMenuControl::buildMenu() {
    menu = CreatePopupMenu();
    if (menu == nullptr) {
        return false;
    }
    const bool checkCurrent = (style & styleCheckCurrent) != 0;
    for (int i = 0; i < entryCount; ++i) {
        if (std::strcmp(entries[i], separatorText) == 0) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            const UINT flags = checkCurrent && i == current ? MF_CHECKED : 0;
            // Each item's command id is its entry index, which takeChosenEntry reads back.
            AppendMenuA(menu, flags, static_cast<UINT_PTR>(i), entries[i]);
        }
    }
    return true;
}

int PopupMenuControl::takeChosenEntry(HWND window, BOOL tracked) {
    int chosen = -1;
    MSG message{};
    // With no command-returning flag, TrackPopupMenu posts the choice as WM_COMMAND to the window;
    // the low word is the index, and a high word of 0 marks a menu as the source.
    if (tracked && PeekMessageA(&message, window, WM_COMMAND, WM_COMMAND, PM_REMOVE) &&
        HIWORD(message.wParam) == 0 && validIndex(LOWORD(message.wParam))) {
        chosen = LOWORD(message.wParam);
    }
    // The click that closed the menu must not reach the frame as well.
    for (int i = 0; i < 2; ++i) {
        PeekMessageA(&message, window, WM_LBUTTONDOWN, WM_MBUTTONUP, PM_REMOVE);
    }
    return chosen;
}

// The user holds the control from the menu's opening until an item is chosen and reported, or the
// menu is dismissed.
void PopupMenuControl::focusGained() {
    if (frame == nullptr) {
        return;
    }
    EditHold hold(*this);
    HWND window = frame->getWindow();
    RECT origin{};
    GetWindowRect(window, &origin);
    int chosen = -1;
    if (buildMenu()) {
        const int x = origin.left + bounds.left;
        // Screen position: the window's origin plus the control's left edge, and the control's
        // bottom edge unless styleMenuAtTop puts the menu at its top.
        const int y = origin.top + ((style & styleMenuAtTop) != 0 ? bounds.top : bounds.bottom);
        HMENU shown = menu;
        const BOOL tracked = TrackPopupMenu(shown, 0, x, y, 0, window, nullptr);
        chosen = takeChosenEntry(window, tracked);
        // The frame forgets the menu when it ends the focus during the menu's loop (the editor
        // closed meanwhile); it is destroyed all the same.
        DestroyMenu(shown);
        menu = nullptr;
    }
    frame->setFocusWidget(nullptr);
    // When nothing was chosen and there is no pressed look to undo, there is nothing to redraw.
    if (chosen == -1 && pressedBackground == nullptr) {
        return;
    }
    WindowCanvas canvas(frame, window);
    if (canvas.get() == nullptr) {
        return;
    }
    if (chosen != -1) {
        current = chosen;
        if (listener != nullptr) {
            listener->valueChanged(canvas.get(), this);
        }
    }
    draw(canvas.get());
}

bool PopupMenuControl::addEntry(const char* text, int index) {
    // A full list refuses the text before anything is allocated.
    if (entryCount >= maxEntries) {
        return false;
    }
    char* buffer = new (std::nothrow) char[textCapacity];
    if (buffer == nullptr) {
        return false;
    }
    copyTextCut(buffer, text, textCapacity);
    // Positions past the end have no entry to move aside: the text goes to the end.
    if (index < 0 || index > entryCount) {
        index = entryCount;
    }
    for (int i = entryCount; i > index; --i) {
        entries[i] = entries[i - 1];
    }
    entries[index] = buffer;
    // Example: with entries A and B and B current, inserting X at 0 gives X, A, B and current 2,
    // still B. The first entry added becomes current.
    if (current >= index) {
        ++current;
    }
    ++entryCount;
    if (current == -1) {
        current = 0;
    }
    return true;
}

int PopupMenuControl::getCurrent(char* text) {
    // With no entries the method returns -1 and leaves text untouched.
    if (current != -1 && text != nullptr) {
        copyTextCut(text, currentText(), textCapacity);
    }
    return current;
}

bool PopupMenuControl::setCurrent(int index) {
    if (!validIndex(index) || std::strcmp(entries[index], separatorText) == 0) {
        return false;
    }
    current = index;
    // Sets drawnValue to something other than value, whatever value is.
    drawnValue = value == 0.0f ? 1.0f : 0.0f;
    return true;
}

bool PopupMenuControl::getEntry(int index, char* text) {
    if (!validIndex(index)) {
        return false;
    }
    if (text != nullptr) {
        copyTextCut(text, entries[index], textCapacity);
    }
    return true;
}

bool PopupMenuControl::removeEntry(int index) {
    if (!validIndex(index)) {
        return false;
    }
    delete[] entries[index];
    for (int i = index; i < entryCount - 1; ++i) {
        entries[i] = entries[i + 1];
    }
    entries[entryCount - 1] = nullptr;
    // current follows its entry; removing the current entry moves it to the entry before.
    if (current >= index) {
        --current;
    }
    --entryCount;
    if (entryCount == 0) {
        current = -1;
    }
    return true;
}

bool PopupMenuControl::removeAllEntries() {
    for (int i = 0; i < entryCount; ++i) {
        delete[] entries[i];
        entries[i] = nullptr;
    }
    entryCount = 0;
    current = -1;
    return true;
}

int PopupMenuControl::getEntryCount() {
    return entryCount;
}
