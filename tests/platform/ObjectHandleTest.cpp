// Device-context state, object selection and handle safety.
#include "LayerTestSupport.h"

#include "platform/objects/HandleTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace layertest;

namespace {

// Each expectation compares against the stock object or fixed value that a new memory context must
// hold before anything is selected.
TEST(DeviceContextState, ANewContextStartsWithGdiDefaults) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetBkColor(dc), white);
    EXPECT_EQ(GetTextColor(dc), black);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    POINT position{-1, -1};
    // The point starts at -1 so that a call which leaves it unwritten fails the zero checks.
    EXPECT_TRUE(GetCurrentPositionEx(dc, &position));
    EXPECT_EQ(position.x, 0);
    EXPECT_EQ(position.y, 0);
    DeleteDC(dc);
}

TEST(DeviceContextState, SettersReturnThePreviousValue) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetBkColor(dc, red), white);
    EXPECT_EQ(SetBkColor(dc, blue), red);
    EXPECT_EQ(SetTextColor(dc, green), black);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // Mode 7 is refused with 0, and the refusal leaves the earlier TRANSPARENT in place.
    EXPECT_EQ(SetBkMode(dc, 7), 0) << "an unknown mode is refused";
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
    POINT previous{};
    MoveToEx(dc, 3, 4, nullptr);
    // The second move reports the position set by the first, (3, 4).
    MoveToEx(dc, 5, 6, &previous);
    EXPECT_EQ(previous.x, 3);
    EXPECT_EQ(previous.y, 4);
    POINT point{7, 8};
    // In MM_TEXT, DPtoLP leaves the point unchanged.
    EXPECT_TRUE(DPtoLP(dc, &point, 1));
    EXPECT_EQ(point.x, 7) << "one logical unit is one pixel";
    DeleteDC(dc);
}

TEST(Selection, SelectObjectReturnsThePreviousObjectOfItsKind) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HBRUSH brush = CreateSolidBrush(red);
    LOGFONTA description{};
    description.lfHeight = -12;
    std::strcpy(description.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&description);
    // Each selection returns the earlier object of the same kind, not the last object selected.
    // That is why selecting NULL_PEN returns our pen while the brush and font stay selected.
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    // The stock brush and font go back in before deletion, because an object still selected cannot
    // be deleted (see the next tests).
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(font));
    DeleteDC(dc);
}

TEST(Selection, ABitmapIsSelectedIntoAtMostOneMemoryContext) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
    HGDIOBJ firstDefault = SelectObject(first, bitmap);
    ASSERT_NE(firstDefault, nullptr);
    // While the first context holds the bitmap, the second context refuses it with null.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap stays alive";
    // Putting the first context's default bitmap back releases ours, so the second context can
    // take it.
    SelectObject(first, firstDefault);
    HGDIOBJ secondDefault = SelectObject(second, bitmap);
    EXPECT_NE(secondDefault, nullptr);
    // Deleting the context frees its bitmap for others.
    DeleteDC(second);
    // The second context was deleted while it still held the bitmap, yet the first context can
    // select it again.
    EXPECT_NE(SelectObject(first, bitmap), nullptr);
    SelectObject(first, firstDefault);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(first);
}

TEST(Selection, ObjectsSelectedIntoAContextCannotBeDeletedButStockObjectsIgnoreDeletion) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(red);
    SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
    // Deleting a stock object reports success but leaves it valid, so stock objects can be handed
    // back to DeleteObject without checks.
    EXPECT_TRUE(DeleteObject(GetStockObject(NULL_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_PEN)), static_cast<DWORD>(OBJ_PEN))
        << "stock objects live on";
    DeleteDC(dc);
}

TEST(Selection, WindowContextsTakeNoBitmap) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 1, nullptr);
    // GetDC's context refuses a bitmap.
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr);
    EXPECT_FALSE(DeleteDC(screen)) << "window contexts are released, not deleted";
    // Window contexts must be ended with ReleaseDC, which returns 1; DeleteDC fails on them.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    DeleteObject(bitmap);
}

TEST(HandleSafety, DeletedHandlesFailEverywhereAndNeverReachAReusedSlot) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN stale = CreatePen(PS_SOLID, 1, red);
    ASSERT_TRUE(DeleteObject(stale));
    EXPECT_FALSE(DeleteObject(stale));
    // Objects created afterwards may reuse the slot; the old handle must not reach them.
    std::vector<HPEN> fresh;
    // Fifty creations give the table time to reuse the freed slot. Because none of the new handles
    // equals the stale one, a handle must carry more than its slot index.
    for (int i = 0; i < 50; ++i) {
        fresh.push_back(CreatePen(PS_SOLID, 1, blue));
    }
    for (HPEN pen : fresh) {
        EXPECT_NE(pen, stale);
    }
    // Every object call on the stale handle fails: selection gives null, GetObjectA and
    // GetObjectType give 0.
    EXPECT_EQ(SelectObject(dc, stale), nullptr);
    EXPECT_EQ(GetObjectA(stale, 0, nullptr), 0);
    EXPECT_EQ(GetObjectType(stale), 0u);
    for (HPEN pen : fresh) {
        EXPECT_TRUE(DeleteObject(pen));
    }

    ASSERT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    // Once deleted, a context fails both setters and drawing: colour calls return CLR_INVALID and
    // drawing returns FALSE.
    EXPECT_EQ(SetBkColor(dc, red), CLR_INVALID);
    EXPECT_FALSE(LineTo(dc, 1, 1));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
}

TEST(HandleSafety, WrongTypeForeignAndNullHandlesFail) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 1, nullptr);
    const RECT area{0, 0, 1, 1};
    // Each call below passes a live handle of the wrong kind, and the type check must reject it.
    EXPECT_EQ(FillRect(dc, &area, reinterpret_cast<HBRUSH>(pen)), 0) << "a pen is no brush";
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(bitmap)));
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(pen), bitmap), nullptr);
    EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(dc)), nullptr);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dc)));
    EXPECT_EQ(GetObjectA(dc, 0, nullptr), 0);
    EXPECT_EQ(GetParent(reinterpret_cast<HWND>(pen)), nullptr);

    // Values that were never handles: small numbers, pointers, all bits set, a neighbour of a
    // real handle.
    int local = 0;
    // None of these values was ever returned by the table. The last one differs from a live pen
    // handle only in bit 20.
    const std::uintptr_t foreign[] = {1,
                                      0x1234,
                                      reinterpret_cast<std::uintptr_t>(&local),
                                      ~static_cast<std::uintptr_t>(0),
                                      reinterpret_cast<std::uintptr_t>(pen) + 1,
                                      reinterpret_cast<std::uintptr_t>(pen) ^
                                          (static_cast<std::uintptr_t>(1) << 20)};
    for (std::uintptr_t value : foreign) {
        EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(value)), nullptr);
        EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(value)));
        EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(value)));
        EXPECT_FALSE(BitBlt(reinterpret_cast<HDC>(value), 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
        EXPECT_FALSE(DestroyWindow(reinterpret_cast<HWND>(value)));
    }
    EXPECT_EQ(SelectObject(nullptr, pen), nullptr);
    EXPECT_FALSE(DeleteObject(nullptr));
    // Null asks for a screen-compatible context, but a handle of the wrong kind makes the call
    // fail.
    EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(pen)), nullptr);
    DeleteObject(pen);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Each copy of the layer in a process (the program's, each plug-in's) tags its table from the
// address of one of its own variables. Pairs of such addresses as 32-bit and 64-bit processes lay
// them out: the program low, a module high, or two copies in one module's neighbourhood.
TEST(HandleSafety, CopiesOfTheLayerAtDifferentAddressesGetDifferentTableTags) {
    // Three 32-bit layouts are always tested. The 64-bit pairs are added only where uintptr_t can
    // hold them, so no value is truncated by the cast.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> copies{
        {0x565c4010, 0xf7f2a028}, {0x08049a40, 0x08049a80}, {0x00401000, 0x80401000}};
    if constexpr (sizeof(std::uintptr_t) > 4) {
        copies.push_back({0x55d0c0a3e010, 0x7f3a1c2b4028});
        copies.push_back({0x7f3a1c2b4028, 0x7f3a1c2c4028});
    }
    for (const auto& [program, module] : copies) {
        const std::uint32_t programTag =
            win32layer::HandleTable::tagFor(static_cast<std::uintptr_t>(program));
        const std::uint32_t moduleTag =
            win32layer::HandleTable::tagFor(static_cast<std::uintptr_t>(module));
        // The test only requires the two tags to differ; the test's description ties this to
        // telling one copy's handles from another's.
        EXPECT_NE(programTag, moduleTag)
            << std::hex << "copies at 0x" << program << " and 0x" << module;
    }
}

TEST(HandleSafety, CreationRejectsInvalidDescriptions) {
    // Rejected cases: zero width, negative height, an oversized area, two planes, 24 bits per
    // pixel, null descriptions, pen style 99 and a hatched brush.
    EXPECT_EQ(CreateBitmap(0, 5, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(5, -1, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(100000, 100000, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(2, 2, 2, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(2, 2, 1, 24, nullptr), nullptr);
    EXPECT_EQ(CreatePenIndirect(nullptr), nullptr);
    EXPECT_EQ(CreatePen(99, 1, 0), nullptr);
    LOGBRUSH hatched{BS_HATCHED, 0, 0};
    EXPECT_EQ(CreateBrushIndirect(&hatched), nullptr);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
}

TEST(HandleSafety, GetObjectDescribesEachKind) {
    LOGPEN penIn{PS_DOT, {1, 0}, red};
    HPEN pen = CreatePenIndirect(&penIn);
    LOGPEN penOut{};
    // On success GetObjectA returns the number of bytes written, here all of LOGPEN.
    EXPECT_EQ(GetObjectA(pen, sizeof penOut, &penOut), static_cast<int>(sizeof penOut));
    EXPECT_EQ(penOut.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(penOut.lopnColor, red);
    LOGBRUSH brushIn{BS_SOLID, blue, 0};
    HBRUSH brush = CreateBrushIndirect(&brushIn);
    LOGBRUSH brushOut{};
    EXPECT_EQ(GetObjectA(brush, sizeof brushOut, &brushOut), static_cast<int>(sizeof brushOut));
    EXPECT_EQ(brushOut.lbColor, blue);
    BITMAP small{};
    // A two-byte buffer is too small for a pen, so GetObjectA returns 0 and writes nothing.
    EXPECT_EQ(GetObjectA(pen, 2, &small), 0) << "a buffer too small is not written";
    DeleteObject(pen);
    DeleteObject(brush);
}

// Parameter changes arrive on other threads than the editor's: the layer serialises its calls.
TEST(Threads, ConcurrentCallsKeepTheTableConsistent) {
    const layerdriver::LiveCounts start = layerdriver::liveCounts();
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    // Each of four threads draws on its own canvas with a colour made from its index. A pixel that
    // does not match shows that another thread's call interfered.
    for (int t = 0; t < 4; ++t) {
        // Each thread writes only its own element of mismatches, so the vector needs no lock.
        threads.emplace_back([t, &mismatches] {
            MemoryCanvas canvas(16, 16);
            for (int i = 0; i < 300; ++i) {
                HBRUSH brush = CreateSolidBrush(RGB(t, i % 256, 7));
                const RECT r{0, 0, 16, 16};
                FillRect(canvas.dc, &r, brush);
                // The comparison is a bool, so each wrong pixel adds 1.
                mismatches[static_cast<std::size_t>(t)] +=
                    GetPixel(canvas.dc, 5, 5) != RGB(t, i % 256, 7);
                DeleteObject(brush);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    // After all 1200 brushes are deleted and the canvases are gone, the object and context counts
    // must be back at their start.
    EXPECT_EQ(layerdriver::liveCounts().gdiObjects, start.gdiObjects);
    EXPECT_EQ(layerdriver::liveCounts().deviceContexts, start.deviceContexts);
}

TEST(Leaks, CountsReturnToTheirStartAfterTeardown) {
    const layerdriver::LiveCounts start = layerdriver::liveCounts();
    {
        MemoryCanvas canvas(8, 8);
        HPEN pen = CreatePen(PS_SOLID, 2, red);
        HGDIOBJ old = SelectObject(canvas.dc, pen);
        const layerdriver::LiveCounts during = layerdriver::liveCounts();
        EXPECT_EQ(during.deviceContexts, start.deviceContexts + 1);
        // Together the canvas and the pen account for two objects.
        EXPECT_EQ(during.gdiObjects, start.gdiObjects + 2);
        // The old object goes back in first, because a selected pen cannot be deleted.
        SelectObject(canvas.dc, old);
        DeleteObject(pen);
    }
    const layerdriver::LiveCounts end = layerdriver::liveCounts();
    EXPECT_EQ(end.deviceContexts, start.deviceContexts);
    EXPECT_EQ(end.gdiObjects, start.gdiObjects);
    EXPECT_EQ(end.windows, start.windows);
}

} // namespace
