/*
 * Draws lines, ellipses, arcs, pies and polygons into a Surface, writing only pixels inside the
 * clip rectangle given at construction. Lines step along their longer axis through line and
 * walkLine; clippedLine first cuts far-off end points in floating point and hands the piece back
 * to line, and solid thin axis-aligned lines become one fillRect. Ellipses, arcs and pies all go
 * through shape, which tests each pixel of the box against an EllipseGeometry and draws pie radii
 * as solid lines. Polygons are filled by scanline crossings through fillRect, then outlined edge
 * by edge with one shared dash counter.
 */
#include "platform/drawing/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace win32layer {
namespace {

constexpr double pi = 3.14159265358979323846;
// Beyond this magnitude the exact integer stepping could overflow; such lines are first cut down
// to the visible area.
constexpr std::int64_t exactLineLimit = std::int64_t{1} << 28;

// Whether step `position` of a styled line falls in an on run. With runs {3, 2} the period is 5:
// position 7 leaves offset 2 inside the first (on) run, and position 8 leaves offset 3, which
// lands in the second (off) run. Solid and wide pens are always on.
bool dashOn(const PenState& pen, std::int64_t position) {
    if (!pen.dashes || pen.dashes->empty() || pen.width > 1) {
        return true;
    }
    const std::vector<int>& runs = *pen.dashes;
    const int period = std::accumulate(runs.begin(), runs.end(), 0);
    std::int64_t offset = position % period;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (offset < runs[i]) {
            return i % 2 == 0;
        }
        offset -= runs[i];
    }
    return true;
}

void fillPixelsPortable(std::uint32_t* first, std::size_t count, std::uint32_t pixel) {
    for (std::size_t i = 0; i < count; ++i) {
        first[i] = pixel;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same loop built for AVX2's wider stores, chosen at run time where the processor has them.
__attribute__((target("avx2"))) void fillPixelsAvx2(std::uint32_t* first, std::size_t count,
                                                    std::uint32_t pixel) {
    for (std::size_t i = 0; i < count; ++i) {
        first[i] = pixel;
    }
}
#endif

void fillPixels(std::uint32_t* first, std::size_t count, std::uint32_t pixel) {
#if defined(__x86_64__) && defined(__GNUC__)
    // Asked of the processor once, on the first call; later calls reuse the answer.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        fillPixelsAvx2(first, count, pixel);
        return;
    }
#endif
    fillPixelsPortable(first, count, pixel);
}

// Rounds toward negative infinity, so -0.5 becomes -1 rather than 0.
std::int64_t roundToPixel(double v) {
    return static_cast<std::int64_t>(std::floor(v));
}

// The counter-clockwise turn between two angles, in [0, 2π): from 1.0 to -1.0 the raw -2 becomes
// 2π - 2, about 4.28.
double counterClockwise(double from, double to) {
    double turn = std::fmod(to - from, 2 * pi);
    if (turn < 0) {
        turn += 2 * pi;
    }
    return turn;
}

} // namespace

void Rasterizer::plot(std::int64_t x, std::int64_t y, std::uint32_t pixel) {
    if (clip.contains(x, y)) {
        surface.at(x, y) = pixel;
    }
}

void Rasterizer::fillRect(const PixelRect& rect, std::uint32_t pixel) {
    const PixelRect area = rect.intersect(clip);
    if (area.empty()) {
        return;
    }
    const auto count = static_cast<std::size_t>(area.right - area.left);
    // Whole rows lie one after the other: one fill covers them all.
    if (count == static_cast<std::size_t>(surface.width)) {
        // With the clip inside the surface, an area as wide as the surface runs from column 0, so
        // its rows form one unbroken block starting at row(area.top).
        fillPixels(surface.row(area.top), count * static_cast<std::size_t>(area.bottom - area.top),
                   pixel);
        return;
    }
    // Narrow rectangles (slider tracks, frames) have many short rows: fill them in place rather
    // than paying a dispatched call per row.
    if (count < 32) {
        for (std::int64_t y = area.top; y < area.bottom; ++y) {
            std::fill_n(surface.row(y) + area.left, count, pixel);
        }
        return;
    }
    for (std::int64_t y = area.top; y < area.bottom; ++y) {
        fillPixels(surface.row(y) + area.left, count, pixel);
    }
}

// A disc of the pen's width around (x, y), or one pixel for thin pens. Even widths lean right and
// down: width 4 covers offsets -1 to 2 within radius 2, so (2, 0) is set but (2, 1), at distance
// squared 5, is not.
void Rasterizer::stamp(std::int64_t x, std::int64_t y, const PenState& pen, std::uint32_t pixel) {
    if (pen.width <= 1) {
        plot(x, y, pixel);
        return;
    }
    const int low = -(pen.width - 1) / 2;
    const int high = pen.width / 2;
    const double radius = pen.width / 2.0;
    for (int dy = low; dy <= high; ++dy) {
        for (int dx = low; dx <= high; ++dx) {
            if (dx * dx + dy * dy <= radius * radius) {
                plot(x + dx, y + dy, pixel);
            }
        }
    }
}

void Rasterizer::line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                      const PenState& pen, const BackgroundState& background,
                      std::int64_t& dashPosition, bool includeEnd) {
    if (!pen.visible) {
        return;
    }
    const bool wide = pen.width > 1;
    // Wide pens always draw their end point, whatever the caller asked.
    includeEnd = includeEnd || wide;
    const std::int64_t limit = exactLineLimit;
    // Far end points go through floating-point clipping, which calls back here with coordinates
    // near the clip.
    if (std::llabs(x0) > limit || std::llabs(y0) > limit || std::llabs(x1) > limit ||
        std::llabs(y1) > limit) {
        clippedLine(static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1),
                    static_cast<double>(y1), pen, background, dashPosition, includeEnd);
        return;
    }
    const std::int64_t dx = x1 - x0, dy = y1 - y0;
    const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const std::int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const std::int64_t steps = std::max(adx, ady);
    // A zero-length line without its end point draws nothing and leaves the dash position
    // unchanged.
    const std::int64_t last = includeEnd ? steps : steps - 1;
    if (last < 0) {
        return;
    }
    const bool xMajor = adx >= ady;
    // Widening the window by the pen's width lets discs stamped just outside the clip still reach
    // into it.
    const std::int64_t margin = pen.width;
    // Only the steps whose major coordinate can touch the clip rectangle are walked.
    const std::int64_t origin = xMajor ? x0 : y0;
    const std::int64_t direction = xMajor ? sx : sy;
    const std::int64_t low = (xMajor ? clip.left : clip.top) - margin;
    const std::int64_t high = (xMajor ? clip.right : clip.bottom) - 1 + margin;
    // Step i lies at origin + direction * i; solving low <= that <= high gives the range. From x
    // -100 to 50 with clip columns 0 to 19 and width 1: low -1, high 20, so steps 99 to 120, x -1
    // to 20. An empty range draws nothing.
    std::int64_t first = direction > 0 ? low - origin : origin - high;
    std::int64_t final = direction > 0 ? high - origin : origin - low;
    first = std::max<std::int64_t>(first, 0);
    final = std::min(final, last);
    // At least 1, so walkLine never divides by zero for a single point.
    const std::int64_t major = std::max<std::int64_t>(xMajor ? adx : ady, 1);
    const std::int64_t minor = xMajor ? ady : adx;
    // A solid thin line along an axis is a span: fill it in one go (outlines, frames, tracks).
    const bool solid = !pen.dashes || pen.dashes->empty();
    if (minor == 0 && !wide && solid) {
        if (first <= final) {
            const std::int64_t a = origin + direction * first;
            const std::int64_t b = origin + direction * final;
            // A half-open span; fillRect drops the margin pixels beyond the clip.
            const std::int64_t from = std::min(a, b), to = std::max(a, b) + 1;
            fillRect(xMajor ? PixelRect{from, y0, to, y0 + 1} : PixelRect{x0, from, x0 + 1, to},
                     pen.pixel);
        }
        dashPosition += steps;
        return;
    }
    walkLine(LineWalk{x0, y0, sx, sy, major, minor, xMajor}, first, final, pen, background,
             dashPosition);
    // Advanced by the whole line's steps, drawn or cut away, so the next segment's pattern picks
    // up where this one ends.
    dashPosition += steps;
}

// Draws steps first to final of the line: the pen where its dashes are on, else the background
// when that is opaque.
void Rasterizer::walkLine(const LineWalk& walk, std::int64_t first, std::int64_t final,
                          const PenState& pen, const BackgroundState& background,
                          std::int64_t dashPosition) {
    for (std::int64_t i = first; i <= final; ++i) {
        // i * minor / major rounded to nearest, halves up: with major 4 and minor 1, step 1 gives
        // 6 / 8 = 0, step 2 gives 8 / 8 = 1. Below the 2^28 limit differences stay under 2^29, so
        // 2 * i * minor stays under 2^59.
        const std::int64_t offset = (2 * i * walk.minor + walk.major) / (2 * walk.major);
        const std::int64_t x = walk.xMajor ? walk.x0 + walk.sx * i : walk.x0 + walk.sx * offset;
        const std::int64_t y = walk.xMajor ? walk.y0 + walk.sy * offset : walk.y0 + walk.sy * i;
        // dashOn is always true for wide pens, so the background shows only through the gaps of
        // thin styled lines.
        if (dashOn(pen, dashPosition + i)) {
            stamp(x, y, pen, pen.pixel);
        } else if (background.opaque) {
            plot(x, y, background.pixel);
        }
    }
}

// Cuts a line with far-away end points down to the clip rectangle (Liang-Barsky) and draws the
// remaining piece.
void Rasterizer::clippedLine(double x0, double y0, double x1, double y1, const PenState& pen,
                             const BackgroundState& background, std::int64_t& dashPosition,
                             bool includeEnd) {
    // Widened by the pen and two more pixels so that rounded cut points and wide stamps still
    // cover the clip's edge.
    const double margin = pen.width + 2.0;
    const double left = static_cast<double>(clip.left) - margin,
                 right = static_cast<double>(clip.right) + margin;
    const double top = static_cast<double>(clip.top) - margin,
                 bottom = static_cast<double>(clip.bottom) + margin;
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0, t1 = 1;
    // For the left, right, top and bottom edges, q / p is the parameter t where the line meets
    // that edge; p < 0 means it enters there, p > 0 that it leaves.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int k = 0; k < 4; ++k) {
        // Parallel to this edge: wholly outside when q is negative, otherwise unconstrained by it.
        if (p[k] == 0) {
            if (q[k] < 0) {
                return;
            }
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    // It leaves through one edge before entering through another, so none of it comes near the
    // clip.
    if (t0 > t1) {
        return;
    }
    const auto ax = static_cast<std::int64_t>(std::llround(x0 + t0 * dx));
    const auto ay = static_cast<std::int64_t>(std::llround(y0 + t0 * dy));
    const auto bx = static_cast<std::int64_t>(std::llround(x0 + t1 * dx));
    const auto by = static_cast<std::int64_t>(std::llround(y0 + t1 * dy));
    // When t1 < 1 the true end lies beyond, so the cut point is inside the line and must be drawn.
    line(ax, ay, bx, by, pen, background, dashPosition, includeEnd || t1 < 1);
}

struct Rasterizer::EllipseGeometry {
    double cx, cy, rx, ry;
    int penWidth;

    // Tests the pixel's centre against the ellipse with both radii reduced by shrink; a box 0 to
    // 10 wide gives cx 5, rx 5, so column 9 tests at 0.9 of the radius.
    bool inside(std::int64_t x, std::int64_t y, double shrink = 0) const {
        const double ax = rx - shrink, ay = ry - shrink;
        if (ax <= 0 || ay <= 0) {
            return false;
        }
        const double nx = (static_cast<double>(x) + 0.5 - cx) / ax;
        const double ny = (static_cast<double>(y) + 0.5 - cy) / ay;
        // The tolerance keeps centres lying exactly on the boundary inside despite rounding.
        return nx * nx + ny * ny <= 1.0 + 1e-9;
    }
    // A wide pen makes a band penWidth thick inside the edge; a thin one takes inside pixels with
    // a 4-neighbour outside.
    bool onOutline(std::int64_t x, std::int64_t y) const {
        if (!inside(x, y)) {
            return false;
        }
        if (penWidth > 1) {
            return !inside(x, y, penWidth);
        }
        return !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
    }
    // y grows downward, so cy - y makes positive angles turn counter-clockwise on screen.
    double angleOf(double x, double y) const { return std::atan2(cy - y, x - cx); }
    PointD boundaryAt(double angle) const {
        const double c = std::cos(angle), s = std::sin(angle);
        // The distance r in that direction where (r cos / rx)^2 + (r sin / ry)^2 = 1.
        const double r = 1.0 / std::sqrt((c / rx) * (c / rx) + (s / ry) * (s / ry));
        return {cx + r * c, cy - r * s};
    }
};

void Rasterizer::shape(const PixelRect& rawBox, Sector sector, PointD start, PointD end,
                       const PenState& pen, const BrushState& brush) {
    PixelRect box{std::min(rawBox.left, rawBox.right), std::min(rawBox.top, rawBox.bottom),
                  std::max(rawBox.left, rawBox.right), std::max(rawBox.top, rawBox.bottom)};
    if (box.empty()) {
        return;
    }
    EllipseGeometry g{(static_cast<double>(box.left) + static_cast<double>(box.right)) / 2,
                      (static_cast<double>(box.top) + static_cast<double>(box.bottom)) / 2,
                      (static_cast<double>(box.right) - static_cast<double>(box.left)) / 2,
                      (static_cast<double>(box.bottom) - static_cast<double>(box.top)) / 2,
                      std::max(pen.width, 1)};
    const double startAngle = g.angleOf(start.x, start.y);
    const double endAngle = g.angleOf(end.x, end.y);
    double sweep = counterClockwise(startAngle, endAngle);
    // Radials coinciding to within 1e-12 either way take the whole ellipse.
    const bool whole = sector == Sector::whole || sweep < 1e-12 || 2 * pi - sweep < 1e-12;
    if (whole) {
        sweep = 2 * pi;
    }
    const bool drawOutline = pen.visible;
    const bool drawFill = brush.visible && sector != Sector::arc;
    const PixelRect area = box.intersect(clip);
    for (std::int64_t y = area.top; y < area.bottom; ++y) {
        for (std::int64_t x = area.left; x < area.right; ++x) {
            if (!g.inside(x, y)) {
                continue;
            }
            // Pixels whose centre lies more than sweep counter-clockwise from the start radial
            // fall outside the arc or pie.
            if (!whole &&
                counterClockwise(startAngle, g.angleOf(static_cast<double>(x) + 0.5,
                                                       static_cast<double>(y) + 0.5)) > sweep) {
                continue;
            }
            // The outline takes precedence over the fill; these pixels already lie within the
            // clip, so the surface is written directly.
            if (drawOutline && g.onOutline(x, y)) {
                surface.at(x, y) = pen.pixel;
            } else if (drawFill) {
                surface.at(x, y) = brush.pixel;
            }
        }
    }
    // The pie's two radii, from centre to boundary, as solid lines with no background and both
    // ends drawn.
    if (sector == Sector::pie && !whole && drawOutline) {
        const BackgroundState background{false, 0};
        const PenState solid{true, pen.width, pen.pixel, nullptr};
        const std::int64_t cx = roundToPixel(g.cx), cy = roundToPixel(g.cy);
        for (double angle : {startAngle, endAngle}) {
            const PointD edge = g.boundaryAt(angle);
            // Clamped into the box, since its right and bottom edges lie outside the figure.
            const std::int64_t ex = std::clamp(roundToPixel(edge.x), box.left, box.right - 1);
            const std::int64_t ey = std::clamp(roundToPixel(edge.y), box.top, box.bottom - 1);
            std::int64_t dash = 0;
            line(std::min(cx, box.right - 1), std::min(cy, box.bottom - 1), ex, ey, solid,
                 background, dash, true);
        }
    }
}

void Rasterizer::ellipse(const PixelRect& box, const PenState& pen, const BrushState& brush) {
    shape(box, Sector::whole, {0, 0}, {0, 0}, pen, brush);
}

void Rasterizer::arc(const PixelRect& box, PointD start, PointD end, const PenState& pen) {
    shape(box, Sector::arc, start, end, pen, BrushState{false, 0});
}

void Rasterizer::pie(const PixelRect& box, PointD start, PointD end, const PenState& pen,
                     const BrushState& brush) {
    shape(box, Sector::pie, start, end, pen, brush);
}

void Rasterizer::polygon(const std::vector<PointD>& points, const PenState& pen,
                         const BrushState& brush, const BackgroundState& background) {
    if (points.size() < 2) {
        return;
    }
    if (brush.visible) {
        double minY = points[0].y, maxY = points[0].y;
        for (const PointD& p : points) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const std::int64_t firstRow =
            std::max<std::int64_t>(clip.top, static_cast<std::int64_t>(std::floor(minY)));
        // Rows floor(minY) through ceil(maxY), cut to the clip.
        const std::int64_t endRow =
            std::min<std::int64_t>(clip.bottom, static_cast<std::int64_t>(std::ceil(maxY)) + 1);
        std::vector<double> crossings;
        for (std::int64_t y = firstRow; y < endRow; ++y) {
            const double scan = static_cast<double>(y) + 0.5;
            crossings.clear();
            for (std::size_t i = 0; i < points.size(); ++i) {
                const PointD& a = points[i];
                const PointD& b = points[(i + 1) % points.size()];
                // Half-open in y: a vertex on the scan line counts for only one of its edges, and
                // a horizontal edge for neither.
                if ((a.y <= scan && scan < b.y) || (b.y <= scan && scan < a.y)) {
                    crossings.push_back(a.x + (scan - a.y) * (b.x - a.x) / (b.y - a.y));
                }
            }
            std::sort(crossings.begin(), crossings.end());
            // Sorted crossings pair up as inside runs, which is the alternate rule.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Pixels whose centres lie in [from, to).
                const double from =
                    std::clamp(std::ceil(crossings[i] - 0.5), static_cast<double>(clip.left),
                               static_cast<double>(clip.right));
                const double to =
                    std::clamp(std::ceil(crossings[i + 1] - 0.5), static_cast<double>(clip.left),
                               static_cast<double>(clip.right));
                fillRect({static_cast<std::int64_t>(from), y, static_cast<std::int64_t>(to), y + 1},
                         brush.pixel);
            }
        }
    }
    std::int64_t dash = 0;
    // Every edge, including the closing one back to the first point, leaves out its end point,
    // where the next edge starts; vertices are truncated toward zero, and one dash counter runs
    // round the outline.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PointD& a = points[i];
        const PointD& b = points[(i + 1) % points.size()];
        line(static_cast<std::int64_t>(a.x), static_cast<std::int64_t>(a.y),
             static_cast<std::int64_t>(b.x), static_cast<std::int64_t>(b.y), pen, background, dash);
    }
}

} // namespace win32layer
