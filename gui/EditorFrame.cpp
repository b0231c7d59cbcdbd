// The frame's life, drawing and update passes. The widget list, the frame window with its class,
// the requested-window variant and placement are in the other EditorFrame*.cpp files.
#include "gui/EditorFrame.h"

#include "gui/Canvas.h"
#include "gui/GuiEditor.h"
#include "gui/ResourceBitmap.h"
#include "gui/ValueControl.h"
#include "gui/WindowCanvas.h"

EditorFrame::EditorFrame(const Rect& bounds, void* systemWindow, GuiEditor* editor)
    : Widget(bounds), editor(editor), systemWindow(systemWindow) {
    createChildWindow(systemWindow);
    // Without a window there is nothing to draw into: the frame reports itself closed.
    open = window != nullptr;
}

EditorFrame::~EditorFrame() {
    // Focus ends while the widgets it may point at are still alive, so focusLost runs on a live
    // widget before the list is deleted.
    endFocus();
    for (std::int32_t i = 0; i < widgetCount; ++i) {
        delete widgets[i];
    }
    // Both arrays are null until the first addWidget grows the list, and delete[] on null does
    // nothing.
    delete[] widgets;
    delete[] valueControls;
    // The frame holds the retain that setBackground took.
    if (background != nullptr) {
        background->release();
    }
    destroyFrameWindow();
    // destroyFrameWindow clears the window's user data before destroying it, so destroyMessage
    // never runs here and open keeps its value; closeRequestedWindow still sees an open frame and
    // releases the host's window.
    if (usesRequestedWindow) {
        closeRequestedWindow();
    }
    // Only the requested-window constructor allocates this; for the other frame it stays null.
    delete[] windowRequest;
}

void EditorFrame::discard(EditorFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    if (frame->pressesRunning == 0) {
        delete frame;
        return;
    }
    // pressMessage reads this flag once its count drops to zero.
    frame->discarded = true;
    frame->endFocus();
    frame->destroyFrameWindow();
    if (frame->usesRequestedWindow) {
        frame->closeRequestedWindow();
    }
    // With open false, update, idle, getPosition, getSize and setSize do nothing until the frame
    // is gone.
    frame->open = false;
}

void EditorFrame::endFocus() {
    if (focusWidget != nullptr) {
        // focusWidget is cleared before focusLost runs, so a focusLost that reaches the frame
        // again finds no focus and cannot end it twice.
        Widget* losing = focusWidget;
        focusWidget = nullptr;
        losing->focusLost();
    }
}

void EditorFrame::destroyFrameWindow() {
    if (window == nullptr) {
        return;
    }
    // Messages sent while the window goes must no longer reach this frame.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    // Clearing window first makes drawWidgetNow and idle return early while DestroyWindow runs.
    HWND going = window;
    window = nullptr;
    DestroyWindow(going);
    // This balances the registration made in createChildWindow, and it is reached only when a
    // window exists.
    unregisterFrameWindowClass();
}

void EditorFrame::controlEditBegins(ValueControl* control) {
    if (editor != nullptr) {
        editor->beginControlEdit(control);
    }
}

void EditorFrame::controlEditEnds(ValueControl* control) {
    if (editor != nullptr) {
        editor->endControlEdit(control);
    }
}

void EditorFrame::draw(Canvas* canvas) {
    // Any full draw counts as the first paint, and idle waits for it.
    firstPaintPending = false;
    // The background is painted at the origin at its own size, whatever the frame's bounds. The
    // widgets then follow in list order, so later ones cover earlier ones, and the modal widget
    // comes last, on top.
    if (background != nullptr) {
        background->paint(canvas, Rect(0, 0, background->getWidth(), background->getHeight()),
                          Point(0, 0));
    }
    for (std::int32_t i = 0; i < widgetCount; ++i) {
        widgets[i]->draw(canvas);
    }
    if (modalWidget != nullptr) {
        modalWidget->draw(canvas);
    }
}

void EditorFrame::mouseDown(Canvas* canvas, Point& where) {
    // A press outside the focused widget takes the focus away even when a modal widget then
    // swallows the press.
    if (focusWidget != nullptr && !where.liesIn(focusWidget->getBounds())) {
        focusWidget->focusLost();
        focusWidget = nullptr;
    }
    // While a widget is modal, presses outside it reach no widget at all.
    if (modalWidget != nullptr) {
        if (where.liesIn(modalWidget->getBounds())) {
            modalWidget->mouseDown(canvas, where);
        }
        return;
    }
    // The most recently added widget under the cursor gets the press.
    for (std::int32_t i = widgetCount - 1; i >= 0; --i) {
        if (where.liesIn(widgets[i]->getBounds())) {
            widgets[i]->mouseDown(canvas, where);
            return;
        }
    }
}

void EditorFrame::update(Canvas* canvas) {
    if (!open) {
        return;
    }
    // While a widget is modal, only that widget's update runs.
    if (modalWidget != nullptr) {
        modalWidget->update(canvas);
        return;
    }
    for (std::int32_t i = 0; i < widgetCount; ++i) {
        widgets[i]->update(canvas);
    }
}

void EditorFrame::drawWidgetNow(Widget* widget) {
    // A null window would mean the whole screen.
    if (window == nullptr) {
        return;
    }
    // Null, or a widget that is not in the list, redraws the whole frame instead of drawing the
    // widget.
    Widget* found = widget != nullptr && isListed(widget) ? widget : nullptr;
    WindowCanvas canvas(this, window);
    if (canvas.get() == nullptr) {
        return;
    }
    if (found != nullptr) {
        found->draw(canvas.get());
    } else {
        draw(canvas.get());
    }
}

bool EditorFrame::updatePassWouldDraw() const {
    for (std::int32_t i = 0; i < widgetCount; ++i) {
        // With a modal widget, only its entry in the list is looked at.
        if (modalWidget != nullptr && widgets[i] != modalWidget) {
            continue;
        }
        // A widget that is not a value control always counts as drawing. For example, in a list of
        // two up-to-date value controls and one label, the result is true.
        if (valueControls[i] == nullptr || valueControls[i]->isOutOfDate()) {
            return true;
        }
    }
    // A modal widget outside the list is not known to be up to date.
    return modalWidget != nullptr && !isListed(modalWidget);
}

void EditorFrame::idle() {
    if (!open || firstPaintPending || window == nullptr || !updatePassWouldDraw()) {
        return;
    }
    WindowCanvas canvas(this, window);
    if (canvas.get() != nullptr) {
        update(canvas.get());
    }
}

bool EditorFrame::setModalWidget(Widget* widget) {
    // A modal widget is not replaced while one is set, even by itself; passing null always clears
    // it.
    if (widget != nullptr && modalWidget != nullptr) {
        return false;
    }
    modalWidget = widget;
    return true;
}

void EditorFrame::setBackground(ResourceBitmap* bitmap) {
    // The new bitmap is retained before the old one is released, so setting the same bitmap again
    // never drops its count to zero in between.
    if (bitmap != nullptr) {
        bitmap->retain();
    }
    if (background != nullptr) {
        background->release();
    }
    background = bitmap;
}
