// The frame's widget list: adding, removing and finding widgets.
#include "gui/EditorFrame.h"

#include "gui/ValueControl.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr std::int32_t widgetListGrowth = 10;

} // namespace

bool EditorFrame::growWidgetList() {
    // Each growth adds ten entries, so the capacity runs 0, 10, 20 and so on.
    const auto capacity = static_cast<std::size_t>(widgetCapacity + widgetListGrowth);
    std::unique_ptr<Widget*[]> grown(new (std::nothrow) Widget*[capacity]);
    std::unique_ptr<ValueControl*[]> grownControls(new (std::nothrow) ValueControl*[capacity]);
    // On failure the old arrays stay as they were, and the unique_ptrs free whichever new array
    // was allocated.
    if (!grown || !grownControls) {
        return false;
    }
    const auto count = static_cast<std::size_t>(widgetCount);
    // On the first growth both old arrays are null, and nothing is copied.
    if (count > 0) {
        std::memcpy(grown.get(), widgets, sizeof(Widget*) * count);
        std::memcpy(grownControls.get(), valueControls, sizeof(ValueControl*) * count);
    }
    delete[] widgets;
    delete[] valueControls;
    widgets = grown.release();
    valueControls = grownControls.release();
    widgetCapacity += widgetListGrowth;
    return true;
}

bool EditorFrame::addWidget(Widget* widget) {
    if (widgetCount == widgetCapacity && !growWidgetList()) {
        return false;
    }
    widgets[widgetCount] = widget;
    // The two arrays stay parallel: each index holds the widget and its value-control view, or
    // null for any other widget.
    valueControls[widgetCount] = dynamic_cast<ValueControl*>(widget);
    ++widgetCount;
    // Duplicates are not checked for, so adding a widget twice lists it twice.
    widget->frame = this;
    return true;
}

bool EditorFrame::removeWidget(Widget* widget) {
    for (std::int32_t i = 0; i < widgetCount; ++i) {
        if (widgets[i] == widget) {
            // With five widgets and a match at index 1, the three entries after it move down one
            // place.
            const auto following = static_cast<std::size_t>(widgetCount - i - 1);
            std::memmove(&widgets[i], &widgets[i + 1], sizeof(Widget*) * following);
            std::memmove(&valueControls[i], &valueControls[i + 1],
                         sizeof(ValueControl*) * following);
            --widgetCount;
            // Only the first match is removed, and the widget is neither deleted nor given a new
            // frame. The result is true even when nothing matched.
            break;
        }
    }
    return true;
}

Widget* EditorFrame::getWidget(std::int32_t index) const {
    // An index that is negative or not below widgetCount gives null.
    return index >= 0 && index < widgetCount ? widgets[index] : nullptr;
}

bool EditorFrame::isListed(const Widget* widget) const {
    for (std::int32_t i = 0; i < widgetCount; ++i) {
        if (widgets[i] == widget) {
            return true;
        }
    }
    return false;
}
