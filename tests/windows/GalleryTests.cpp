// The test gallery on the real system: drawn as our own layer draws it, and its text entry and
// popup menu working with the system's own edit control and popup menu, typed into and chosen
// from with SendInput.
#include "Check.h"
#include "HostWindow.h"
#include "InputDriver.h"
#include "TestSettings.h"
#include "WindowCapture.h"

#include "effect/Module.h"
#include "gui/EditorFrame.h"
#include "gui/FilmstripView.h"
#include "gui/GalleryEditor.h"
#include "gui/PopupMenuControl.h"
#include "gui/TextEntry.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using testhost::Capture;
using testhost::InputStep;

// Where the gallery shows text, for the comparison's report of any difference.
struct TextPart {
    RECT box;
    const char* name;
};
const TextPart galleryTextParts[] = {
    {{40, 120, 110, 138}, "readout"},
    {{120, 120, 210, 138}, "text entry"},
    {{220, 120, 310, 138}, "popup menu"},
};

void writeState(const Capture& capture, const std::string& name) {
    CHECK(testhost::writeCapture(capture, name), "writing " + name);
    std::ofstream parts(testhost::settings().outputDirectory + "\\" + name + ".parts");
    for (const TextPart& part : galleryTextParts) {
        parts << part.box.left << ' ' << part.box.top << ' ' << part.box.right << ' '
              << part.box.bottom << " text " << part.name << '\n';
    }
}

bool sendKey(WORD key, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    return SendInput(1, &input, sizeof input) == 1;
}

// The popup menu window that shows, or null when none showed within five seconds.
HWND waitForMenu() {
    for (int i = 0; i < 250; ++i) {
        HWND menu = FindWindowA("#32768", nullptr);
        if (menu != nullptr && IsWindowVisible(menu)) {
            return menu;
        }
        Sleep(20);
    }
    return nullptr;
}

using InputPlay = std::function<bool()>;

InputPlay typeKeys(std::vector<WORD> keys) {
    return [keys] {
        bool typed = true;
        for (WORD key : keys) {
            typed &= sendKey(key, false) && sendKey(key, true);
            Sleep(30);
        }
        return typed;
    };
}

// Moves the mouse onto the shown menu's item at the position, waits until the menu highlights
// it, and clicks it.
InputPlay clickMenuItem(UINT position) {
    return [position] {
        // The release of the click that opened the menu comes first.
        Sleep(300);
        HWND window = waitForMenu();
        HMENU menu = reinterpret_cast<HMENU>(SendMessageA(window, MN_GETHMENU, 0, 0));
        RECT item{};
        if (menu == nullptr || !GetMenuItemRect(nullptr, menu, position, &item)) {
            return false;
        }
        const POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        // A late report of an earlier cursor position can still take the highlight away: the
        // move is made again then.
        bool highlighted = false;
        for (int attempt = 0; attempt < 5 && !highlighted; ++attempt) {
            if (!testhost::playInput({InputStep::move(centre)}).empty()) {
                return false;
            }
            for (int i = 0; i < 50 && !highlighted; ++i) {
                highlighted = (GetMenuState(menu, position, MF_BYPOSITION) & MF_HILITE) != 0;
                Sleep(20);
            }
        }
        return highlighted && testhost::playInput({InputStep::down(), InputStep::up()}).empty();
    };
}

// A click on the bare screen, away from every window of the test.
InputPlay clickOutsideTheMenu() {
    return [] {
        Sleep(300);
        const POINT outside{GetSystemMetrics(SM_CXSCREEN) - 20, GetSystemMetrics(SM_CYSCREEN) - 20};
        return testhost::playInput({InputStep::move(outside), InputStep::down(), InputStep::up()})
            .empty();
    };
}

struct Playback {
    InputPlay play;
    bool afterMenuShows;
    bool refused = false;
};

// Closes a menu that input failed to answer, with Escape as a user would: the test thread's modal
// menu loop then returns and the case fails instead of waiting forever.
void dismissAnyMenu() {
    for (int i = 0; i < 20; ++i) {
        HWND menu = FindWindowA("#32768", nullptr);
        if (menu == nullptr || !IsWindowVisible(menu)) {
            return;
        }
        sendKey(VK_ESCAPE, false);
        sendKey(VK_ESCAPE, true);
        Sleep(250);
    }
}

DWORD WINAPI playbackThread(void* argument) {
    auto* playback = static_cast<Playback*>(argument);
    if (playback->afterMenuShows && waitForMenu() == nullptr) {
        playback->refused = true;
        return 0;
    }
    playback->refused = !playback->play();
    if (playback->refused && playback->afterMenuShows) {
        std::fprintf(stderr, "the input for the menu failed: closing it with Escape\n");
        dismissAnyMenu();
    }
    return 0;
}

// Plays keys or mouse input from a thread of its own, at once or once a popup menu shows, so that
// it also reaches the modal loop of a menu this thread runs meanwhile.
class ThreadInput {
public:
    ThreadInput(InputPlay play, bool afterMenuShows) : playback{std::move(play), afterMenuShows} {
        thread = CreateThread(nullptr, 0, playbackThread, &playback, 0, nullptr);
    }
    ~ThreadInput() { finish(); }
    ThreadInput(const ThreadInput&) = delete;
    ThreadInput& operator=(const ThreadInput&) = delete;

    // Pumps this thread's messages until the input was played; false when that took too long,
    // input was refused or the awaited menu never showed.
    bool finish() {
        if (thread == nullptr) {
            return !playback.refused;
        }
        const bool done = testhost::pumpUntilSignalled(thread, 10000);
        if (!done) {
            // The thread still uses the playback this object owns. Each of its steps ends by
            // itself, so wait for it (pumping: it may be sending to this thread's windows) before
            // the playback can go away; the overrun is reported all the same.
            testhost::pumpUntilSignalled(thread, INFINITE);
        }
        CloseHandle(thread);
        thread = nullptr;
        testhost::pumpMessages();
        return done && !playback.refused;
    }

private:
    Playback playback;
    HANDLE thread = nullptr;
};

// Signalled when a left press reaches the frame's window. The controls poll the button while they
// handle the press, so the release waits until the press is being handled.
HANDLE pressSeen = nullptr;
WNDPROC frameProcedure = nullptr;

LRESULT CALLBACK pressWatchingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        SetEvent(pressSeen);
    }
    return CallWindowProcA(frameProcedure, window, message, wParam, lParam);
}

// The gallery open in a host window of the test's own.
class OpenGallery {
public:
    OpenGallery() : window(60, 120, 320, 280) {
        moduleHandle = GetModuleHandleA(nullptr);
        SetForegroundWindow(window.handle());
        gallery.open(window.handle());
        pressSeen = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        frameProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            frame(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&pressWatchingProcedure)));
        testhost::pumpMessages();
    }
    ~OpenGallery() {
        gallery.close();
        CloseHandle(pressSeen);
        pressSeen = nullptr;
    }
    OpenGallery(const OpenGallery&) = delete;
    OpenGallery& operator=(const OpenGallery&) = delete;

    HWND frame() const { return gallery.getFrame()->getWindow(); }
    std::string click(int x, int y) { return drag({x, y}, {}); }
    // A left press at a frame point, the cursor moved along the path while the press is being
    // handled, then released.
    std::string drag(POINT from, const std::vector<POINT>& path) {
        std::vector<InputStep> steps{InputStep::move(screenPoint(from)), InputStep::down(),
                                     InputStep::waitFor(pressSeen, 5000)};
        for (const POINT& point : path) {
            steps.push_back(InputStep::move(screenPoint(point)));
        }
        if (!path.empty()) {
            steps.push_back(InputStep::pause(100));
        }
        steps.push_back(InputStep::up());
        return testhost::playInput(steps);
    }
    POINT screenPoint(POINT client) const {
        ClientToScreen(frame(), &client);
        return client;
    }
    const GalleryEditor::Report* lastReportOf(int tag) const {
        for (auto report = gallery.reports.rbegin(); report != gallery.reports.rend(); ++report) {
            if (report->tag == tag) {
                return &*report;
            }
        }
        return nullptr;
    }

    testhost::HostWindow window;
    GalleryEditor gallery;
};

TEST_CASE(galleryDrawsAsOurLayerDraws) {
    OpenGallery open;
    const Capture capture = testhost::captureWindow(open.frame());
    REQUIRE(capture.width == 320 && capture.height == 280);
    writeState(capture, "gallery-opened");
}

// Every control operated as the native gallery test operates it, then the values it sets directly
// and the splash panel shown: the same picture as tests/golden/gallery-operated.png.
TEST_CASE(galleryOperatedDrawsAsOurLayerDraws) {
    OpenGallery open;
    const struct {
        const char* name;
        POINT from;
        std::vector<POINT> path;
    } drags[] = {
        // The drags are relative and end at the screen's edge, far enough to reach the ends.
        {"vertical slider to the top", {17, 80}, {{17, 40}, {17, -120}}},
        {"horizontal slider to the left", {112, 17}, {{60, 17}, {-60, 17}}},
        {"knob turned right", {170, 30}, {{170, 10}, {200, 30}}},
        {"toggle on", {240, 20}, {}},
        {"momentary released", {270, 20}, {{270, 20}, {270, 21}}},
        {"vertical switch at its last position", {50, 62}, {}},
        {"horizontal switch at its last position", {94, 50}, {}},
        {"tilt switch back at rest", {115, 42}, {{115, 42}, {115, 43}}},
        {"filmstrip button on", {190, 70}, {}},
        {"animation started", {226, 72}, {}},
    };
    for (const auto& drag : drags) {
        CHECK_EQ(open.drag(drag.from, drag.path), std::string(), drag.name);
    }
    CHECK_EQ(open.click(150, 128), std::string());
    {
        ThreadInput typing(typeKeys({VK_END, VK_SPACE, 'T', 'W', 'O', VK_RETURN}), false);
        CHECK(typing.finish(), "typing into the text entry");
    }
    {
        ThreadInput typing(typeKeys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}), true);
        CHECK_EQ(open.click(260, 128), std::string());
        CHECK(typing.finish(), "choosing from the menu");
    }
    GalleryEditor& gallery = open.gallery;
    CHECK_EQ(gallery.control(GalleryEditor::verticalSliderTag)->getValue(), 1.0f);
    CHECK_EQ(gallery.control(GalleryEditor::horizontalSliderTag)->getValue(), 0.0f);
    const float knob = gallery.control(GalleryEditor::knobTag)->getValue();
    CHECK(std::fabs(knob - 5.0f / 6.0f) < 0.05f, "knob at " + std::to_string(knob));
    gallery.control(GalleryEditor::digitsTag)->setValue(907.0f);
    gallery.control(GalleryEditor::meterTag)->setValue(0.2f);
    auto* animation = static_cast<FrameAnimation*>(gallery.control(GalleryEditor::animationTag));
    animation->nextFrame();
    animation->nextFrame();
    gallery.control(GalleryEditor::filmstripViewTag)->setValue(1.0f);
    gallery.control(GalleryEditor::readoutTag)->setValue(0.25f);
    CHECK_EQ(open.click(200, 250), std::string()); // the splash panel shows its image
    CHECK(gallery.getFrame()->getModalWidget() == gallery.control(GalleryEditor::splashTag));
    gallery.idle();
    gallery.redrawAll(nullptr);
    testhost::pumpMessages();
    const Capture capture = testhost::captureWindow(open.frame());
    REQUIRE(capture.width == 320 && capture.height == 280);
    writeState(capture, "gallery-operated");
}

// What the gallery heard since the last call, as letters: B when the user took hold of a
// control, R for each report, E when they let go; a letter of another control than `tag` is
// followed by its tag. Clears what it heard.
std::string heldSequence(GalleryEditor& gallery, int tag) {
    std::string letters;
    for (const GalleryEditor::Edit& edit : gallery.edits) {
        letters += edit.request == GalleryEditor::takeHold   ? 'B'
                   : edit.request == GalleryEditor::reported ? 'R'
                                                             : 'E';
        if (edit.tag != tag) {
            letters += '(';
            letters += std::to_string(edit.tag);
            letters += ')';
        }
    }
    gallery.edits.clear();
    return letters;
}

// B, at least one R and nothing else, E.
bool isOneHold(const std::string& letters) {
    return letters.size() >= 3 && letters.front() == 'B' && letters.back() == 'E' &&
           letters.find_first_not_of('R', 1) == letters.size() - 1;
}

// Each control kind worked with real mouse and keys: the editor hears the user take hold of the
// control before its first report and let go after its last.
TEST_CASE(galleryGesturesReachTheEditorBetweenTakingHoldAndLettingGo) {
    OpenGallery open;
    GalleryEditor& gallery = open.gallery;
    gallery.edits.clear();
    const struct {
        const char* name;
        int tag;
        POINT from;
        std::vector<POINT> path;
        const char* exactly; // null: one hold with any number of reports
    } gestures[] = {
        {"vertical slider dragged",
         GalleryEditor::verticalSliderTag,
         {17, 80},
         {{17, 40}},
         nullptr},
        {"knob turned", GalleryEditor::knobTag, {170, 30}, {{170, 10}, {200, 30}}, nullptr},
        {"toggle pressed", GalleryEditor::toggleTag, {240, 20}, {}, "BRE"},
        {"momentary held and released",
         GalleryEditor::momentaryTag,
         {270, 20},
         {{270, 21}},
         "BRRE"},
        {"vertical switch pressed", GalleryEditor::verticalSwitchTag, {50, 62}, {}, "BRE"},
        {"tilt switch held and released", GalleryEditor::tiltTag, {108, 42}, {{108, 43}}, "BRRE"},
        {"filmstrip button pressed", GalleryEditor::filmstripButtonTag, {190, 70}, {}, "BRE"},
        {"animation started", GalleryEditor::animationTag, {226, 72}, {}, "BRE"},
        {"animation stopped", GalleryEditor::animationTag, {226, 72}, {}, "BE"},
    };
    for (const auto& gesture : gestures) {
        CHECK_EQ(open.drag(gesture.from, gesture.path), std::string(), gesture.name);
        const std::string letters = heldSequence(gallery, gesture.tag);
        if (gesture.exactly != nullptr) {
            CHECK_EQ(letters, std::string(gesture.exactly), gesture.name);
        } else {
            CHECK(isOneHold(letters), std::string(gesture.name) + ": " + letters);
        }
    }

    CHECK_EQ(open.click(150, 128), std::string());
    CHECK_EQ(heldSequence(gallery, GalleryEditor::entryTag), std::string("B"), "edit open");
    {
        ThreadInput typing(typeKeys({VK_END, 'X', VK_RETURN}), false);
        CHECK(typing.finish(), "typing into the text entry");
    }
    CHECK_EQ(heldSequence(gallery, GalleryEditor::entryTag), std::string("RE"), "text stored");

    const struct {
        const char* name;
        InputPlay answer;
        const char* letters;
    } menus[] = {
        {"menu entry chosen", typeKeys({VK_DOWN, VK_RETURN}), "BRE"},
        {"menu dismissed", typeKeys({VK_ESCAPE}), "BE"},
    };
    for (const auto& menu : menus) {
        ThreadInput answer(menu.answer, true);
        CHECK_EQ(open.click(260, 128), std::string(), menu.name);
        CHECK(answer.finish(), menu.name);
        CHECK_EQ(heldSequence(gallery, GalleryEditor::menuTag), std::string(menu.letters),
                 menu.name);
    }
}

TEST_CASE(galleryTextEntryEditsInTheSystemsEditControl) {
    OpenGallery open;
    TextEntry* entry = open.gallery.textEntry();
    CHECK_EQ(open.click(150, 128), std::string());
    REQUIRE(entry->isEditing());
    HWND edit = entry->getEditWindow();
    char className[16] = "";
    GetClassNameA(edit, className, sizeof className);
    CHECK(lstrcmpiA(className, "EDIT") == 0, std::string("class ") + className);
    CHECK_EQ(GetFocus(), edit);

    ThreadInput typing(typeKeys({VK_END, VK_SPACE, 'T', 'W', 'O', VK_RETURN}), false);
    CHECK(typing.finish(), "typing");
    CHECK(!entry->isEditing(), "Return closed the edit");
    CHECK(!IsWindow(edit));
    char text[TextEntry::textCapacity] = "";
    entry->getText(text);
    CHECK_TEXT(text, "Gallery two");
    const GalleryEditor::Report* report = open.lastReportOf(GalleryEditor::entryTag);
    REQUIRE(report != nullptr);
    CHECK_EQ(report->text, std::string("Gallery two"));
}

TEST_CASE(galleryPopupMenuChoosesInTheSystemsMenu) {
    OpenGallery open;
    PopupMenuControl* menu = open.gallery.popupMenu();
    // Down selects Low, skips the separator to Mid, then High; Return chooses.
    ThreadInput typing(typeKeys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}), true);
    CHECK_EQ(open.click(260, 128), std::string());
    CHECK(typing.finish(), "typing");
    CHECK_EQ(menu->getCurrent(nullptr), 3);
    const GalleryEditor::Report* report = open.lastReportOf(GalleryEditor::menuTag);
    REQUIRE(report != nullptr);
    CHECK_EQ(report->text, std::string("High"));
    CHECK(open.gallery.getFrame()->getFocusWidget() == nullptr);
}

// The first entry's menu item has the id 0. Choosing it, with the mouse or the keyboard, must make
// it current and report it; dismissing the menu must change and report nothing.
TEST_CASE(galleryPopupMenuChoosesItsFirstEntryAndIgnoresADismissal) {
    const struct {
        const char* name;
        InputPlay answer;
        int current;
        const char* reported; // null: no report
    } cases[] = {
        {"first entry with the mouse", clickMenuItem(0), 0, "Low"},
        {"first entry with the keyboard", typeKeys({VK_DOWN, VK_RETURN}), 0, "Low"},
        {"dismissed with Escape", typeKeys({VK_ESCAPE}), 3, nullptr},
        {"dismissed by a click outside", clickOutsideTheMenu(), 3, nullptr},
    };
    OpenGallery open;
    PopupMenuControl* menu = open.gallery.popupMenu();
    for (const auto& c : cases) {
        REQUIRE(menu->setCurrent(3));
        open.gallery.reports.clear();
        ThreadInput answer(c.answer, true);
        CHECK_EQ(open.click(260, 128), std::string(), c.name);
        CHECK(answer.finish(), c.name);
        CHECK_EQ(menu->getCurrent(nullptr), c.current, c.name);
        const GalleryEditor::Report* report = open.lastReportOf(GalleryEditor::menuTag);
        if (c.reported == nullptr) {
            CHECK(report == nullptr, c.name);
        } else if (CHECK(report != nullptr, c.name)) {
            CHECK_EQ(report->text, std::string(c.reported), c.name);
        }
        CHECK(open.gallery.getFrame()->getFocusWidget() == nullptr, c.name);
    }
}

// What the system's own TrackPopupMenu answers for an item whose id is 0, chosen or dismissed,
// with and without TPM_RETURNCMD: its return value and the WM_COMMAND it posts to the owner.
TEST_CASE(systemPopupMenuItemWithIdZero) {
    const struct {
        const char* name;
        UINT flags;
        std::vector<WORD> keys;
        BOOL result;
        WPARAM command; // 0xFFFFFFFF: nothing posted
    } cases[] = {
        {"chosen", 0, {VK_DOWN, VK_RETURN}, TRUE, 0},
        {"dismissed", 0, {VK_ESCAPE}, TRUE, static_cast<WPARAM>(0xFFFFFFFF)},
        {"chosen, TPM_RETURNCMD",
         TPM_RETURNCMD,
         {VK_DOWN, VK_RETURN},
         0,
         static_cast<WPARAM>(0xFFFFFFFF)},
        {"dismissed, TPM_RETURNCMD",
         TPM_RETURNCMD,
         {VK_ESCAPE},
         0,
         static_cast<WPARAM>(0xFFFFFFFF)},
    };
    testhost::HostWindow owner(60, 120, 320, 280);
    SetForegroundWindow(owner.handle());
    testhost::pumpMessages();
    for (const auto& c : cases) {
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 0, "Zero");
        AppendMenuA(menu, MF_STRING, 1, "One");
        ThreadInput answer(typeKeys(c.keys), true);
        const BOOL result = TrackPopupMenu(menu, c.flags, 100, 150, 0, owner.handle(), nullptr);
        MSG message{};
        const WPARAM command =
            PeekMessageA(&message, owner.handle(), WM_COMMAND, WM_COMMAND, PM_REMOVE)
                ? message.wParam
                : static_cast<WPARAM>(0xFFFFFFFF);
        CHECK(answer.finish(), c.name);
        DestroyMenu(menu);
        std::printf("system popup menu, item id 0 %s: TrackPopupMenu returned %d, WM_COMMAND %s\n",
                    c.name, static_cast<int>(result),
                    command == static_cast<WPARAM>(0xFFFFFFFF)
                        ? "none"
                        : ("wParam " + std::to_string(command)).c_str());
        CHECK_EQ(result, c.result, c.name);
        CHECK_EQ(command, c.command, c.name);
    }
}

} // namespace
