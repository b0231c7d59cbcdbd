// The popup menu control: its entry list bookkeeping, and the menu it shows in a frame of our
// layer, answered in place of the user.
#include "gui/PopupMenuControl.h"
#include "GuiTestSupport.h"
#include "effect/Module.h"
#include "gui/Canvas.h"
#include "gui/ResourceBitmap.h"
#include "platform/entry/ModuleHandle.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using layerdriver::InputSnapshot;
using layerdriver::TrackedMenu;

constexpr int stripId = 310; // image 0 is the colour (0, 100, 200)
// All controls here sit at 30..130 by 60..78 in frame coordinates; clickAndAnswer presses at (60,
// 70), inside that rect.
const Rect menuBounds(30, 60, 130, 78);

std::vector<std::string> entriesOf(PopupMenuControl& control) {
    std::vector<std::string> texts;
    char text[PopupMenuControl::textCapacity];
    // getEntry returns false past the last entry, which ends the loop.
    for (int i = 0; control.getEntry(i, text); ++i) {
        texts.emplace_back(text);
    }
    return texts;
}

std::string currentOf(PopupMenuControl& control) {
    char text[PopupMenuControl::textCapacity] = "";
    return control.getCurrent(text) == -1 ? "<none>" : text;
}

// One step of list editing and what the list and the current entry are afterwards.
struct ListStep {
    // add uses text and index, while remove and select use only index; result, entries and current
    // are what the step must yield.
    enum Kind { add, remove, select, clear } kind;
    const char* text;
    int index;
    bool result;
    std::vector<std::string> entries;
    int current;
};

struct ListCase {
    const char* name;
    std::vector<ListStep> steps;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

class EntryList : public testing::TestWithParam<ListCase> {};

TEST_P(EntryList, KeepsTheSameTextCurrentAcrossEdits) {
    // No listener, frame or bitmap, so only the list bookkeeping is exercised.
    PopupMenuControl control(menuBounds, nullptr, 0, nullptr, nullptr, 0);
    int stepNumber = 0;
    for (const ListStep& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(stepNumber++));
        bool result = true;
        switch (step.kind) {
        case ListStep::add:
            result = control.addEntry(step.text, step.index);
            break;
        case ListStep::remove:
            result = control.removeEntry(step.index);
            break;
        case ListStep::select:
            result = control.setCurrent(step.index);
            break;
        case ListStep::clear:
            result = control.removeAllEntries();
            break;
        }
        EXPECT_EQ(result, step.result);
        EXPECT_EQ(entriesOf(control), step.entries);
        // getCurrent is called with a null buffer here to read only the index.
        EXPECT_EQ(control.getCurrent(nullptr), step.current);
        EXPECT_EQ(control.getEntryCount(), static_cast<int>(step.entries.size()));
    }
}

using S = ListStep;
// Traces: in insertBeforeTheCurrentMovesIt, c is current at 2, inserting z at 0 moves it to 3, and
// index 4, equal to the count, appends y. In removingBeforeTheCurrentKeepsItsText, removing a
// moves c from 2 to 1. Adding while no entry is current makes entry 0 current, and a null text
// adds an empty entry.
INSTANTIATE_TEST_SUITE_P(
    Edits, EntryList,
    testing::Values(
        ListCase{"firstEntryBecomesCurrentEvenASeparator",
                 {S{S::add, "-", -1, true, {"-"}, 0}, S{S::add, "a", -1, true, {"-", "a"}, 0},
                  S{S::select, nullptr, 0, false, {"-", "a"}, 0}}},
        ListCase{"insertBeforeTheCurrentMovesIt",
                 {S{S::add, "a", -1, true, {"a"}, 0}, S{S::add, "b", -1, true, {"a", "b"}, 0},
                  S{S::add, "c", -1, true, {"a", "b", "c"}, 0},
                  S{S::select, nullptr, 2, true, {"a", "b", "c"}, 2},
                  S{S::add, "z", 0, true, {"z", "a", "b", "c"}, 3},
                  S{S::add, "y", 4, true, {"z", "a", "b", "c", "y"}, 3}}},
        ListCase{"indexesPastTheEndAppend",
                 {S{S::add, "a", -1, true, {"a"}, 0}, S{S::add, "b", 7, true, {"a", "b"}, 0},
                  S{S::add, nullptr, 99, true, {"a", "b", ""}, 0}}},
        ListCase{"removingBeforeTheCurrentKeepsItsText",
                 {S{S::add, "a", -1, true, {"a"}, 0}, S{S::add, "b", -1, true, {"a", "b"}, 0},
                  S{S::add, "c", -1, true, {"a", "b", "c"}, 0},
                  S{S::select, nullptr, 2, true, {"a", "b", "c"}, 2},
                  S{S::remove, nullptr, 0, true, {"b", "c"}, 1},
                  S{S::remove, nullptr, 1, true, {"b"}, 0}}},
        ListCase{"removingTheFirstWhileCurrentLeavesNone",
                 {S{S::add, "a", -1, true, {"a"}, 0}, S{S::add, "b", -1, true, {"a", "b"}, 0},
                  S{S::remove, nullptr, 0, true, {"b"}, -1},
                  S{S::add, "c", -1, true, {"b", "c"}, 0}}},
        ListCase{"outOfRangeChangesNothing",
                 {S{S::add, "a", -1, true, {"a"}, 0}, S{S::remove, nullptr, 1, false, {"a"}, 0},
                  S{S::remove, nullptr, -1, false, {"a"}, 0},
                  S{S::select, nullptr, 1, false, {"a"}, 0},
                  S{S::select, nullptr, -1, false, {"a"}, 0},
                  S{S::remove, nullptr, 0, true, {}, -1}, S{S::clear, nullptr, 0, true, {}, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PopupMenuEntries, HoldAtMost128TextsOf255Characters) {
    PopupMenuControl control(menuBounds, nullptr, 0, nullptr, nullptr, 0);
    // maxEntries entries fit, and the assertion below pins that number at 128.
    for (int i = 0; i < PopupMenuControl::maxEntries; ++i) {
        ASSERT_TRUE(control.addEntry(std::to_string(i).c_str(), -1));
    }
    EXPECT_FALSE(control.addEntry("one too many", -1));
    EXPECT_EQ(control.getEntryCount(), 128);
    control.removeAllEntries();
    // A 300-character text is kept as its first 255 characters.
    control.addEntry(std::string(300, 'q').c_str(), -1);
    EXPECT_EQ(entriesOf(control), std::vector<std::string>{std::string(255, 'q')});
}

TEST(PopupMenuEntries, SetCurrentMarksForRedrawWithoutNotifying) {
    PopupMenuControl control(menuBounds, nullptr, 0, nullptr, nullptr, 0);
    control.addEntry("a", -1);
    control.addEntry("b", -1);
    // Traced: with value and drawn value both 0, setCurrent(1) leaves the drawn value at 1.0;
    // after setValue(0.3), the same call leaves it at 0.0. In both cases the drawn value ends up
    // unequal to the value.
    control.setValue(0.0f);
    control.setDrawnValue(0.0f);
    EXPECT_TRUE(control.setCurrent(1));
    EXPECT_EQ(control.getDrawnValue(), 1.0f);
    control.setValue(0.3f);
    EXPECT_TRUE(control.setCurrent(1));
    EXPECT_EQ(control.getDrawnValue(), 0.0f);
}

// Records the current entry at every report.
class ChoiceLog : public ValueListener {
public:
    void valueChanged(Canvas*, ValueControl* control) override {
        // Stores the index that is current when each report arrives.
        choices.push_back(static_cast<PopupMenuControl*>(control)->getCurrent(nullptr));
    }
    std::vector<int> choices;
};

class PopupMenuControlTest : public testing::Test {
protected:
    void SetUp() override {
        moduleHandle = win32layer::currentModuleHandle();
        start = layerdriver::liveCounts();
        // The frame has no editor and is drawn once before any control is added.
        frame = std::make_unique<EditorFrame>(Rect(0, 0, 250, 420), host.window, nullptr);
        frame->drawWidgetNow(nullptr);
    }
    void TearDown() override {
        layerdriver::clearMenuHandler();
        // Reset before counting, while log still exists, so the controls that hold &log and any
        // menu windows are gone by the count.
        frame.reset();
        const auto end = layerdriver::liveCounts();
        EXPECT_EQ(end.windows, start.windows) << "the menu windows and the frame are gone";
        EXPECT_EQ(end.gdiObjects, start.gdiObjects);
    }

    PopupMenuControl* addControl(int style, ResourceBitmap* pressed = nullptr) {
        // Listener &log and tag 3; the entries are Low 0, separator 1, Mid 2, High 3.
        auto* control = new PopupMenuControl(menuBounds, &log, 3, nullptr, pressed, style);
        for (const char* text : {"Low", "-", "Mid", "High"}) {
            control->addEntry(text, -1);
        }
        frame->addWidget(control);
        return control;
    }
    // Clicks the control; the handler answers the menu with `answer` and keeps what it saw.
    void clickAndAnswer(int answer, int button = VK_LBUTTON,
                        const InputSnapshot* modifiers = nullptr) {
        // Reset on each call, so menusShown counts only this click's menus.
        shown = TrackedMenu{};
        menusShown = 0;
        layerdriver::setMenuHandler([this, answer](const TrackedMenu& menu) {
            shown = menu;
            ++menusShown;
            // Captured while the menu is up, so tests can check the pressed look.
            frameDuringMenu = layerdriver::captureWindow(frame->getWindow());
            return answer;
        });
        guitest::pressIn(frame->getWindow(), 60, 70, button, modifiers);
    }

    layerdriver::LiveCounts start;
    guitest::HostWindow host;
    std::unique_ptr<EditorFrame> frame;
    ChoiceLog log;
    TrackedMenu shown;
    int menusShown = 0;
    layerdriver::Image frameDuringMenu;
};

TEST_F(PopupMenuControlTest, ShowsEveryEntryBelowTheControlAndReportsTheChoice) {
    PopupMenuControl* control = addControl(0);
    clickAndAnswer(3);
    ASSERT_EQ(menusShown, 1);
    ASSERT_EQ(shown.items.size(), 4u);
    EXPECT_TRUE(shown.items[1].separator());
    EXPECT_EQ(shown.items[3].text, "High");
    // An item's id equals its entry index.
    EXPECT_EQ(shown.items[3].id, 3u);
    for (const auto& item : shown.items) {
        EXPECT_EQ(item.flags & MF_CHECKED, 0u) << "no check marks without the style";
    }
    // The menu opens at the control's bottom-left corner, in screen coordinates.
    const POINT below = guitest::toScreen(frame->getWindow(), menuBounds.left, menuBounds.bottom);
    EXPECT_EQ(shown.screenRect.left, below.x);
    EXPECT_EQ(shown.screenRect.top, below.y);
    EXPECT_EQ(control->getCurrent(nullptr), 3);
    EXPECT_EQ(log.choices, std::vector<int>{3});
    // Nothing keeps the focus after the menu closes, and no WM_COMMAND for the choice is left in
    // the frame's queue.
    EXPECT_EQ(frame->getFocusWidget(), nullptr);
    MSG leftover{};
    EXPECT_FALSE(PeekMessageA(&leftover, frame->getWindow(), WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
}

TEST_F(PopupMenuControlTest, AtTopWithCheckMarkOnTheCurrentEntryOnly) {
    PopupMenuControl* control = addControl(styleMenuAtTop | styleCheckCurrent);
    control->setCurrent(2);
    clickAndAnswer(2);
    // With styleMenuAtTop, the menu's top lines up with the control's top instead.
    const POINT over = guitest::toScreen(frame->getWindow(), menuBounds.left, menuBounds.top);
    EXPECT_EQ(shown.screenRect.top, over.y);
    ASSERT_EQ(shown.items.size(), 4u);
    for (std::size_t i = 0; i < shown.items.size(); ++i) {
        EXPECT_EQ((shown.items[i].flags & MF_CHECKED) != 0, i == 2) << "item " << i;
    }
    EXPECT_EQ(log.choices, std::vector<int>{2}) << "choosing the current entry still reports";
}

TEST_F(PopupMenuControlTest, DismissingOrChoosingASeparatorReportsNothing) {
    PopupMenuControl* control = addControl(0);
    // The first call dismisses the menu and the second answers the separator. clickAndAnswer
    // resets menusShown, so the count of 1 comes from the second call alone; neither call may
    // report or move the current entry from 0.
    clickAndAnswer(-1);
    clickAndAnswer(1);
    EXPECT_EQ(menusShown, 1);
    EXPECT_EQ(control->getCurrent(nullptr), 0);
    EXPECT_TRUE(log.choices.empty());
}

// The first entry's menu item has the id 0; choosing it is a choice like any other.
TEST_F(PopupMenuControlTest, ChoosingTheFirstEntryReportsIt) {
    PopupMenuControl* control = addControl(0);
    control->setCurrent(3);
    clickAndAnswer(0);
    // Id 0 is a real choice and is not read as no choice.
    EXPECT_EQ(shown.items[0].id, 0u);
    EXPECT_EQ(control->getCurrent(nullptr), 0);
    EXPECT_EQ(log.choices, std::vector<int>{0});
}

TEST_F(PopupMenuControlTest, OnlyAPlainLeftClickOpens) {
    addControl(0);
    // Ctrl with the left button, then a plain right press; neither may show a menu.
    InputSnapshot control;
    control.control = true;
    clickAndAnswer(0, VK_LBUTTON, &control);
    EXPECT_EQ(menusShown, 0);
    clickAndAnswer(0, VK_RBUTTON);
    EXPECT_EQ(menusShown, 0);
}

TEST_F(PopupMenuControlTest, ShowsThePressedLookWhileTheMenuIsOpen) {
    auto* pressed = new ResourceBitmap(stripId);
    PopupMenuControl* control = addControl(0, pressed);
    pressed->release(); // the control keeps its own reference
    frame->drawWidgetNow(nullptr);
    const int x = menuBounds.left + 2, y = menuBounds.top + 2;
    // Before the click, the control's corner is black.
    EXPECT_EQ(layerdriver::captureWindow(frame->getWindow()).pixel(x, y), 0x000000u);
    clickAndAnswer(-1);
    // 0x0064C8 is the colour of strip image 0 given beside stripId.
    EXPECT_EQ(frameDuringMenu.pixel(x, y), 0x0064C8u) << "the pressed background";
    EXPECT_EQ(layerdriver::captureWindow(frame->getWindow()).pixel(x, y), 0x000000u)
        << "the normal look once the menu closed, also without a choice";
    // Dismissing the menu leaves the first entry current.
    EXPECT_EQ(currentOf(*control), "Low");
}

TEST_F(PopupMenuControlTest, AnEmptyListShowsNoMenuAndAnEmptyText) {
    // No entries are added, so no entry is current.
    auto* control = new PopupMenuControl(menuBounds, &log, 3, nullptr, nullptr, 0);
    frame->addWidget(control);
    frame->drawWidgetNow(nullptr);
    const layerdriver::Image image = layerdriver::captureWindow(frame->getWindow());
    // Every pixel inside the control's edge must stay black, which shows that no text was drawn.
    for (int y = menuBounds.top + 1; y < menuBounds.bottom; ++y) {
        for (int x = menuBounds.left + 1; x < menuBounds.right; ++x) {
            ASSERT_EQ(image.pixel(x, y), 0x000000u) << "no text without a current entry";
        }
    }
    clickAndAnswer(0);
    EXPECT_EQ(menusShown, 0);
    EXPECT_EQ(frame->getFocusWidget(), nullptr);
    EXPECT_TRUE(log.choices.empty());
}

} // namespace
