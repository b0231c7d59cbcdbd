/*
 * A level meter that paints the lit part of the bar from onBitmap and the rest from offBitmap,
 * splitting the bounds at a whole number of segments. Each draw clamps the value to the range and
 * lets it fall by at most fallStep below the last drawn value.
 */
#include "gui/LevelMeter.h"

#include "gui/ControlTracking.h"
#include "gui/ResourceBitmap.h"

namespace {

// The part of the bar that level covers, snapped to the nearest whole segment.
float wholeSegments(int segments, float level) {
    // Rounds to the nearest segment: 10 segments at level 0.46 give 5.1, truncated to 5, so 0.5 of
    // the bar.
    const int count = tracking::truncated(segments * level + 0.5f);
    return static_cast<float>(count) / static_cast<float>(segments);
}

} // namespace

LevelMeter::LevelMeter(const Rect& size, ResourceBitmap* onBitmap, ResourceBitmap* offBitmap,
                       int ledCount, int style)
    : ValueControl(size, nullptr, 0), onBitmap(onBitmap), offBitmap(offBitmap), ledCount(ledCount),
      style(style), litRect(Rect::fromCorners(size.left, size.top, size.right, size.bottom)),
      unlitRect(litRect) {
    setFallStep(1.0f);
    ResourceBitmap::retainIfSet(onBitmap);
    ResourceBitmap::retainIfSet(offBitmap);
}

LevelMeter::~LevelMeter() {
    ResourceBitmap::releaseIfSet(onBitmap);
    ResourceBitmap::releaseIfSet(offBitmap);
}

void LevelMeter::setFallStep(float step) {
    fallStep = step;
}

void LevelMeter::draw(Canvas* canvas) {
    if (onBitmap == nullptr) {
        return;
    }
    if (getMaximum() < value) {
        value = getMaximum();
    } else if (getMinimum() > value) {
        value = getMinimum();
    }
    // Example: a drawnValue of 0.8, a fallStep of 0.1 and a new value of 0.2 draw 0.7; rises are
    // shown at once.
    float floor = drawnValue - fallStep;
    if (floor < getMinimum()) {
        floor = getMinimum();
    }
    if (value < floor) {
        value = floor;
    }
    drawnValue = value;
    // Without segments there is nothing to light: the whole bar shows dark.
    Point darkSource(0, 0);
    Point litSource(0, 0);
    if ((style & styleHorizontal) != 0) {
        const float fraction = ledCount > 0 ? wholeSegments(ledCount, value) : 0.0f;
        const int w = tracking::truncated(onBitmap->getWidth() * fraction);
        darkSource.h = w;
        unlitRect.left = bounds.left + w;
        litRect.right = bounds.left + w;
    } else {
        // Vertically the dark part is measured from the top as the distance below the maximum, so
        // the lit part fills from the bottom.
        const float fraction = ledCount > 0 ? wholeSegments(ledCount, getMaximum() - value) : 1.0f;
        const int h = tracking::truncated(onBitmap->getHeight() * fraction);
        litSource.v = h;
        unlitRect.bottom = bounds.top + h;
        litRect.top = bounds.top + h;
    }
    if (offBitmap != nullptr) {
        offBitmap->paint(canvas, unlitRect, darkSource);
    }
    onBitmap->paint(canvas, litRect, litSource);
}
