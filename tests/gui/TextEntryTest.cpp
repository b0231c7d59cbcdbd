// The text entry in a frame of our layer: opening the native edit over the readout, typing,
// closing by Return, by focus loss and by a click elsewhere, and what the listener hears.
#include "gui/TextEntry.h"
#include "GuiTestSupport.h"
#include "effect/Module.h"
#include "gui/Canvas.h"
#include "platform/entry/ModuleHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using layerdriver::InputSnapshot;

// Records the text of every report; redraws nothing itself (the entry draws after notifying).
class TextLog : public ValueListener {
public:
    // Each report casts the control to TextEntry, which holds because this log is only given to
    // TextEntry instances here. It copies the entry's stored text and appends it, so a test can
    // compare the whole sequence of reports at once.
    void valueChanged(Canvas*, ValueControl* control) override {
        char text[TextEntry::textCapacity];
        static_cast<TextEntry*>(control)->getText(text);
        texts.emplace_back(text);
    }
    std::vector<std::string> texts;
};

// In frame coordinates: left 20, top 40, right 120, bottom 58, a 100 by 18 box. The default click
// at (50, 50) lands inside it and the click at (200, 300) lands outside.
const Rect entryBounds(20, 40, 120, 58);

class TextEntryTest : public testing::Test {
protected:
    // The live counts are taken before the frame exists, so TearDown can compare against a state
    // with no frame. The entry is handed to the frame by addWidget and the fixture never deletes
    // it, so resetting the frame is what frees it. The initial draw puts the readout on screen
    // before any test clicks.
    void SetUp() override {
        moduleHandle = win32layer::currentModuleHandle();
        start = layerdriver::liveCounts();
        frame = std::make_unique<EditorFrame>(Rect(0, 0, 250, 420), host.window, nullptr);
        // The listener is the log, the tag is 7 and the starting text is "hello"; the tests read
        // "hello" back as the stored text.
        entry = new TextEntry(entryBounds, &log, 7, "hello", nullptr, 0);
        frame->addWidget(entry);
        frame->drawWidgetNow(nullptr);
    }
    // The frame goes first, so the edit window and its font are gone before the counts are taken.
    // The input snapshot is cleared so that pressed modifiers do not carry into the next test.
    void TearDown() override {
        frame.reset();
        layerdriver::setInput(InputSnapshot{});
        const auto end = layerdriver::liveCounts();
        EXPECT_EQ(end.gdiObjects, start.gdiObjects) << "the edit's font is deleted";
    }

    // The defaults give a plain left click at (50, 50), inside entryBounds. Modifiers are passed
    // only when a test needs them, as in the shift case.
    void click(int x = 50, int y = 50, int button = VK_LBUTTON,
               const InputSnapshot* modifiers = nullptr) {
        guitest::pressIn(frame->getWindow(), x, y, button, modifiers);
    }
    // Reads the entry's own buffer, which only changes when an edit closes or setText runs.
    // editText below reads the native edit window's text instead.
    std::string storedText() {
        char text[TextEntry::textCapacity];
        entry->getText(text);
        return text;
    }
    std::string editText() {
        char text[512] = "";
        GetWindowTextA(entry->getEditWindow(), text, sizeof text);
        return text;
    }

    layerdriver::LiveCounts start;
    guitest::HostWindow host;
    std::unique_ptr<EditorFrame> frame;
    TextEntry* entry = nullptr;
    TextLog log;
};

// The edit is checked at the readout's top-left corner in screen coordinates and one pixel wider
// and taller than the bounds (101 by 19 here). The check on EM_GETMARGINS returning 0 means both
// margins are zero, so the text sits where the readout drew it.
TEST_F(TextEntryTest, APlainLeftClickOpensAnEditOverTheReadout) {
    click();
    ASSERT_TRUE(entry->isEditing());
    HWND edit = entry->getEditWindow();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(frame->getFocusWidget(), entry);
    EXPECT_EQ(GetParent(edit), frame->getWindow());
    RECT placed{};
    GetWindowRect(edit, &placed);
    const POINT corner = guitest::toScreen(frame->getWindow(), entryBounds.left, entryBounds.top);
    EXPECT_EQ(placed.left, corner.x);
    EXPECT_EQ(placed.top, corner.y);
    EXPECT_EQ(placed.right - placed.left, entryBounds.getWidth() + 1) << "covers the outline";
    EXPECT_EQ(placed.bottom - placed.top, entryBounds.getHeight() + 1);
    EXPECT_EQ(editText(), "hello");
    EXPECT_EQ(GetWindowLongPtrA(edit, GWL_STYLE), static_cast<LONG_PTR>(0x50000081));
    EXPECT_EQ(SendMessageA(edit, EM_GETMARGINS, 0, 0), 0);

    // A click inside an entry that is already editing must not create a second edit window.
    click();
    EXPECT_EQ(entry->getEditWindow(), edit) << "a second click while editing does nothing more";
}

struct FontCase {
    FontId fontId;
    const char* face;
    LONG height;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FontCase& c, std::ostream* out) {
    *out << "font id " << c.fontId;
}

// Runs the whole TextEntryTest fixture once for each FontCase row.
class EditFont : public TextEntryTest, public testing::WithParamInterface<FontCase> {};

// The font is read back from the edit itself through WM_GETFONT and GetObjectA, so the check
// covers the font actually in use rather than the font id that was set. The weight must be
// FW_NORMAL even for the fontBold row.
TEST_P(EditFont, ComesFromTheFontTableNeverBold) {
    entry->setFontId(GetParam().fontId);
    click();
    auto font = reinterpret_cast<HFONT>(SendMessageA(entry->getEditWindow(), WM_GETFONT, 0, 0));
    LOGFONTA description{};
    ASSERT_EQ(GetObjectA(font, sizeof description, &description),
              static_cast<int>(sizeof description));
    EXPECT_STREQ(description.lfFaceName, GetParam().face);
    EXPECT_EQ(description.lfHeight, GetParam().height);
    EXPECT_EQ(description.lfWeight, FW_NORMAL);
    EXPECT_EQ(description.lfPitchAndFamily, FF_SWISS | VARIABLE_PITCH);
    EXPECT_EQ(description.lfOutPrecision, OUT_STRING_PRECIS);
    EXPECT_EQ(description.lfClipPrecision, CLIP_STROKE_PRECIS);
}

// Ids 99 and -1 are outside the table and expect the same Arial at -12 as the fontBold row. GDI
// reads the negative heights as character heights.
INSTANTIATE_TEST_SUITE_P(Rows, EditFont,
                         testing::Values(FontCase{fontBold, "Arial", -12},
                                         FontCase{fontSymbol, "Symbol", -13},
                                         FontCase{fontTiny, "Small Fonts", -9},
                                         FontCase{99, "Arial", -12}, FontCase{-1, "Arial", -12}));

// A shift-click, a right click, and a plain click after setMouseActive(false) must all leave the
// entry closed.
TEST_F(TextEntryTest, OnlyAPlainLeftClickOpens) {
    InputSnapshot shift;
    shift.shift = true;
    click(50, 50, VK_LBUTTON, &shift);
    click(50, 50, VK_RBUTTON);
    EXPECT_FALSE(entry->isEditing());
    entry->setMouseActive(false);
    click();
    EXPECT_FALSE(entry->isEditing());
}

// VK_END moves the caret past "hello", so typing " world" gives "hello world". Return stores the
// text, notifies once and clears the frame's focus widget. The second round reopens the edit and
// closes it unchanged, and the log must still hold one report.
TEST_F(TextEntryTest, ReturnStoresTheTextAndNotifiesOnlyOnAChange) {
    click();
    layerdriver::pressKey(VK_END); // the edit opens with its caret before the text
    layerdriver::typeText(" world");
    layerdriver::pressKey(VK_RETURN);
    EXPECT_FALSE(entry->isEditing());
    EXPECT_EQ(frame->getFocusWidget(), nullptr);
    EXPECT_EQ(storedText(), "hello world");
    EXPECT_EQ(log.texts, std::vector<std::string>{"hello world"});

    click();
    layerdriver::pressKey(VK_RETURN);
    EXPECT_FALSE(entry->isEditing());
    EXPECT_EQ(log.texts.size(), 1u) << "closing without a change notifies nothing";
}

// Each round reopens the edit and appends "!". Frame destruction has to be the last way of
// closing, because the entry dies with the frame.
TEST_F(TextEntryTest, EveryWayOfClosingStoresTheText) {
    struct Closing {
        const char* name;
        std::function<void()> close;
    };
    const Closing closings[] = {
        {"focus moves elsewhere", [&] { SetFocus(host.window); }},
        {"click elsewhere in the frame", [&] { click(200, 300); }},
        {"frame destroyed", [&] { frame.reset(); }},
    };
    for (const Closing& closing : closings) {
        SCOPED_TRACE(closing.name);
        log.texts.clear();
        click();
        ASSERT_TRUE(entry->isEditing());
        layerdriver::pressKey(VK_END);
        layerdriver::typeText("!");
        HWND edit = entry->getEditWindow();
        // The expected text is built while the entry still exists, before close() can free it.
        const std::string expected = storedText() + "!";
        if (!frame) {
            break;
        }
        closing.close();
        EXPECT_FALSE(IsWindow(edit));
        EXPECT_EQ(log.texts, std::vector<std::string>{expected});
        // After the frame is destroyed the entry is gone too, so only the report in the log can be
        // checked.
        if (frame) {
            EXPECT_EQ(storedText(), expected);
            EXPECT_EQ(frame->getFocusWidget(), nullptr);
        }
    }
}

// Select-all makes the typed text replace "hello". Typed text is kept to 254 characters, while
// setText in the next test keeps 255.
TEST_F(TextEntryTest, TypedTextBeyondTheBufferIsCutTo254) {
    click();
    SendMessageA(entry->getEditWindow(), EM_SETSEL, 0, -1);
    layerdriver::typeText(std::string(300, 'x'));
    layerdriver::pressKey(VK_RETURN);
    EXPECT_EQ(storedText(), std::string(254, 'x'));
}

// getDrawnValue serves here as a redraw marker. Any non-null text, even the unchanged "hello",
// leaves the drawn value unequal to the value: 0 gives 1.0 and 0.5 gives 0.0. A null text leaves
// both the text and the drawn value untouched.
TEST_F(TextEntryTest, SetTextMarksForRedrawAndCutsLongTexts) {
    entry->setValue(0.0f);
    entry->setDrawnValue(0.0f);
    entry->setText("hello");
    EXPECT_EQ(entry->getDrawnValue(), 1.0f) << "the same text still redraws";
    entry->setValue(0.5f);
    entry->setText("other");
    EXPECT_EQ(entry->getDrawnValue(), 0.0f);
    entry->setDrawnValue(0.5f);
    entry->setText(nullptr);
    EXPECT_EQ(entry->getDrawnValue(), 0.5f);
    EXPECT_EQ(storedText(), "other");
    entry->setText(std::string(400, 'y').c_str());
    EXPECT_EQ(storedText(), std::string(255, 'y'));

    // The buffer is filled with "junk" first, so the test proves getText writes an empty string
    // when the entry was built with a null text.
    TextEntry empty(entryBounds, &log, 0, nullptr, nullptr, 0);
    char text[TextEntry::textCapacity] = "junk";
    empty.getText(text);
    EXPECT_STREQ(text, "");
}

// Wraps the text in angle brackets and bounds the write to textCapacity, so only the display
// grows.
void shout(const char* text, char* display) {
    std::snprintf(display, TextEntry::textCapacity, "<%s>", text);
}

// The columns of the readout that hold text pixels (white on the black box).
int inkWidth(EditorFrame& frame) {
    // Redraws and captures the window, then scans only the inside of the outline: from left+1 and
    // top+1 up to the exclusive right and bottom. It returns the span from the first to the last
    // non-black column. When no pixel is found, first stays 1000 and last stays -1, so the result
    // is 0.
    frame.drawWidgetNow(nullptr);
    const layerdriver::Image image = layerdriver::captureWindow(frame.getWindow());
    int first = 1000, last = -1;
    for (int y = entryBounds.top + 1; y < entryBounds.bottom; ++y) {
        for (int x = entryBounds.left + 1; x < entryBounds.right; ++x) {
            if (image.pixel(x, y) != 0x000000) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return last < first ? 0 : last - first + 1;
}

// The brackets added by shout must widen the ink while the stored text stays "hello".
TEST_F(TextEntryTest, TextToTextChangesTheDisplayButNotTheText) {
    const int plain = inkWidth(*frame);
    EXPECT_GT(plain, 0);
    entry->setTextToText(shout);
    EXPECT_GT(inkWidth(*frame), plain);
    EXPECT_EQ(storedText(), "hello");
}

// Removing and then deleting the entry while it edits must destroy the edit window and clear the
// frame's focus. The later focus change must produce no report, since nothing is left to close.
TEST_F(TextEntryTest, DeletedWhileEditingTakesItsEditAlong) {
    click();
    HWND edit = entry->getEditWindow();
    frame->removeWidget(entry);
    delete entry;
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(frame->getFocusWidget(), nullptr);
    SetFocus(host.window);
    EXPECT_TRUE(log.texts.empty());
}

} // namespace
