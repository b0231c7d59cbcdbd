// Every control of the toolkit in one editor, operated through its frame with scripted input, and
// the whole editor compared with golden images before and after.
#include "GalleryEditor.h"
#include "GuiTestSupport.h"
#include "effect/Module.h"
#include "gui/EditorFrame.h"
#include "gui/FilmstripView.h"
#include "gui/PopupMenuControl.h"
#include "gui/TextEntry.h"
#include "platform/entry/ModuleHandle.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using layerdriver::InputSnapshot;

// Opens a fresh gallery in its own host window for each test and offers scripted presses and drags
// in frame coordinates.
class GalleryTest : public testing::Test {
protected:
    void SetUp() override {
        moduleHandle = win32layer::currentModuleHandle();
        // Counted before the editor opens, so the leak checks compare against a state with no
        // frame at all.
        start = layerdriver::liveCounts();
        gallery.open(host.window);
        // Lets the new frame handle its pending messages before the test starts pressing.
        layerdriver::pumpMessages();
    }
    void TearDown() override {
        // Reset so that a menu answer, scripted input or held button from one test never reaches
        // the next.
        layerdriver::clearMenuHandler();
        layerdriver::clearInputScript();
        layerdriver::setInput(InputSnapshot{});
    }

    HWND frameWindow() const { return gallery.getFrame()->getWindow(); }
    layerdriver::Image picture() {
        // Idle, then a full redraw, so the capture shows each control's latest value and not what
        // was last painted.
        gallery.idle();
        gallery.redrawAll(nullptr);
        return layerdriver::captureWindow(frameWindow());
    }

    // A left press at a frame point, the button held along the path, then released.
    void drag(POINT from, const std::vector<POINT>& path) {
        // One held-button state per path point, in screen coordinates, then a release at the last
        // point; an empty path releases at the default snapshot's position. The press at from
        // polls these states in order as its drag, and the script is cleared once the press
        // returns. Example: click(at) scripts one held state at at, then the release there.
        std::vector<InputSnapshot> states;
        for (const POINT& p : path) {
            const POINT screen = guitest::toScreen(frameWindow(), p.x, p.y);
            InputSnapshot held;
            held.x = screen.x;
            held.y = screen.y;
            held.leftButton = true;
            states.push_back(held);
        }
        InputSnapshot released = states.empty() ? InputSnapshot{} : states.back();
        released.leftButton = false;
        states.push_back(released);
        layerdriver::scriptInput(states);
        guitest::pressIn(frameWindow(), from.x, from.y);
        layerdriver::clearInputScript();
    }
    void click(POINT at) { drag(at, {at}); }

    // What a control reported last, or a report with tag 0 when it reported nothing.
    GalleryEditor::Report lastReportOf(int tag) const {
        // Searches from the newest report, so a control that reported several times yields its
        // final report.
        for (auto report = gallery.reports.rbegin(); report != gallery.reports.rend(); ++report) {
            if (report->tag == tag) {
                return *report;
            }
        }
        // Tag 0 is no Tag value, so the caller's tag check fails when nothing was reported.
        return {0, 0.0f, ""};
    }

    // Declared before gallery, so gallery is destroyed, closing its frame, while the host window
    // still exists.
    layerdriver::LiveCounts start;
    guitest::HostWindow host{400, 400};
    GalleryEditor gallery;
};

TEST_F(GalleryTest, DrawsEveryControlAsOpened) {
    EXPECT_TRUE(golden::matches(picture(), "gallery-opened"));
}

TEST_F(GalleryTest, EveryControlIsOperatedThroughTheFrame) {
    struct Operation {
        const char* name;
        int tag;
        std::function<void()> operate;
        float value;
        const char* text;
        float tolerance = 1e-4f;
    };
    // All operations run in order on one editor, and each is judged by its control's last report.
    const Operation operations[] = {
        {"vertical slider to the top", GalleryEditor::verticalSliderTag,
         [&] {
             // The path ends far above the frame, so the slider must stop at its top and report
             // 1.0; the horizontal slider below does the same to the left and reports 0.0.
             drag({17, 80}, {{17, 40}, {17, -200}});
         },
         1.0f, ""},
        {"horizontal slider to the left", GalleryEditor::horizontalSliderTag,
         [&] {
             drag({112, 17}, {{60, 17}, {-300, 17}});
         },
         0.0f, ""},
        {"knob turned right", GalleryEditor::knobTag,
         [&] {
             // The knob is checked only to within 0.05 of 5/6.
             drag({170, 30}, {{170, 10}, {200, 30}});
         },
         5.0f / 6.0f, "", 0.05f},
        {"toggle on", GalleryEditor::toggleTag,
         [&] {
             click({240, 20});
         },
         1.0f, ""},
        {"momentary released", GalleryEditor::momentaryTag,
         [&] {
             // This gesture yields two reports (see the bracketing test); the last, on release,
             // must be 0.
             drag({270, 20}, {{270, 20}, {270, 21}});
         },
         0.0f, ""},
        {"vertical switch at its last position", GalleryEditor::verticalSwitchTag,
         [&] {
             // The switch spans 40 to 64 vertically; a click at 62, near its bottom, is expected
             // to select its last position, value 1.
             click({50, 62});
         },
         1.0f, ""},
        {"horizontal switch at its last position", GalleryEditor::horizontalSwitchTag,
         [&] {
             click({94, 50});
         },
         1.0f, ""},
        {"tilt switch back at rest", GalleryEditor::tiltTag,
         [&] {
             drag({115, 42}, {{115, 42}, {115, 43}});
         },
         0.0f, ""},
        {"filmstrip button on", GalleryEditor::filmstripButtonTag,
         [&] {
             click({190, 70});
         },
         1.0f, ""},
        {"animation started", GalleryEditor::animationTag,
         [&] {
             // Starting the animation is expected to report the value 0.
             click({226, 72});
         },
         0.0f, ""},
        {"text entry edited", GalleryEditor::entryTag,
         [&] {
             // Opens the entry, whose text starts as "Gallery", moves to its end and types, then
             // Return stores "Gallery two".
             click({150, 128});
             layerdriver::pressKey(VK_END);
             layerdriver::typeText(" two");
             layerdriver::pressKey(VK_RETURN);
         },
         0.0f, "Gallery two"},
        {"menu entry chosen", GalleryEditor::menuTag,
         [&] {
             // The handler answers in place of the user with item 3, which is High.
             layerdriver::setMenuHandler([](const layerdriver::TrackedMenu&) { return 3; });
             click({260, 128});
         },
         0.0f, "High"},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        operation.operate();
        const GalleryEditor::Report report = lastReportOf(operation.tag);
        EXPECT_EQ(report.tag, operation.tag) << "the control reported";
        EXPECT_NEAR(report.value, operation.value, operation.tolerance);
        EXPECT_EQ(report.text, operation.text);
    }

    // These values are set directly and not through the frame, so the operated picture also covers
    // controls that take no input.
    gallery.control(GalleryEditor::digitsTag)->setValue(907.0f);
    gallery.control(GalleryEditor::meterTag)->setValue(0.2f);
    auto* animation = static_cast<FrameAnimation*>(gallery.control(GalleryEditor::animationTag));
    animation->nextFrame();
    animation->nextFrame();
    gallery.control(GalleryEditor::filmstripViewTag)->setValue(1.0f);
    gallery.control(GalleryEditor::readoutTag)->setValue(0.25f);
    click({200, 250}); // the splash panel's trigger shows its image over the controls
    // While its image shows, the splash panel is the frame's modal widget.
    EXPECT_EQ(gallery.getFrame()->getModalWidget(), gallery.control(GalleryEditor::splashTag));
    EXPECT_TRUE(golden::matches(picture(), "gallery-operated"));
}

// What the gallery's editor heard of the edits since the last call, as letters: B when the user
// took hold of a control, R for each report, E when they let go; every one must come from `tag`.
std::string heldSequence(GalleryEditor& gallery, int tag) {
    // The letters come from the request values 43, 0 and 44; any other request also reads as E. An
    // edit from another tag gets that tag's number appended, so a stray control shows up in the
    // string.
    std::string letters;
    for (const GalleryEditor::Edit& edit : gallery.edits) {
        letters += edit.request == GalleryEditor::takeHold   ? 'B'
                   : edit.request == GalleryEditor::reported ? 'R'
                                                             : 'E';
        if (edit.tag != tag) {
            letters += "(tag " + std::to_string(edit.tag) + ")";
        }
    }
    // Cleared so that the next call sees only later edits.
    gallery.edits.clear();
    return letters;
}

// Each gesture of each control kind: the user takes hold before the first report and lets go
// after the last; a gesture that changes nothing still takes hold and lets go; presses a control
// does not take, and controls without a listener, tell nothing.
TEST_F(GalleryTest, EveryGestureOfEveryControlIsBracketedByTakingHoldAndLettingGo) {
    InputSnapshot shift;
    shift.shift = true;
    InputSnapshot alt;
    alt.alt = true;
    // A single press that carries modifier keys, with no scripted drag.
    const auto pressWith = [&](POINT at, const InputSnapshot& modifiers) {
        guitest::pressIn(frameWindow(), at.x, at.y, VK_LBUTTON, &modifiers);
    };
    // Like drag, but Shift stays down in every state; the release is the shift snapshot itself and
    // carries no position of its own.
    const auto shiftDrag = [&](POINT from, const std::vector<POINT>& path) {
        std::vector<InputSnapshot> states;
        for (const POINT& p : path) {
            const POINT screen = guitest::toScreen(frameWindow(), p.x, p.y);
            InputSnapshot held = shift;
            held.x = screen.x;
            held.y = screen.y;
            held.leftButton = true;
            states.push_back(held);
        }
        states.push_back(shift);
        layerdriver::scriptInput(states);
        pressWith(from, shift);
        layerdriver::clearInputScript();
    };
    using Tag = GalleryEditor::Tag;
    // The cases share one editor and run in order, so some depend on what an earlier case left:
    // the second slider case presses where the first left the handle, and the second Alt reset
    // finds the slider already reset.
    const struct Case {
        const char* name;
        int tag;
        std::function<void()> gesture;
        const char* expected;
    } cases[] = {
        {"vertical slider dragged to the top", Tag::verticalSliderTag,
         [&] {
             drag({17, 80}, {{17, 40}, {17, -200}});
         },
         "BRRE"},
        {"vertical slider pressed at the top, nothing to change", Tag::verticalSliderTag,
         [&] {
             drag({17, 14}, {{17, 14}});
         },
         "BE"},
        {"vertical slider reset with Alt", Tag::verticalSliderTag,
         [&] {
             pressWith({17, 60}, alt);
         },
         "BRE"},
        {"vertical slider reset with Alt again, nothing to change", Tag::verticalSliderTag,
         [&] {
             pressWith({17, 60}, alt);
         },
         "BE"},
        {"vertical slider pressed beside its handle", Tag::verticalSliderTag,
         [&] {
             // A press beside the handle is expected to start no gesture, so nothing is logged.
             drag({17, 105}, {{17, 20}});
         },
         ""},
        {"horizontal slider fine drag with Shift", Tag::horizontalSliderTag,
         [&] {
             shiftDrag({112, 17}, {{100, 17}, {60, 17}});
         },
         "BRRE"},
        {"knob turned", Tag::knobTag,
         [&] {
             drag({170, 30}, {{170, 10}, {200, 30}});
         },
         "BRRRE"},
        {"knob reset with Alt", Tag::knobTag,
         [&] {
             pressWith({170, 30}, alt);
         },
         "BRE"},
        {"filmstrip knob turned", Tag::filmstripKnobTag,
         [&] {
             drag({212, 22}, {{212, 12}});
         },
         "BRE"},
        {"toggle pressed", Tag::toggleTag,
         [&] {
             click({240, 20});
         },
         "BRE"},
        {"momentary held and released", Tag::momentaryTag,
         [&] {
             drag({270, 20}, {{270, 20}, {270, 21}});
         },
         "BRRE"},
        {"vertical switch dragged over its positions", Tag::verticalSwitchTag,
         [&] {
             drag({50, 42}, {{50, 50}, {50, 62}});
         },
         "BRRE"},
        {"vertical switch pressed where it stands", Tag::verticalSwitchTag,
         [&] {
             // The drag above left the switch at its last position, so this press takes hold and
             // lets go with no report.
             click({50, 62});
         },
         "BE"},
        {"horizontal switch reset with Alt", Tag::horizontalSwitchTag,
         [&] {
             // The horizontal switch has not been moved in this test, so Alt is expected to report
             // nothing.
             pressWith({94, 50}, alt);
         },
         "BE"},
        {"tilt switch pressed and released", Tag::tiltTag,
         [&] {
             drag({108, 42}, {{108, 42}});
         },
         "BRRE"},
        {"filmstrip button pressed", Tag::filmstripButtonTag,
         [&] {
             click({190, 70});
         },
         "BRE"},
        {"animation started", Tag::animationTag,
         [&] {
             click({226, 72});
         },
         "BRE"},
        {"animation stopped, reporting nothing", Tag::animationTag,
         [&] {
             // A second click on the running animation takes hold and lets go without reporting.
             click({226, 72});
         },
         "BE"},
        {"text entry edited and stored with Return", Tag::entryTag,
         [&] {
             click({150, 128});
             layerdriver::pressKey(VK_END);
             layerdriver::typeText("!");
             layerdriver::pressKey(VK_RETURN);
         },
         "BRE"},
        {"text entry opened and closed unchanged by a click elsewhere", Tag::entryTag,
         [&] {
             click({150, 128});
             // Checked mid-gesture: the entry stays held while editing is open, and heldSequence
             // clears that B, so the click elsewhere adds only the letting go.
             EXPECT_EQ(heldSequence(gallery, Tag::entryTag), "B") << "held while open";
             click({300, 200});
         },
         "E"},
        {"menu entry chosen", Tag::menuTag,
         [&] {
             // Item 2 is Mid.
             layerdriver::setMenuHandler([](const layerdriver::TrackedMenu&) { return 2; });
             click({260, 128});
         },
         "BRE"},
        {"menu dismissed", Tag::menuTag,
         [&] {
             // -1 answers as if the user dismissed the menu.
             layerdriver::setMenuHandler([](const layerdriver::TrackedMenu&) { return -1; });
             click({260, 128});
         },
         "BE"},
        {"splash panel shown and hidden, no value of the editor's", Tag::splashTag,
         [&] {
             // The second click falls inside the area where the splash image shows; both clicks
             // are expected to report without taking hold.
             click({200, 250});
             click({200, 180});
         },
         "RR"},
        {"toggle switched off for presses", Tag::toggleTag,
         [&] {
             // Restored inside the gesture so that later cases press a toggle that takes presses.
             gallery.control(Tag::toggleTag)->setMouseActive(false);
             click({240, 20});
             gallery.control(Tag::toggleTag)->setMouseActive(true);
         },
         ""},
        {"toggle without a listener", Tag::toggleTag,
         [&] {
             ValueControl* toggle = gallery.control(Tag::toggleTag);
             const float before = toggle->getValue();
             // The listener is put back right after the press so that later cases are logged
             // again.
             toggle->listener = nullptr;
             click({240, 20});
             toggle->listener = &gallery;
             EXPECT_NE(toggle->getValue(), before) << "the press still toggles";
         },
         ""},
    };
    // Drops anything logged while opening, so the first case starts from an empty log.
    gallery.edits.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.gesture();
        EXPECT_EQ(heldSequence(gallery, c.tag), c.expected);
        // Cleared after each case so that a menu answer is not reused by a later click.
        layerdriver::clearMenuHandler();
    }
}

// The editor closes while the user turns the knob (here from the input the drag polls, as a host
// may close it during the drag's idle turn): the drag ends, the knob lets go on a live control,
// and the frame goes once the press is over.
TEST_F(GalleryTest, ClosingTheEditorDuringADragEndsItAndLetsGo) {
    const POINT from = {170, 30};
    int polls = 0;
    // Called at each poll of the drag; the third poll closes the editor, and each poll moves the
    // point one pixel further right, 10 pixels above the press. The point is mapped from the host
    // window because the frame window is gone after the close.
    layerdriver::setInputProvider([&](InputSnapshot& state) {
        ++polls;
        if (polls == 3) {
            gallery.close();
        }
        const POINT screen = guitest::toScreen(host.window, from.x + polls, from.y - 10);
        state.x = screen.x;
        state.y = screen.y;
        state.leftButton = true;
    });
    const POINT screen = guitest::toScreen(frameWindow(), from.x, from.y);
    layerdriver::pressAt(screen.x, screen.y);
    layerdriver::clearInputScript();
    // At most one poll after the close: the drag must stop and not keep polling a closed editor.
    EXPECT_LE(polls, 4) << "the drag went on after the editor closed";
    EXPECT_EQ(gallery.getFrame(), nullptr);
    const std::string sequence = heldSequence(gallery, GalleryEditor::knobTag);
    ASSERT_GE(sequence.size(), 3u) << sequence;
    EXPECT_EQ(sequence.front(), 'B');
    EXPECT_EQ(sequence.back(), 'E');
    // Each letter between the first and the last is R: searching from index 1, the first non-R
    // must be the final E, as in BRRE, where it sits at 3 = size - 1.
    EXPECT_EQ(sequence.find_first_not_of('R', 1), sequence.size() - 1) << sequence;
    // Handles pending messages before the handles are counted.
    layerdriver::pumpMessages();
    const layerdriver::LiveCounts now = layerdriver::liveCounts();
    EXPECT_EQ(now.windows, start.windows);
    EXPECT_EQ(now.deviceContexts, start.deviceContexts);
    EXPECT_EQ(now.gdiObjects, start.gdiObjects);
}

TEST_F(GalleryTest, OpeningAndClosingLeavesNothingBehind) {
    // Twenty rounds, each with a drawn picture, so any handle left behind per round would show in
    // the counts.
    for (int i = 0; i < 20; ++i) {
        gallery.close();
        gallery.open(host.window);
        picture();
    }
    gallery.close();
    const auto end = layerdriver::liveCounts();
    EXPECT_EQ(end.windows, start.windows) << "only the host window remains";
    EXPECT_EQ(end.gdiObjects, start.gdiObjects);
    EXPECT_EQ(end.deviceContexts, start.deviceContexts);
}

} // namespace
