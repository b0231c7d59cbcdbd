// The editor's window: a child window inside the host's window that paints the background and
// the widgets, routes mouse presses to one widget and runs the update passes.
#pragma once

#include "gui/Widget.h"
#include "platform/win32.h"

#include <cstdint>

class ExtendedEffect;
class GuiEditor;
class ResourceBitmap;
class ValueControl;

class EditorFrame : public Widget {
public:
    // Creates the child window inside systemWindow at once.
    EditorFrame(const Rect& bounds, void* systemWindow, GuiEditor* editor);
    // Requested-window mode: openRequestedWindow asks the host to open a window for the frame,
    // then creates the child in it.
    EditorFrame(const Rect& bounds, const char* title, GuiEditor* editor, int style);
    ~EditorFrame() override;

    // Ends a frame the way editors close theirs. Outside a press it deletes the frame. During a
    // press (a control following the mouse, whose edits reach the host, may have the host close
    // the editor) it ends the focus, destroys the window and closes the requested window at once,
    // and deletes the frame with its widgets when the press is over, so that the control's loop
    // ends and its hold is let go on a live control.
    static void discard(EditorFrame* frame);

    void draw(Canvas* canvas) override;
    void mouseDown(Canvas* canvas, Point& where) override;
    void update(Canvas* canvas) override;
    virtual bool addWidget(Widget* widget);
    virtual bool removeWidget(Widget* widget);

    void drawWidgetNow(Widget* widget);
    // The update pass the editor idle starts; nothing happens before the first full paint.
    void idle();
    bool setModalWidget(Widget* widget);
    Widget* getModalWidget() const { return modalWidget; }
    void setFocusWidget(Widget* widget) { focusWidget = widget; }
    Widget* getFocusWidget() const { return focusWidget; }
    // A control tells the editor that the user takes hold of it and that they let go.
    void controlEditBegins(ValueControl* control);
    void controlEditEnds(ValueControl* control);
    void setBackground(ResourceBitmap* bitmap);
    ResourceBitmap* getBackground() const { return background; }
    HWND getWindow() const { return window; }
    // The frame keeps no device context of its own.
    HDC getDeviceContext() const { return nullptr; }
    GuiEditor* getEditor() const { return editor; }
    void* getSystemWindow() const { return systemWindow; }
    bool isOpen() const { return open; }
    bool isFirstPaintPending() const { return firstPaintPending; }
    std::int32_t getWidgetCount() const { return widgetCount; }
    std::int32_t getWidgetCapacity() const { return widgetCapacity; }
    Widget* getWidget(std::int32_t index) const;

    // Requested-window mode: the host opens (or, when already open, raises) the frame's window.
    bool openRequestedWindow(const Point* position);
    bool closeRequestedWindow();
    // Placement of the enclosing windows; false when the frame is not open.
    bool getPosition(int& x, int& y);
    bool getSize(Rect& rect);
    // Resizes the frame and its enclosing windows up to the first one that is clearly larger.
    bool setSize(int width, int height);
    const unsigned char* getWindowRequest() const { return windowRequest; }

    // The size of the window description sent to the host in requested-window mode.
    static constexpr int windowRequestSize = 256;

    // The name of the module's window class, "Plugin" and eight hexadecimal digits.
    static const char* windowClassName();
    static std::int32_t windowClassUseCount();

private:
    static LRESULT CALLBACK frameWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam);
    static bool registerFrameWindowClass();
    static void unregisterFrameWindowClass();
    bool createChildWindow(void* parent);
    bool growWidgetList();
    // False when no widget's update would draw: every widget is a value control showing its
    // value. Spares the idle pass its device context and canvas.
    bool updatePassWouldDraw() const;
    bool isListed(const Widget* widget) const;
    // The effect's requests to the host, for the requested-window mode.
    ExtendedEffect* hostServices() const;
    void paintMessage();
    void pressMessage(LPARAM lParam);
    void destroyMessage();
    void endFocus();
    void destroyFrameWindow();

    GuiEditor* editor;
    void* systemWindow;
    ResourceBitmap* background = nullptr;
    std::int32_t widgetCount = 0;
    std::int32_t widgetCapacity = 0;
    Widget** widgets = nullptr;
    // For each entry of widgets, the widget as a value control, or null for any other widget.
    ValueControl** valueControls = nullptr;
    Widget* modalWidget = nullptr;
    Widget* focusWidget = nullptr;
    bool firstPaintPending = true;
    bool open = true;
    // Presses being handled (a handler may run a nested message loop), and whether the frame was
    // discarded meanwhile and deletes itself once the last of them is over.
    std::int32_t pressesRunning = 0;
    bool discarded = false;
    HWND window = nullptr;
    bool usesRequestedWindow = false;
    unsigned char* windowRequest = nullptr;
};
