// Pixels for an X server whose layout differs from ours, and the changed area that decides what
// goes to the server at all. The servers of the X11 tests keep our layout, so the conversion is
// checked here against layouts other servers have.
#include "platform/display/X11ImageWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using win32layer::PixelRect;
using win32layer::Surface;
using win32layer::X11PixelLayout;

TEST(X11ImageWriter, ConvertsToTheServersMasksAndByteOrder) {
    const std::uint32_t pixels[] = {0x112233, 0xA0B0C0};
    struct Case {
        const char* name;
        X11PixelLayout layout;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {"ours, least significant byte first",
         {32, true, 0xFF0000, 0x00FF00, 0x0000FF},
         {0x33, 0x22, 0x11, 0x00, 0xC0, 0xB0, 0xA0, 0x00}},
        {"ours, most significant byte first",
         {32, false, 0xFF0000, 0x00FF00, 0x0000FF},
         {0x00, 0x11, 0x22, 0x33, 0x00, 0xA0, 0xB0, 0xC0}},
        {"blue in the high byte",
         {32, true, 0x0000FF, 0x00FF00, 0xFF0000},
         {0x11, 0x22, 0x33, 0x00, 0xA0, 0xB0, 0xC0, 0x00}},
        {"colour in the upper three bytes",
         {32, false, 0xFF000000, 0x00FF0000, 0x0000FF00},
         {0x11, 0x22, 0x33, 0x00, 0xA0, 0xB0, 0xC0, 0x00}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> converted(8, 0xEE);
        win32layer::convertPixels(pixels, 2, c.layout, converted.data());
        EXPECT_EQ(converted, c.expected) << c.name;
    }
}

TEST(X11ImageWriter, ChangedAreaIsTheSmallestRectangleOfDifferences) {
    Surface before(20, 10, false, 0xFFFFFF);
    Surface after = before;
    EXPECT_TRUE(win32layer::changedArea(before, after, before.bounds()).empty());
    after.at(3, 2) = 0;
    after.at(15, 6) = 0;
    const PixelRect changed = win32layer::changedArea(before, after, before.bounds());
    EXPECT_EQ(changed.left, 3);
    EXPECT_EQ(changed.top, 2);
    EXPECT_EQ(changed.right, 16);
    EXPECT_EQ(changed.bottom, 7);
    // Only the area asked about counts, and the surfaces' bounds limit it.
    const PixelRect within = win32layer::changedArea(before, after, {10, 0, 40, 40});
    EXPECT_EQ(within.left, 15);
    EXPECT_EQ(within.top, 6);
    EXPECT_EQ(within.right, 16);
    EXPECT_EQ(within.bottom, 7);
    EXPECT_TRUE(win32layer::changedArea(before, after, {4, 0, 15, 10}).empty());
}

} // namespace
