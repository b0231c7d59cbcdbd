// GDI32 calls: device contexts, objects, drawing and transfers.
#include "platform/drawing/Blitter.h"
#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

#include <cstring>
#include <utility>
#include <vector>

using namespace win32layer;

namespace {

// Larger bitmaps are refused rather than risk exhausting memory.
constexpr std::int64_t maxBitmapPixels = std::int64_t{1} << 24;
// Polyline and Polygon refuse more than 65536 points, which bounds the vertex copy Polygon makes.
constexpr int maxPolygonPoints = 1 << 16;

// A locked device context together with where it draws, for the drawing calls.
struct Drawing : LockedDc {
    // Empty when the context has nothing to draw on; the drawing calls then succeed without
    // drawing.
    DrawTarget target;

    // The layer stays locked for the object's lifetime; the target is looked up only for a known
    // context.
    explicit Drawing(HDC dc) : LockedDc(lockDc(dc)) {
        if (context) {
            target = layer.targetOf(*context);
        }
    }
    // These dereference context and target.surface, so callers check both first.
    Rasterizer rasterizer() { return Rasterizer(*target.surface, target.clip); }
    PenState pen() { return layer.penOf(*context, *target.surface); }
    BrushState brush() { return layer.brushOf(context->brush, *target.surface); }
    BackgroundState background() { return layer.backgroundOf(*context, *target.surface); }
};

// The product is taken in 64 bits so it cannot overflow int: 4096 x 4096 = 2^24 passes, 4097 x
// 4096 is refused.
bool validBitmapSize(int width, int height) {
    return width > 0 && height > 0 &&
           static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height) <= maxBitmapPixels;
}

HBITMAP insertBitmap(Layer& layer, std::unique_ptr<Bitmap> bitmap) {
    return asHandle<HBITMAP>(layer.table.insert(std::move(bitmap)));
}

// Coordinates are passed on unchanged, without reordering.
PixelRect box(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}

} // namespace

// A null dc is accepted; a non-null one must name a known device context. The result is always a
// new memory context.
HDC CreateCompatibleDC(HDC dc) {
    auto [layer, guard] = lockLayer();
    if (dc && !layer.dc(dc)) {
        return nullptr;
    }
    return asHandle<HDC>(layer.createDeviceContext(DeviceContext::Target::memory, 0));
}

// Only memory contexts can be deleted here; a context of any other target gives FALSE.
BOOL DeleteDC(HDC dc) {
    auto [layer, guard, context] = lockDc(dc);
    if (!context || context->target != DeviceContext::Target::memory) {
        return FALSE;
    }
    return layer.deleteDeviceContext(handleValue(dc)) ? TRUE : FALSE;
}

// Returns the previously selected handle of the same kind, or null on failure with nothing
// changed. selectedCount records how many selections hold an object, which DeleteObject checks.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    auto [layer, guard, context] = lockDc(dc);
    LayerObject* selected = layer.table.find(handleValue(object));
    if (!context || !selected) {
        return nullptr;
    }
    const std::uintptr_t handle = handleValue(object);
    std::uintptr_t previous = 0;
    switch (selected->kind()) {
    case ObjectKind::pen:
        previous = std::exchange(context->pen, handle);
        break;
    case ObjectKind::brush:
        previous = std::exchange(context->brush, handle);
        break;
    case ObjectKind::font:
        previous = std::exchange(context->font, handle);
        break;
    // Only memory contexts take bitmaps, and a non-stock bitmap may sit in one context at a time;
    // stock bitmaps may be shared.
    case ObjectKind::bitmap: {
        auto* bitmap = static_cast<Bitmap*>(selected);
        const std::uintptr_t dcHandle = handleValue(dc);
        if (context->target != DeviceContext::Target::memory) {
            return nullptr;
        }
        if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != dcHandle) {
            return nullptr;
        }
        previous = std::exchange(context->bitmap, handle);
        // The displaced bitmap is released only if it records this context as its holder.
        if (auto* old = layer.table.get<Bitmap>(previous); old && old->selectedInto == dcHandle) {
            old->selectedInto = 0;
        }
        if (!bitmap->stock) {
            bitmap->selectedInto = dcHandle;
        }
        break;
    }
    default:
        return nullptr;
    }
    // Reselecting the same object raises and lowers its count once each, leaving it unchanged.
    ++selected->selectedCount;
    if (LayerObject* displaced = layer.table.find(previous)) {
        --displaced->selectedCount;
    }
    return reinterpret_cast<HGDIOBJ>(previous);
}

BOOL DeleteObject(HGDIOBJ object) {
    auto [layer, guard] = lockLayer();
    const std::uintptr_t handle = handleValue(object);
    LayerObject* found = layer.table.find(handle);
    if (!found) {
        return FALSE;
    }
    switch (found->kind()) {
    case ObjectKind::pen:
    case ObjectKind::brush:
    case ObjectKind::font:
    case ObjectKind::bitmap:
        break;
    default:
        return FALSE;
    }
    // Stock objects report success but are never removed.
    if (found->stock) {
        return TRUE;
    }
    // An object still selected into a device context stays alive: deleting it would leave the
    // context drawing with a dead object.
    if (found->selectedCount > 0) {
        return FALSE;
    }
    layer.table.remove(handle);
    return TRUE;
}

// Out-of-range indices, negative ones included, give null.
HGDIOBJ GetStockObject(int index) {
    auto [layer, guard] = lockLayer();
    if (index < 0 || index >= static_cast<int>(layer.stock.size())) {
        return nullptr;
    }
    return reinterpret_cast<HGDIOBJ>(layer.stock[static_cast<std::size_t>(index)]);
}

// Returns the stored handle, which is 0 if nothing of that kind was selected.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    auto [layer, guard, context] = lockDc(dc);
    if (!context) {
        return nullptr;
    }
    switch (type) {
    case OBJ_PEN:
        return reinterpret_cast<HGDIOBJ>(context->pen);
    case OBJ_BRUSH:
        return reinterpret_cast<HGDIOBJ>(context->brush);
    case OBJ_FONT:
        return reinterpret_cast<HGDIOBJ>(context->font);
    case OBJ_BITMAP:
        return reinterpret_cast<HGDIOBJ>(context->bitmap);
    default:
        return nullptr;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    auto [layer, guard] = lockLayer();
    LayerObject* found = layer.table.find(handleValue(object));
    if (!found) {
        return 0;
    }
    switch (found->kind()) {
    case ObjectKind::pen:
        return OBJ_PEN;
    case ObjectKind::brush:
        return OBJ_BRUSH;
    case ObjectKind::font:
        return OBJ_FONT;
    case ObjectKind::bitmap:
        return OBJ_BITMAP;
    case ObjectKind::deviceContext:
        // Memory contexts report OBJ_MEMDC, every other context OBJ_DC.
        return static_cast<DeviceContext*>(found)->target == DeviceContext::Target::memory
                   ? OBJ_MEMDC
                   : OBJ_DC;
    default:
        return 0;
    }
}

namespace {

// A null buffer asks for the size needed; a buffer smaller than T gives 0 and receives nothing.
template <typename T> int copyOut(const T& value, int size, LPVOID buffer) {
    if (!buffer) {
        return static_cast<int>(sizeof(T));
    }
    if (size < static_cast<int>(sizeof(T))) {
        return 0;
    }
    std::memcpy(buffer, &value, sizeof(T));
    return static_cast<int>(sizeof(T));
}

} // namespace

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    auto [layer, guard] = lockLayer();
    LayerObject* found = layer.table.find(handleValue(object));
    if (!found) {
        return 0;
    }
    switch (found->kind()) {
    case ObjectKind::bitmap: {
        const Surface& s = static_cast<Bitmap*>(found)->pixels();
        BITMAP info{};
        info.bmWidth = s.width;
        info.bmHeight = s.height;
        // Monochrome rows are padded to 16-bit words: width 20 gives (35 / 16) * 2 = 4 bytes;
        // 32-bit rows are 4 bytes a pixel with no padding.
        info.bmWidthBytes = s.monochrome ? ((s.width + 15) / 16) * 2 : s.width * 4;
        info.bmPlanes = 1;
        info.bmBitsPixel = s.monochrome ? 1 : 32;
        return copyOut(info, size, buffer);
    }
    case ObjectKind::pen:
        return copyOut(static_cast<Pen*>(found)->logical, size, buffer);
    case ObjectKind::brush:
        return copyOut(static_cast<Brush*>(found)->logical, size, buffer);
    case ObjectKind::font:
        return copyOut(static_cast<Font*>(found)->logical, size, buffer);
    default:
        return 0;
    }
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // The width goes in the x field; y is not used.
    const LOGPEN pen{static_cast<UINT>(style), {width, 0}, color};
    return CreatePenIndirect(&pen);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    // Style, end-cap, join and type fields; anything else is no pen style.
    constexpr UINT knownStyleBits = 0x000F0F0F;
    if (!pen || (pen->lopnStyle & ~knownStyleBits) || (pen->lopnStyle & 0x0F) > PS_INSIDEFRAME) {
        return nullptr;
    }
    LOGPEN description = *pen;
    // A width of -5 becomes 0 and one of 5000 becomes 1024; the colour keeps only its low 24 bits.
    description.lopnWidth.x = std::clamp<LONG>(description.lopnWidth.x, 0, 1024);
    description.lopnWidth.y = 0;
    description.lopnColor &= 0xFFFFFF;
    auto [layer, guard] = lockLayer();
    return asHandle<HPEN>(layer.table.insert(std::make_unique<Pen>(description)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    const LOGBRUSH brush{BS_SOLID, color, 0};
    return CreateBrushIndirect(&brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    // Only solid and null brushes exist; any other style is refused.
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) {
        return nullptr;
    }
    LOGBRUSH description = *brush;
    description.lbColor &= 0xFFFFFF;
    auto [layer, guard] = lockLayer();
    return asHandle<HBRUSH>(layer.table.insert(std::make_unique<Brush>(description)));
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) {
        return nullptr;
    }
    LOGFONTA description = *font;
    // The face name is forced to end inside the array, so later reads of it stop there.
    description.lfFaceName[LF_FACESIZE - 1] = '\0';
    auto [layer, guard] = lockLayer();
    return asHandle<HFONT>(layer.table.insert(std::make_unique<Font>(description)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // Only one plane at 1 or 32 bits a pixel is accepted.
    if (!validBitmapSize(width, height) || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 32)) {
        return nullptr;
    }
    const bool monochrome = bitsPerPixel == 1;
    auto bitmap = std::make_unique<Bitmap>(width, height, monochrome, monoBlack);
    if (bits) {
        const auto* bytes = static_cast<const unsigned char*>(bits);
        // The stride matches the bmWidthBytes GetObjectA reports, so the same row layout goes in
        // and out.
        const std::size_t stride = monochrome ? static_cast<std::size_t>((width + 15) / 16) * 2
                                              : static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            const unsigned char* row = bytes + static_cast<std::size_t>(y) * stride;
            std::uint32_t* out = bitmap->writablePixels().row(y);
            for (int x = 0; x < width; ++x) {
                if (monochrome) {
                    // The most significant bit is the leftmost pixel: x = 10 reads byte 1, bit 5;
                    // a set bit is white.
                    out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? monoWhite : monoBlack;
                } else {
                    const unsigned char* p = row + static_cast<std::size_t>(x) * 4;
                    // Bytes come in blue, green, red order and the fourth is ignored; they pack
                    // into 0x00RRGGBB.
                    out[x] = (static_cast<std::uint32_t>(p[2]) << 16) |
                             (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
                }
            }
        }
    }
    // The pixels are converted before the lock is taken, so the lock covers only the insertion.
    auto [layer, guard] = lockLayer();
    return insertBitmap(layer, std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    auto [layer, guard, context] = lockDc(dc);
    if (!context || !validBitmapSize(width, height)) {
        return nullptr;
    }
    // A memory context's new bitmap is monochrome only when the bitmap selected into it is;
    // otherwise it is 32-bit.
    bool monochrome = false;
    if (context->target == DeviceContext::Target::memory) {
        if (const auto* selected = layer.table.get<Bitmap>(context->bitmap)) {
            monochrome = selected->pixels().monochrome;
        }
    }
    return insertBitmap(layer, std::make_unique<Bitmap>(width, height, monochrome, monoBlack));
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    auto [layer, guard, context] = lockDc(dc);
    // The colour keeps its low 24 bits; the previous colour is returned, or CLR_INVALID for an
    // unknown dc.
    return context ? std::exchange(context->backgroundColor, color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc) {
    auto [layer, guard, context] = lockDc(dc);
    return context ? context->backgroundColor : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    auto [layer, guard, context] = lockDc(dc);
    return context ? std::exchange(context->textColor, color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetTextColor(HDC dc) {
    auto [layer, guard, context] = lockDc(dc);
    return context ? context->textColor : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    auto [layer, guard, context] = lockDc(dc);
    // Returns the previous mode, or 0 for an unknown dc or a mode other than the two.
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) {
        return 0;
    }
    return std::exchange(context->backgroundMode, mode);
}

int GetBkMode(HDC dc) {
    auto [layer, guard, context] = lockDc(dc);
    return context ? context->backgroundMode : 0;
}

// Only the text mapping mode exists: one logical unit is one pixel, y grows downwards.
int SetMapMode(HDC dc, int mode) {
    auto [layer, guard] = lockLayer();
    // Any other mode, or an unknown dc, gives 0.
    return layer.dc(dc) && mode == MM_TEXT ? MM_TEXT : 0;
}

int GetMapMode(HDC dc) {
    auto [layer, guard] = lockLayer();
    return layer.dc(dc) ? MM_TEXT : 0;
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count) {
    auto [layer, guard] = lockLayer();
    // With one unit a pixel the conversion leaves points unchanged; only the arguments are
    // checked.
    return layer.dc(dc) && count >= 0 && (points || count == 0) ? TRUE : FALSE;
}

BOOL LPtoDP(HDC dc, LPPOINT points, int count) {
    return DPtoLP(dc, points, count);
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    auto [layer, guard, context] = lockDc(dc);
    if (!context) {
        return FALSE;
    }
    if (previous) {
        *previous = context->position;
    }
    context->position = {x, y};
    // Resetting the dash phase starts the next line's pattern afresh; LineTo carries it on so
    // joined segments continue the pattern.
    context->dashPosition = 0;
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT position) {
    auto [layer, guard, context] = lockDc(dc);
    if (!context || !position) {
        return FALSE;
    }
    *position = context->position;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    Drawing drawing(dc);
    if (!drawing.context) {
        return FALSE;
    }
    const POINT from = drawing.context->position;
    // The position moves even when the context has nothing to draw on.
    drawing.context->position = {x, y};
    if (drawing.target) {
        drawing.rasterizer().line(from.x, from.y, x, y, drawing.pen(), drawing.background(),
                                  drawing.context->dashPosition);
    }
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    Drawing drawing(dc);
    if (!drawing.context || !points || count < 2 || count > maxPolygonPoints) {
        return FALSE;
    }
    if (!drawing.target) {
        return TRUE;
    }
    Rasterizer rasterizer = drawing.rasterizer();
    const PenState pen = drawing.pen();
    const BackgroundState background = drawing.background();
    // Each call starts its own dash phase at 0 and leaves the context's position and phase
    // untouched.
    std::int64_t dash = 0;
    for (int i = 0; i + 1 < count; ++i) {
        rasterizer.line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, pen, background,
                        dash);
    }
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    Drawing drawing(dc);
    if (!drawing.context || !points || count < 2 || count > maxPolygonPoints) {
        return FALSE;
    }
    if (!drawing.target) {
        return TRUE;
    }
    std::vector<PointD> vertices;
    vertices.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        vertices.push_back({static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
    }
    drawing.rasterizer().polygon(vertices, drawing.pen(), drawing.brush(), drawing.background());
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    Drawing drawing(dc);
    if (!drawing.context) {
        return FALSE;
    }
    if (drawing.target) {
        drawing.rasterizer().ellipse(box(left, top, right, bottom), drawing.pen(), drawing.brush());
    }
    return TRUE;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
    Drawing drawing(dc);
    if (!drawing.context) {
        return FALSE;
    }
    if (drawing.target) {
        drawing.rasterizer().arc(box(left, top, right, bottom),
                                 {static_cast<double>(xStart), static_cast<double>(yStart)},
                                 {static_cast<double>(xEnd), static_cast<double>(yEnd)},
                                 drawing.pen());
    }
    return TRUE;
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
    Drawing drawing(dc);
    if (!drawing.context) {
        return FALSE;
    }
    if (drawing.target) {
        drawing.rasterizer().pie(box(left, top, right, bottom),
                                 {static_cast<double>(xStart), static_cast<double>(yStart)},
                                 {static_cast<double>(xEnd), static_cast<double>(yEnd)},
                                 drawing.pen(), drawing.brush());
    }
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    Drawing drawing(dc);
    // Points outside the clip, or a context with no target, give CLR_INVALID.
    if (!drawing.target || !drawing.target.clip.contains(x, y)) {
        return CLR_INVALID;
    }
    const std::uint32_t pixel = pixelForSurface(*drawing.target.surface, color);
    drawing.target.surface->at(x, y) = pixel;
    // Returns the colour as stored on the surface, which can differ from the one asked for.
    return colorRefFromPixel(pixel);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    auto [layer, guard, context] = lockDc(dc);
    if (!context) {
        return CLR_INVALID;
    }
    const ReadSource source = layer.sourceOf(*context);
    if (!source || !source.clip.contains(x, y)) {
        return CLR_INVALID;
    }
    return colorRefFromPixel(source.surface->at(x, y));
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    auto [layer, guard] = lockLayer();
    // Unknown raster codes fail; a source context is required only by operations that read one.
    const RasterOp op = rasterOpFromCode(rop);
    DeviceContext* to = layer.dc(destination);
    DeviceContext* from = layer.dc(source);
    if (!to || op == RasterOp::unsupported || (rasterOpNeedsSource(op) && !from)) {
        return FALSE;
    }
    // The destination first: when it is the source too, it then reads the pixels it draws into.
    DrawTarget target = layer.targetOf(*to);
    if (!target) {
        return TRUE;
    }
    const Surface* sourceSurface = nullptr;
    BlitColors colors;
    if (from) {
        sourceSurface = layer.sourceOf(*from).surface;
        // The colours are read from the contexts now, while the lock is held, and passed to blit.
        colors.sourceBackground = pixelFromColorRef(from->backgroundColor);
    }
    colors.destinationText = pixelFromColorRef(to->textColor);
    colors.destinationBackground = pixelFromColorRef(to->backgroundColor);
    blit(*target.surface, target.clip, x, y, width, height, sourceSurface, sourceX, sourceY, op,
         colors);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto [layer, guard, context] = lockDc(dc);
    const std::uintptr_t brushHandle = handleValue(brush);
    // Handle values from 1 up to the number of system colour brushes name those brushes and need
    // no table object.
    const bool systemColor = brushHandle > 0 && brushHandle <= layer.systemColorBrushes.size();
    if (!context || !rect || (!systemColor && !layer.table.get<Brush>(brushHandle))) {
        return 0;
    }
    layer.fillRect(*context, *rect, brushHandle);
    return 1;
}
