// The built-in single-line edit control and popup menus, with typing and menu answers driven as a
// user would drive them.
#include "LayerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The centred-text and scrolling tests below depend on ES_CENTER and ES_AUTOHSCROLL.
constexpr DWORD entryStyle = WS_CHILD | WS_VISIBLE | ES_CENTER | ES_AUTOHSCROLL;

// capacity counts the terminator, so a capacity of 3 gives at most two characters. The length
// GetWindowTextA returns must equal the length up to the terminator it wrote.
std::string windowText(HWND window, int capacity = 1024) {
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 1, '#');
    const int length = GetWindowTextA(window, buffer.data(), capacity);
    EXPECT_EQ(static_cast<std::size_t>(length), std::string(buffer.data()).size());
    return buffer.data();
}

class EditControl : public ::testing::Test {
protected:
    void SetUp() override {
        // Live counts are taken before anything is created so TearDown can confirm that every
        // window, GDI object and class made during the test is gone.
        start = layerdriver::liveCounts();
        host = layerdriver::createStandInWindow(100, 100, 300, 200);
        edit = CreateWindowExA(0, "EDIT", "abc", entryStyle, 20, 30, 120, 20, host, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        SetFocus(edit);
    }
    void TearDown() override {
        // The input script is cleared first so no scripted input outlives the test. Destroying the
        // host also destroys the edit as its child.
        layerdriver::clearInputScript();
        DestroyWindow(host);
        const auto end = layerdriver::liveCounts();
        EXPECT_EQ(end.windows, start.windows);
        EXPECT_EQ(end.gdiObjects, start.gdiObjects);
        EXPECT_EQ(end.windowClasses, start.windowClasses);
    }

    layerdriver::LiveCounts start;
    HWND host = nullptr;
    HWND edit = nullptr;
};

TEST_F(EditControl, KeepsItsCreationTextAndCutsReadsToTheBuffer) {
    EXPECT_EQ(windowText(edit), "abc");
    EXPECT_EQ(GetWindowTextLengthA(edit), 3);
    EXPECT_EQ(windowText(edit, 3), "ab") << "room for two characters and the terminator";
    char untouched[4] = "xyz";
    // With a capacity of 0 nothing may be written, not even a terminator, so the buffer keeps
    // "xyz".
    EXPECT_EQ(GetWindowTextA(edit, untouched, 0), 0);
    EXPECT_STREQ(untouched, "xyz");
    EXPECT_TRUE(SetWindowTextA(edit, "new text"));
    EXPECT_EQ(windowText(edit), "new text");
}

// A keyboard case run against "abc". The caret starts before the first character, as the plain
// typing case ("x" gives "xabc") shows.
struct TypingCase {
    const char* name;
    std::vector<int> keysBefore; // pressed before the text is typed
    const char* typed;
    std::vector<int> keysAfter;
    const char* expected;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.name;
}

// Inherits EditControl's SetUp and TearDown, so every typing case starts from a fresh "abc" and
// ends with the leak check.
class EditTyping : public EditControl, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(EditTyping, EditsAtTheCaret) {
    const TypingCase& c = GetParam();
    // The order matters: the keys before place the caret, the text goes in there, and the keys
    // after edit around the new caret.
    for (int key : c.keysBefore) {
        layerdriver::pressKey(key);
    }
    layerdriver::typeText(c.typed);
    for (int key : c.keysAfter) {
        layerdriver::pressKey(key);
    }
    EXPECT_EQ(windowText(edit), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditTyping,
    ::testing::Values(
        TypingCase{"typesBeforeTheTextAtFirst", {}, "x", {}, "xabc"},
        TypingCase{"appendsAfterEnd", {VK_END}, "de", {}, "abcde"},
        TypingCase{"backspaceRemovesBeforeTheCaret", {VK_END}, "d", {VK_BACK, VK_BACK}, "ab"},
        TypingCase{"homeAfterEndThenType", {VK_END, VK_HOME}, "x", {}, "xabc"},
        TypingCase{"deleteRemovesAfterTheCaret", {VK_HOME, VK_RIGHT}, "", {VK_DELETE}, "ac"},
        TypingCase{"leftMovesTheCaret", {VK_END, VK_LEFT}, "-", {}, "ab-c"},
        TypingCase{"backspaceAtTheStartDoesNothing", {VK_HOME}, "", {VK_BACK}, "abc"},
        TypingCase{"returnTabAndEscapeTypeNothing", {}, "", {VK_RETURN, VK_TAB, VK_ESCAPE}, "abc"},
        TypingCase{"selectAllIsReplaced", {}, "\x01z", {}, "z"}),
    [](const auto& info) { return std::string(info.param.name); });

// All 300 typed characters are kept, which GetWindowTextLengthA reports. A read with capacity 255
// returns 254 characters plus the terminator.
TEST_F(EditControl, TypedTextBeyondTheBufferIsCutWhenRead) {
    SetWindowTextA(edit, "");
    layerdriver::typeText(std::string(300, 'w'));
    EXPECT_EQ(GetWindowTextLengthA(edit), 300);
    EXPECT_EQ(windowText(edit, 255), std::string(254, 'w'));
}

TEST_F(EditControl, SelectionReplacesAndReportsItsEnds) {
    // An end of -1 selects through the end of the text, so EM_GETSEL reports 1 and the length 3.
    // Typing then replaces "bc" with "Z".
    SendMessageA(edit, EM_SETSEL, 1, -1);
    DWORD from = 0, to = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 3u);
    layerdriver::typeText("Z");
    EXPECT_EQ(windowText(edit), "aZ");
}

TEST_F(EditControl, KeepsFontAndMargins) {
    LOGFONTA description{};
    // A negative lfHeight asks for a character height of 12.
    description.lfHeight = -12;
    std::strcpy(description.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&description);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)), font);
    // The low word carries the left margin (3) and the high word the right margin (5). Setting 0
    // for both flags resets both margins.
    SendMessageA(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(3, 5));
    EXPECT_EQ(SendMessageA(edit, EM_GETMARGINS, 0, 0), MAKELONG(3, 5));
    SendMessageA(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETMARGINS, 0, 0), 0);
    // The edit is destroyed before the font is deleted so the font no longer belongs to a live
    // control when it goes. The host's later destruction then finds no child left.
    DestroyWindow(edit);
    DeleteObject(font);
}

// The columns of the control's image that hold text-coloured pixels, within the first rows.
std::pair<int, int> inkColumns(const layerdriver::Image& image) {
    // Starting first at width and last at -1 means an image with no black pixel gives first >
    // last, which the paint test rules out with ASSERT_LT.
    int first = image.width, last = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.pixel(x, y) == 0x000000) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST_F(EditControl, PaintsCentredTextOnTheWindowColourAndACaretWhileFocused) {
    // Moving focus to the host first means the capture shows no caret. Pumping lets the pending
    // paint finish before the image is taken.
    SetFocus(host);
    layerdriver::pumpMessages();
    const layerdriver::Image unfocused = layerdriver::captureWindow(edit);
    ASSERT_EQ(unfocused.width, 120);
    // (0,19) is the bottom-left pixel of the 120×20 control, away from any text.
    EXPECT_EQ(unfocused.pixel(0, 19), 0xFFFFFF);
    const auto [first, last] = inkColumns(unfocused);
    ASSERT_LT(first, last);
    // The left gap is first, and the right gap is 119 − last; centred text makes them equal within
    // 2 pixels.
    EXPECT_NEAR(first, 120 - 1 - last, 2) << "the text is centred";

    SetFocus(edit);
    layerdriver::pumpMessages();
    const layerdriver::Image focused = layerdriver::captureWindow(edit);
    const auto [firstFocused, lastFocused] = inkColumns(focused);
    // With focus the caret adds ink to the left of the text, while the rightmost ink stays where
    // it was.
    EXPECT_LT(firstFocused, first) << "the caret stands before the text";
    EXPECT_EQ(lastFocused, last);
}

// Whether a column is black from the top through the given row, as the caret draws it.
bool caretColumn(const layerdriver::Image& image, int x, int rows) {
    // Every row from 0 to rows − 1 must be exactly black.
    for (int y = 0; y < rows; ++y) {
        if (image.pixel(x, y) != 0x000000) {
            return false;
        }
    }
    return true;
}

TEST_F(EditControl, WideTextScrollsToKeepTheCaretInView) {
    // Eighty 'm' characters are wider than 120 pixels. After setting the text, the caret sits at
    // column 0 and column 119 is not a caret.
    SetWindowTextA(edit, std::string(80, 'm').c_str());
    layerdriver::pumpMessages();
    const layerdriver::Image start = layerdriver::captureWindow(edit);
    EXPECT_TRUE(caretColumn(start, 0, 10)) << "a set text shows from its start, caret first";
    EXPECT_FALSE(caretColumn(start, 119, 10));
    // End moves the caret past the last character, and the auto-scroll must bring it into view at
    // column 119.
    layerdriver::pressKey(VK_END);
    const layerdriver::Image end = layerdriver::captureWindow(edit);
    EXPECT_TRUE(caretColumn(end, 119, 10)) << "scrolled to the caret at the right edge";
}

// A subclass that records what reaches it and can destroy the control on Return, as a text entry
// closing its edit does.
WNDPROC savedProcedure = nullptr;
// State shared between subclassProcedure and the tests that install it. Each test resets what it
// relies on.
std::vector<UINT> subclassLog;
bool destroyOnReturn = false;

// Every message is logged before anything else. A Return key-down with the flag set destroys the
// window and returns without forwarding, so the edit never sees that key. All other messages go on
// to the saved procedure.
LRESULT subclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    subclassLog.push_back(message);
    if (destroyOnReturn && message == WM_KEYDOWN && wParam == VK_RETURN) {
        DestroyWindow(window);
        return 0;
    }
    return CallWindowProcA(savedProcedure, window, message, wParam, lParam);
}

TEST_F(EditControl, SubclassingSeesEveryMessageAndCanCloseOnReturn) {
    subclassLog.clear();
    destroyOnReturn = true;
    // SetWindowLongPtrA returns the previous procedure, which subclassProcedure forwards to.
    savedProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProcedure)));
    ASSERT_NE(savedProcedure, nullptr);
    layerdriver::typeText("d");
    EXPECT_EQ(windowText(edit), "dabc") << "typing passes through the saved procedure";
    layerdriver::pressKey(VK_RETURN);
    EXPECT_FALSE(IsWindow(edit));
    // Only the 'd' produces a WM_CHAR. The character for Return never arrives because the window
    // is gone after the key-down.
    EXPECT_EQ(std::count(subclassLog.begin(), subclassLog.end(), static_cast<UINT>(WM_CHAR)), 1)
        << "the keys after Return were dropped with the window";
    // After the window is destroyed, no message for it may remain queued.
    EXPECT_EQ(layerdriver::pumpMessages(), 0);
    destroyOnReturn = false;
}

TEST_F(EditControl, HearsOfLosingTheFocus) {
    subclassLog.clear();
    savedProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProcedure)));
    // Moving focus to the host must deliver WM_KILLFOCUS to the subclassed edit. The subclass
    // stays installed until the host is destroyed.
    SetFocus(host);
    EXPECT_NE(std::find(subclassLog.begin(), subclassLog.end(), static_cast<UINT>(WM_KILLFOCUS)),
              subclassLog.end());
}

TEST(BuiltInClasses, ArePermanentAndAnyModuleFindsThem) {
    // Unregistering a built-in class must fail.
    EXPECT_FALSE(UnregisterClassA("EDIT", nullptr));
    HWND host = layerdriver::createStandInWindow(0, 0, 100, 100);
    // The instance value differs from the nullptr the fixtures pass, and "Edit" differs in case
    // from "EDIT". Creation must still succeed.
    auto anyModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x1000});
    HWND edit =
        CreateWindowExA(0, "Edit", "", entryStyle, 0, 0, 50, 20, host, nullptr, anyModule, nullptr);
    EXPECT_NE(edit, nullptr) << "class names compare without case, and for every instance";
    DestroyWindow(host);
}

// ---- Popup menus --------------------------------------------------------------------------------

class PopupMenu : public ::testing::Test {
protected:
    // The items by position: 0 is "Ten" (id 10), 1 is a separator, 2 is "Twelve" (id 12, checked)
    // and 3 is "Thirteen" (id 13, grayed). The answers below refer to these positions.
    void SetUp() override {
        start = layerdriver::liveCounts();
        owner = layerdriver::createStandInWindow(100, 100, 300, 200);
        menu = CreatePopupMenu();
        ASSERT_NE(menu, nullptr);
        AppendMenuA(menu, MF_STRING, 10, "Ten");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_CHECKED, 12, "Twelve");
        AppendMenuA(menu, MF_GRAYED, 13, "Thirteen");
    }
    void TearDown() override {
        // The handler and input script are cleared so no test's callbacks or input reach the next
        // one.
        layerdriver::clearMenuHandler();
        layerdriver::clearInputScript();
        DestroyMenu(menu);
        DestroyWindow(owner);
        // Pumping until the queue is empty lets the menu's window finish going away before the
        // counts are compared.
        while (layerdriver::pumpMessages() > 0) {
        }
        const auto end = layerdriver::liveCounts();
        EXPECT_EQ(end.windows, start.windows) << "the menu's window is gone";
        EXPECT_EQ(end.gdiObjects, start.gdiObjects);
    }

    // The WM_COMMAND the menu posted to its owner, or 0xFFFFFFFF when there is none.
    WPARAM postedCommand() {
        MSG message{};
        // Only WM_COMMAND for the owner is taken, and it is removed, so a second call can tell
        // whether another command was posted.
        if (!PeekMessageA(&message, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            return static_cast<WPARAM>(0xFFFFFFFF);
        }
        return message.wParam;
    }

    layerdriver::LiveCounts start;
    HWND owner = nullptr;
    HMENU menu = nullptr;
};

TEST_F(PopupMenu, KeepsItsItemsInOrder) {
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(menu, 12, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // Position 4 is one past the last item, so the state call fails with all bits set.
    EXPECT_EQ(GetMenuState(menu, 4, MF_BYPOSITION), static_cast<UINT>(-1));
    char text[8];
    // "Twelve" is six characters and fits in the 8-byte buffer with its terminator. The return
    // value counts the characters without the terminator.
    EXPECT_EQ(GetMenuStringA(menu, 2, text, sizeof text, MF_BYPOSITION), 6);
    EXPECT_STREQ(text, "Twelve");
    EXPECT_FALSE(AppendMenuA(menu, MF_POPUP, 0, "sub")) << "submenus are not offered";
    EXPECT_EQ(GetMenuItemCount(nullptr), -1);
}

struct Answer {
    const char* name;
    // -1 dismisses the menu, and any other value is an item position. command is the expected
    // posted wParam, or the 0xFFFFFFFF sentinel when nothing may be posted.
    int position; // what the handler answers
    WPARAM command;
};
void PrintTo(const Answer& answer, std::ostream* out) {
    *out << answer.name;
}

class MenuAnswers : public PopupMenu, public ::testing::WithParamInterface<Answer> {};

TEST_P(MenuAnswers, PostOneCommandForAChoosableItemOnly) {
    int shownItems = 0;
    // The handler runs while the menu is shown. It checks that the menu's window is visible and
    // belongs to the owner, then answers for the user.
    layerdriver::setMenuHandler([&](const layerdriver::TrackedMenu& shown) {
        shownItems = static_cast<int>(shown.items.size());
        EXPECT_TRUE(IsWindowVisible(shown.window));
        EXPECT_EQ(shown.owner, owner);
        return GetParam().position;
    });
    // TrackPopupMenu returns TRUE even when nothing is chosen, as the dismissed and refused-item
    // cases expect.
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 150, 160, 0, owner, nullptr));
    EXPECT_EQ(shownItems, 4);
    EXPECT_EQ(postedCommand(), GetParam().command);
    EXPECT_EQ(postedCommand(), static_cast<WPARAM>(0xFFFFFFFF)) << "one command at most";
}

// Only position 0 (id 10) and position 2 (id 12) post a command. A dismissal, the separator, the
// grayed item and a position past the end post nothing.
INSTANTIATE_TEST_SUITE_P(Choices, MenuAnswers,
                         ::testing::Values(Answer{"first", 0, 10}, Answer{"checked", 2, 12},
                                           Answer{"dismissed", -1, static_cast<WPARAM>(0xFFFFFFFF)},
                                           Answer{"separator", 1, static_cast<WPARAM>(0xFFFFFFFF)},
                                           Answer{"grayed", 3, static_cast<WPARAM>(0xFFFFFFFF)},
                                           Answer{"pastTheEnd", 4,
                                                  static_cast<WPARAM>(0xFFFFFFFF)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupMenu, ReturnsTheCommandInsteadOfPostingWhenAsked) {
    layerdriver::setMenuHandler([](const layerdriver::TrackedMenu&) { return 2; });
    // Position 2 is "Twelve", so its id 12 comes back as the result.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 160, 0, owner, nullptr), 12);
    EXPECT_EQ(postedCommand(), static_cast<WPARAM>(0xFFFFFFFF));
}

// An item whose id is 0, as the system's menus treat it: chosen, TrackPopupMenu succeeds and
// posts WM_COMMAND 0, while a dismissed menu succeeds and posts nothing; with TPM_RETURNCMD both
// answer 0. The popup menu control relies on the posted command for its first entry.
TEST_F(PopupMenu, TreatsAnItemWithIdZeroAsTheSystemDoes) {
    HMENU zero = CreatePopupMenu();
    AppendMenuA(zero, MF_STRING, 0, "Zero");
    AppendMenuA(zero, MF_STRING, 1, "One");
    // The zero menu belongs to this test, not to the fixture, so it is destroyed at the end.
    const struct {
        const char* name;
        UINT flags;
        int answer;
        BOOL result;
        WPARAM command;
    } cases[] = {
        {"chosen", 0, 0, TRUE, 0},
        {"dismissed", 0, -1, TRUE, static_cast<WPARAM>(0xFFFFFFFF)},
        {"chosenReturningTheCommand", TPM_RETURNCMD, 0, 0, static_cast<WPARAM>(0xFFFFFFFF)},
        {"dismissedReturningTheCommand", TPM_RETURNCMD, -1, 0, static_cast<WPARAM>(0xFFFFFFFF)},
    };
    // With TPM_RETURNCMD, choosing the id-0 item and dismissing both return 0, so only the posted
    // message can tell them apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // c is captured by reference; it stays valid because the handler is used only by the
        // TrackPopupMenu call in the same iteration.
        layerdriver::setMenuHandler([&c](const layerdriver::TrackedMenu&) { return c.answer; });
        EXPECT_EQ(TrackPopupMenu(zero, c.flags, 150, 160, 0, owner, nullptr), c.result);
        EXPECT_EQ(postedCommand(), c.command);
    }
    DestroyMenu(zero);
}

TEST_F(PopupMenu, DrawsCheckMarksAndSeparatorsWhereTheItemsAre) {
    layerdriver::Image image;
    layerdriver::TrackedMenu seen;
    // The handler captures the menu while it is open, copies what was shown, and dismisses it. The
    // item rectangles are used as coordinates in the captured image.
    layerdriver::setMenuHandler([&](const layerdriver::TrackedMenu& shown) {
        image = layerdriver::captureWindow(shown.window);
        seen = shown;
        return -1;
    });
    TrackPopupMenu(menu, 0, 150, 160, 0, owner, nullptr);
    ASSERT_EQ(seen.itemRects.size(), 4u);
    EXPECT_EQ(seen.screenRect.left, 150);
    EXPECT_EQ(seen.screenRect.top, 160);
    auto darkIn = [&](const RECT& r, int right) {
        int dark = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < right; ++x) {
                // A pixel counts as dark only when all three channels are below 0x80. The
                // separator value 0xA0A0A0 masks to 0x808080, so it never counts.
                dark += (image.pixel(x, y) & 0x808080) == 0; // every channel below half
            }
        }
        return dark;
    };
    // The first 20 columns of each item form the check column.
    const int checkColumnEnd = seen.itemRects[0].left + 20;
    EXPECT_EQ(darkIn(seen.itemRects[0], checkColumnEnd), 0) << "no check on an unchecked item";
    EXPECT_GT(darkIn(seen.itemRects[2], checkColumnEnd), 8) << "the check mark";
    EXPECT_GT(darkIn(seen.itemRects[0], seen.itemRects[0].right), 10) << "the item's text";
    const RECT& separator = seen.itemRects[1];
    const int middle = (separator.top + separator.bottom) / 2;
    EXPECT_EQ(image.pixel((separator.left + separator.right) / 2, middle), 0xA0A0A0);
    EXPECT_EQ(darkIn(separator, separator.right), 0) << "separators carry no check and no text";
}

TEST_F(PopupMenu, StaysOnTheScreenNearItsEdges) {
    layerdriver::TrackedMenu seen;
    layerdriver::setMenuHandler([&](const layerdriver::TrackedMenu& shown) {
        seen = shown;
        return -1;
    });
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The point lies 5 pixels inside the bottom-right corner. The menu is pushed left until it
    // touches the right edge and opens upward, so its bottom stays at the point.
    TrackPopupMenu(menu, 0, screenWidth - 5, screenHeight - 5, 0, owner, nullptr);
    EXPECT_EQ(seen.screenRect.right, screenWidth);
    EXPECT_EQ(seen.screenRect.bottom, screenHeight - 5) << "opens upwards from the point";
}

TEST_F(PopupMenu, RefusesAnEmptyMenuAndABadOwner) {
    HMENU empty = CreatePopupMenu();
    EXPECT_FALSE(TrackPopupMenu(empty, 0, 0, 0, 0, owner, nullptr));
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, nullptr, nullptr));
    DestroyMenu(empty);
    // The handle was already destroyed, so the second DestroyMenu fails and IsMenu no longer
    // recognises it.
    EXPECT_FALSE(DestroyMenu(empty));
    EXPECT_FALSE(IsMenu(empty));
}

// Where the middle of an item lies on the screen when the menu opens at (150, 160); found from a
// first showing.
POINT itemCentre(HMENU menu, HWND owner, int item) {
    POINT centre{};
    // Item rectangles are relative to the menu, so adding screenRect's origin gives screen
    // coordinates. These are valid only for menus opened at the same point (150,160).
    layerdriver::setMenuHandler([&](const layerdriver::TrackedMenu& shown) {
        const RECT& r = shown.itemRects[static_cast<std::size_t>(item)];
        centre = {shown.screenRect.left + (r.left + r.right) / 2,
                  shown.screenRect.top + (r.top + r.bottom) / 2};
        return -1;
    });
    TrackPopupMenu(menu, 0, 150, 160, 0, owner, nullptr);
    // Clearing the handler lets later TrackPopupMenu calls follow the scripted mouse instead of
    // this answer.
    layerdriver::clearMenuHandler();
    return centre;
}

layerdriver::InputSnapshot at(POINT point, bool left) {
    // Only the position and the left button are set; every other field keeps its default.
    layerdriver::InputSnapshot state;
    state.x = point.x;
    state.y = point.y;
    state.leftButton = left;
    return state;
}

TEST_F(PopupMenu, FollowsTheMouseWhenNobodyAnswers) {
    // Each lookup opens and dismisses the menu once and posts nothing, so no stray command reaches
    // postedCommand.
    const POINT ten = itemCentre(menu, owner, 0);
    const POINT twelve = itemCentre(menu, owner, 2);
    const POINT separator = itemCentre(menu, owner, 1);
    const POINT outside{10, 10};

    struct Drive {
        const char* name;
        bool openingPressHeld;
        std::vector<layerdriver::InputSnapshot> states;
        WPARAM command;
    };
    // Traces: the opening press held over Ten and released over Twelve chooses 12. A release
    // outside followed by a click on Ten chooses 10. A release over the separator keeps the menu
    // open for the click on Twelve. A press outside dismisses even though the next state is over
    // Twelve. A script that ends without a click dismisses.
    const Drive drives[] = {
        {"releaseOfTheOpeningPressOverAnItem", true, {at(twelve, true), at(twelve, false)}, 12},
        {"clickAfterReleasingElsewhere",
         true,
         {at(outside, false), at(ten, true), at(ten, false)},
         10},
        {"releaseOverASeparatorKeepsItOpen",
         false,
         {at(separator, true), at(separator, false), at(twelve, true), at(twelve, false)},
         12},
        {"pressOutsideDismisses", false, {at(outside, true), at(twelve, false)}, 0xFFFFFFFF},
        {"inputThatEndsDismisses", false, {at(ten, false)}, 0xFFFFFFFF},
    };
    for (const Drive& drive : drives) {
        SCOPED_TRACE(drive.name);
        // setInput gives the mouse state at the moment the menu opens, always over Ten. The script
        // then supplies the later states in order.
        layerdriver::setInput(at(ten, drive.openingPressHeld));
        layerdriver::scriptInput(drive.states);
        EXPECT_TRUE(TrackPopupMenu(menu, 0, 150, 160, 0, owner, nullptr));
        EXPECT_EQ(postedCommand(), drive.command);
        // Each drive clears the script so leftover states cannot reach the next drive.
        layerdriver::clearInputScript();
    }
}

} // namespace
