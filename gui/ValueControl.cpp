/*
 * Gives every value control the same redraw test, a paired begin and end of each user edit through
 * the frame, and the steps that subclass tracking loops share. A loop computes the value, then
 * calls trackingStep, which reports it when it differs from drawnValue, polls the cursor and runs
 * the editor's idle work. The loop repeats while keepsTracking holds. The listener is reached only
 * through notify, directly or through notifyIfChanged. Because drawnValue is what notifyIfChanged
 * compares against, a draw that leaves it stale makes later passes report again.
 */
#include "gui/ValueControl.h"

#include "gui/Canvas.h"
#include "gui/ControlTracking.h"
#include "gui/EditorFrame.h"
#include "gui/GuiEditor.h"

ValueControl::ValueControl(const Rect& size, ValueListener* listener, int tag)
    : Widget(size), listener(listener), tag(tag) {}

ValueControl::~ValueControl() = default;

void ValueControl::update(Canvas* canvas) {
    // An unordered comparison (a NaN on either side) counts as no change.
    if (isOutOfDate()) {
        draw(canvas);
        // Set after draw, so the next isOutOfDate compares against what is now on screen, even
        // when draw does not set it itself.
        drawnValue = value;
    }
}

void ValueControl::idleWhileTracking() {
    if (frame != nullptr && frame->getEditor() != nullptr) {
        frame->getEditor()->pacedIdle();
    }
}

void ValueControl::beginEdit() {
    if (listener == nullptr || frame == nullptr || heldBy != nullptr) {
        return;
    }
    // Marked held before the frame is told, so a begin that reenters from controlEditBegins
    // returns early.
    heldBy = frame;
    heldBy->controlEditBegins(this);
}

void ValueControl::endEdit() {
    if (heldBy == nullptr) {
        return;
    }
    EditorFrame* told = heldBy;
    // Cleared before the frame is told, so a reentrant end does nothing. The saved frame still
    // gets the end if frame has changed since the begin.
    heldBy = nullptr;
    told->controlEditEnds(this);
}

bool ValueControl::frameClosed() const {
    return frame != nullptr && !frame->isOpen();
}

bool ValueControl::keepsTracking(Canvas* canvas) {
    // A held modifier with no button keeps the loop going, since any nonzero poll counts.
    return canvas->pollButtons() != 0 && !frameClosed();
}

void ValueControl::notifyIfChanged(Canvas* canvas) {
    if (value != drawnValue) {
        notify(canvas);
    }
}

void ValueControl::notify(Canvas* canvas) {
    if (listener != nullptr) {
        listener->valueChanged(canvas, this);
    }
}

void ValueControl::trackFlip(Canvas* canvas, Point& where, float saved) {
    // Nothing is held at the first poll, so the click is already over. It flips once and reports
    // whatever is on screen.
    if (canvas->pollButtons() == 0) {
        value = tracking::flipped(saved);
        notify(canvas);
        return;
    }
    do {
        // With saved at the off state, moving over the control shows the flipped state and moving
        // off restores saved, so releasing outside leaves the value unchanged.
        value = where.liesIn(bounds) ? tracking::flipped(saved) : saved;
        trackingStep(canvas, where);
    } while (keepsTracking(canvas));
}

bool ValueControl::resetOnGesture(Canvas* canvas) {
    // Exact match: Alt with Shift, or Alt with the right button, is not this gesture.
    if (canvas->pollButtons() != (buttonLeft | keyAlt)) {
        return false;
    }
    // A reset to the value already shown reports no change, but the user still touched it.
    EditHold hold(*this);
    // The hold opened above frames this change even when notifyIfChanged stays silent.
    value = getResetValue();
    notifyIfChanged(canvas);
    return true;
}

void ValueControl::trackingStep(Canvas* canvas, Point& where) {
    // Reported before the cursor moves, so the value that goes out is the one computed from the
    // previous position.
    notifyIfChanged(canvas);
    canvas->pollCursor(where);
    idleWhileTracking();
}

void ValueControl::setValue(float newValue) {
    value = newValue;
}

float ValueControl::getValue() {
    return value;
}

void ValueControl::setMinimum(float newMinimum) {
    minimum = newMinimum;
}

float ValueControl::getMinimum() {
    return minimum;
}

void ValueControl::setMaximum(float newMaximum) {
    maximum = newMaximum;
}

float ValueControl::getMaximum() {
    return maximum;
}

void ValueControl::setDrawnValue(float newDrawnValue) {
    drawnValue = newDrawnValue;
}

float ValueControl::getDrawnValue() {
    return drawnValue;
}

void ValueControl::setResetValue(float newResetValue) {
    resetValue = newResetValue;
}

float ValueControl::getResetValue() {
    return resetValue;
}

void ValueControl::setMouseActive(bool active) {
    mouseActive = active;
}

bool ValueControl::isMouseActive() {
    return mouseActive;
}
