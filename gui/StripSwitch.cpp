/*
 * Switches that pick one of positionCount images from a vertical strip and map presses to evenly
 * spaced values from 0 to 1, plus a three-way TiltSwitch that rests at 0 and reads -1 or 1 while
 * its left or right half is held. draw chooses the image from the value, and mouseDown sets the
 * value absolutely on each tracking pass.
 */
#include "gui/StripSwitch.h"

#include "gui/Canvas.h"
#include "gui/ControlTracking.h"
#include "gui/ResourceBitmap.h"

StripSwitch::StripSwitch(Axis axis, const Rect& size, ValueListener* listener, int tag,
                         int imageHeight, int positionCount, ResourceBitmap* bitmap,
                         const Point& bitmapOffset)
    : ValueControl(size, listener, tag), bitmap(bitmap), bitmapOffset(bitmapOffset),
      imageHeight(imageHeight), positionCount(positionCount), axis(axis) {
    setResetValue(0.0f);
    ResourceBitmap::retainIfSet(bitmap);
}

StripSwitch::~StripSwitch() {
    ResourceBitmap::releaseIfSet(bitmap);
}

// The image is the number of whole steps the value reaches: 1.0 and above show the last one.
void StripSwitch::draw(Canvas* canvas) {
    int image = 0;
    if (positionCount >= 2) {
        image = positionCount - 1;
        // Example: 4 positions give steps of 1/3; a value of 0.5 first falls short at step 2
        // (0.667), so image 1 shows. Fewer than two positions always show image 0.
        const double step = 1.0 / (positionCount - 1);
        for (int i = 1; i <= positionCount - 1; ++i) {
            if (i * step > value) {
                image = i - 1;
                break;
            }
        }
    }
    if (bitmap != nullptr) {
        bitmap->paint(canvas, bounds, Point(0, image * imageHeight));
    }
    drawnValue = value;
}

float StripSwitch::valueAtOffset(int offset) const {
    if (positionCount < 2) {
        return 0.0f;
    }
    // The vertical switch divides its image height, the horizontal one its bitmap's width; a
    // press on a horizontal zone boundary still belongs to the zone before it.
    const bool vertical = axis == Axis::vertical;
    const int extent = vertical ? imageHeight : (bitmap != nullptr ? bitmap->getWidth() : 0);
    const double zone = static_cast<double>(extent) / positionCount;
    for (int i = 1; i <= positionCount - 1; ++i) {
        // Example: a vertical image height of 30 and 3 positions give zones of 10 and boundaries
        // at 10 and 20; offset 15 gives 0.5. Offset 10 gives 0.5 vertically but 0 horizontally.
        const int boundary = tracking::truncated(i * zone);
        if (vertical ? offset < boundary : offset <= boundary) {
            return static_cast<float>(i - 1) / static_cast<float>(positionCount - 1);
        }
    }
    return 1.0f;
}

void StripSwitch::mouseDown(Canvas* canvas, Point& where) {
    if (!mouseActive) {
        return;
    }
    if (resetOnGesture(canvas)) {
        return;
    }
    EditHold hold(*this);
    do {
        // The offset is taken from the control's own top or left edge, so it matches the zones of
        // valueAtOffset.
        value =
            valueAtOffset(axis == Axis::vertical ? where.v - bounds.top : where.h - bounds.left);
        trackingStep(canvas, where);
    } while (keepsTracking(canvas));
}

VerticalStripSwitch::VerticalStripSwitch(const Rect& size, ValueListener* listener, int tag,
                                         int imageHeight, int positionCount, ResourceBitmap* bitmap,
                                         const Point& bitmapOffset)
    : StripSwitch(Axis::vertical, size, listener, tag, imageHeight, positionCount, bitmap,
                  bitmapOffset) {}

HorizontalStripSwitch::HorizontalStripSwitch(const Rect& size, ValueListener* listener, int tag,
                                             int imageHeight, int positionCount,
                                             ResourceBitmap* bitmap, const Point& bitmapOffset)
    : StripSwitch(Axis::horizontal, size, listener, tag, imageHeight, positionCount, bitmap,
                  bitmapOffset) {}

TiltSwitch::TiltSwitch(const Rect& size, ValueListener* listener, int tag, int imageHeight,
                       ResourceBitmap* bitmap, const Point& bitmapOffset)
    : ValueControl(size, listener, tag), bitmap(bitmap), bitmapOffset(bitmapOffset),
      imageHeight(imageHeight) {
    ResourceBitmap::retainIfSet(bitmap);
}

TiltSwitch::~TiltSwitch() {
    ResourceBitmap::releaseIfSet(bitmap);
}

void TiltSwitch::draw(Canvas* canvas) {
    Point source = bitmapOffset;
    // The strip holds three images: the first for any value other than 0 and 1, such as -1, the
    // second for rest at 0, and the third for 1.
    if (value == 1.0f) {
        source.v += 2 * imageHeight;
    } else if (value == 0.0f) {
        source.v += imageHeight;
    }
    if (bitmap != nullptr) {
        bitmap->paint(canvas, bounds, source);
    }
    drawnValue = value;
}

// The middle column belongs to the left half, which is tested first.
float TiltSwitch::valueAt(const Point& where, float saved) const {
    const int half = bounds.getWidth() / 2;
    // Points outside the bounds keep saved, so dragging off the switch restores the value it had
    // when pressed.
    const bool inRows = bounds.top <= where.v && where.v <= bounds.bottom;
    if (inRows && bounds.left <= where.h && where.h <= bounds.left + half) {
        return -1.0f;
    }
    if (inRows && bounds.left + half <= where.h && where.h <= bounds.right) {
        return 1.0f;
    }
    return saved;
}

// Every press ends back at rest with a report, even a click over before the first poll.
void TiltSwitch::mouseDown(Canvas* canvas, Point& where) {
    if (!mouseActive) {
        return;
    }
    EditHold hold(*this);
    const float saved = value;
    // When the button is already up, the press still counts once, through a single report.
    if (canvas->pollButtons() != 0) {
        do {
            value = valueAt(where, saved);
            trackingStep(canvas, where);
        } while (keepsTracking(canvas));
    } else {
        value = valueAt(where, value);
        notify(canvas);
    }
    // Back to rest at 0 with its own report, after the tracked value was reported.
    value = 0.0f;
    notify(canvas);
}
