// Decodes the input as a .bmp file, then draws with the decoded bitmap and with random arguments
// on memory device contexts. The bitmap comes from the front of the input and the drawing calls
// from its end (FuzzedDataProvider takes integers from the end), so .bmp files are good seeds.
#include "platform/drawing/BmpDecoder.h"
#include "platform/driver/LayerDriver.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// maxCalls caps the drawing calls per input, and maxSide caps each side of the target bitmap.
constexpr int maxCalls = 48;
constexpr int maxSide = 512;

int coordinate(FuzzedDataProvider& input) {
    // Mostly near the bitmaps, now and then at the ends of the integer range.
    if (input.ConsumeIntegralInRange(0, 15) == 0) {
        return input.PickValueInArray({INT_MIN, INT_MAX, INT_MIN / 2, INT_MAX / 2, -1});
    }
    return input.ConsumeIntegralInRange(-600, 600);
}

COLORREF colour(FuzzedDataProvider& input) {
    // The top byte is cleared, so 0xFF123456 becomes 0x00123456, a plain RGB value.
    return input.ConsumeIntegral<COLORREF>() & 0x00FFFFFF;
}

RECT rectangle(FuzzedDataProvider& input) {
    return {coordinate(input), coordinate(input), coordinate(input), coordinate(input)};
}

std::vector<POINT> points(FuzzedDataProvider& input) {
    // Zero to 24 points, so Polygon and Polyline also get empty and one-point arrays.
    std::vector<POINT> result(input.ConsumeIntegralInRange<std::size_t>(0, 24));
    for (POINT& point : result) {
        point = {coordinate(input), coordinate(input)};
    }
    return result;
}

DWORD rasterOperation(FuzzedDataProvider& input) {
    // Half the time the operation is any 32-bit value, not only the named ones.
    if (input.ConsumeBool()) {
        return input.ConsumeIntegral<DWORD>();
    }
    return input.PickValueInArray(
        {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, BLACKNESS, WHITENESS});
}

// Every object a drawing call selected, restored and deleted at the end of the input.
class Objects {
public:
    explicit Objects(HDC dc) : dc(dc) {}
    // Restoring in reverse puts the first displaced object, the DC's original, back last, so
    // nothing created here is still selected when the second loop deletes them.
    ~Objects() {
        for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
            SelectObject(dc, *it);
        }
        for (HGDIOBJ object : created) {
            DeleteObject(object);
        }
    }
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;

    // A failed creation gives null and is skipped. An object is recorded for deletion even when
    // SelectObject fails, but only a non-null previous object is kept for restoring.
    void select(HGDIOBJ object) {
        if (object == nullptr) {
            return;
        }
        created.push_back(object);
        if (HGDIOBJ old = SelectObject(dc, object)) {
            previous.push_back(old);
        }
    }

private:
    HDC dc;
    std::vector<HGDIOBJ> created;
    std::vector<HGDIOBJ> previous;
};

void selectFont(FuzzedDataProvider& input, Objects& objects) {
    LOGFONTA font{};
    // A few heights of the sizes an editor uses: the layer keeps every face it opened, one per
    // height, with every glyph it drew, so many or huge heights only measure that cache.
    font.lfHeight = input.PickValueInArray<LONG>({0, 1, -1, 9, -12, 16, -24, 72, -150});
    font.lfWeight = input.ConsumeIntegralInRange(0, 1000);
    font.lfItalic = input.ConsumeBool();
    const std::string face = input.PickValueInArray<std::string>(
        {"Arial", "Courier New", "Times New Roman", "Symbol", "", "No Such Face"});
    // One byte is left free, and the zeroed LOGFONTA keeps the name terminated; the empty face
    // gives an empty name.
    face.copy(font.lfFaceName, sizeof font.lfFaceName - 1);
    objects.select(CreateFontIndirectA(&font));
}

void drawText(FuzzedDataProvider& input, HDC dc) {
    const std::string text = input.ConsumeRandomLengthString(64);
    RECT box = rectangle(input);
    // A count of -1 makes DrawTextA find the end of the string itself; the format flags are a
    // fully random UINT.
    const int count = input.ConsumeBool() ? -1 : static_cast<int>(text.size());
    DrawTextA(dc, text.c_str(), count, &box, input.ConsumeIntegral<UINT>());
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
}

void drawShape(FuzzedDataProvider& input, HDC dc) {
    const int a = coordinate(input), b = coordinate(input), c = coordinate(input),
              d = coordinate(input);
    switch (input.ConsumeIntegralInRange(0, 6)) {
    case 0:
        Ellipse(dc, a, b, c, d);
        break;
    case 1:
        Arc(dc, a, b, c, d, coordinate(input), coordinate(input), coordinate(input),
            coordinate(input));
        break;
    case 2:
        Pie(dc, a, b, c, d, coordinate(input), coordinate(input), coordinate(input),
            coordinate(input));
        break;
    case 3: {
        const auto corners = points(input);
        // With no corners, data() may be null and the count zero.
        Polygon(dc, corners.data(), static_cast<int>(corners.size()));
        break;
    }
    case 4: {
        const auto corners = points(input);
        Polyline(dc, corners.data(), static_cast<int>(corners.size()));
        break;
    }
    case 5:
        MoveToEx(dc, a, b, nullptr);
        LineTo(dc, c, d);
        break;
    default:
        SetPixel(dc, a, b, colour(input));
        GetPixel(dc, c, d);
        break;
    }
}

void drawOne(FuzzedDataProvider& input, HDC target, HDC source, Objects& objects) {
    // Cases 0 and 1 both blit, so blits come twice as often, and the source may be the target
    // itself.
    switch (input.ConsumeIntegralInRange(0, 9)) {
    case 0:
    case 1:
        BitBlt(target, coordinate(input), coordinate(input), coordinate(input), coordinate(input),
               input.ConsumeBool() ? source : target, coordinate(input), coordinate(input),
               rasterOperation(input));
        break;
    case 2: {
        const RECT box = rectangle(input);
        // The brush is only passed to FillRect, never selected, so it is deleted right away
        // instead of going through Objects.
        HBRUSH brush = CreateSolidBrush(colour(input));
        FillRect(target, &box, brush);
        DeleteObject(brush);
        break;
    }
    case 3:
        // Styles -1 to 8 and widths -4 to 64 include values CreatePen may reject, and a null
        // result is skipped by select.
        objects.select(CreatePen(input.ConsumeIntegralInRange(-1, 8),
                                 input.ConsumeIntegralInRange(-4, 64), colour(input)));
        break;
    case 4:
        objects.select(CreateSolidBrush(colour(input)));
        break;
    case 5:
        selectFont(input, objects);
        break;
    case 6:
        drawText(input, target);
        break;
    case 7:
        SetBkMode(target, input.ConsumeIntegralInRange(0, 3));
        SetBkColor(target, colour(input));
        SetTextColor(target, colour(input));
        break;
    default:
        drawShape(input, target);
        break;
    }
}

HBITMAP bitmapFrom(const win32layer::Surface& surface) {
    // Decoded sizes outside 1 to 4096 get no bitmap. Otherwise the pixels go in as one plane of 32
    // bits, and the caller has already checked their count against width times height.
    if (surface.width <= 0 || surface.height <= 0 || surface.width > 4096 ||
        surface.height > 4096) {
        return nullptr;
    }
    return CreateBitmap(surface.width, surface.height, 1, 32, surface.pixels.data());
}

// This runs before the picture is selected into source, so a compatible bitmap follows the source
// DC's initial bitmap.
HBITMAP targetBitmap(FuzzedDataProvider& input, HDC source) {
    const int width = input.ConsumeIntegralInRange(1, maxSide);
    const int height = input.ConsumeIntegralInRange(1, maxSide);
    if (input.ConsumeBool()) {
        return CreateBitmap(width, height, 1, 1, nullptr);
    }
    return CreateCompatibleBitmap(source, width, height);
}

void drawWith(const win32layer::Surface& decoded, FuzzedDataProvider& input) {
    HDC source = CreateCompatibleDC(nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    HBITMAP picture = bitmapFrom(decoded);
    HBITMAP canvas = targetBitmap(input, source);
    // With no bitmap nothing is selected, and the old handle stays null so it is not restored
    // below.
    HGDIOBJ oldSource = picture ? SelectObject(source, picture) : nullptr;
    HGDIOBJ oldTarget = canvas ? SelectObject(target, canvas) : nullptr;
    {
        // The scope makes Objects restore and delete everything it holds before the bitmaps are
        // deselected and the DCs deleted.
        Objects objects(target);
        // Drawing stops after maxCalls calls or as soon as the input is used up.
        for (int call = 0; call < maxCalls && input.remaining_bytes() > 0; ++call) {
            drawOne(input, target, source, objects);
        }
    }
    if (oldSource) {
        SelectObject(source, oldSource);
    }
    if (oldTarget) {
        SelectObject(target, oldTarget);
    }
    DeleteObject(picture);
    DeleteObject(canvas);
    DeleteDC(source);
    DeleteDC(target);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Counts taken before anything is created, so the check at the end sees only what this input
    // left behind.
    const layerdriver::LiveCounts before = layerdriver::liveCounts();
    win32layer::Surface decoded;
    const bool readable = win32layer::decodeBmp(data, size, decoded);
    // The surface is checked only when decoding reported success.
    if (readable && (decoded.width <= 0 || decoded.height <= 0 ||
                     decoded.pixels.size() != static_cast<std::size_t>(decoded.width) *
                                                  static_cast<std::size_t>(decoded.height))) {
        // A decoded surface whose pixel store does not match its size.
        std::abort();
    }
    // The provider reads the same bytes the decoder read, taking integers from their end.
    FuzzedDataProvider input(data, size);
    // When decoding fails, this empty surface is rejected by bitmapFrom, so drawing still runs
    // with no picture in source.
    const win32layer::Surface nothing;
    drawWith(readable ? decoded : nothing, input);
    const layerdriver::LiveCounts after = layerdriver::liveCounts();
    if (after.deviceContexts != before.deviceContexts || after.gdiObjects != before.gdiObjects) {
        // Everything this input created was released again.
        std::abort();
    }
    return 0;
}
