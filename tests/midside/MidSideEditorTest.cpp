// The assembled plug-in's editor, opened in a host window of our layer and driven like a user.
#include "midside/MidSideEditor.h"
#include "effect/Module.h"
#include "effect/Opcodes.h"
#include "gui/EditorFrame.h"
#include "midside/MidSidePlugin.h"
#include "platform/driver/LayerDriver.h"
#include "platform/entry/ModuleHandle.h"
#include "support/EditorLayout.h"
#include "support/GoldenImage.h"
#include "support/RecordingHost.h"
#include "support/SendOpcode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using layerdriver::InputSnapshot;

using editorlayout::handleTopAtDefault;
using editorlayout::midHandleX;
using editorlayout::sideHandleX;

class EditorTest : public testing::Test {
protected:
    // The clock, the window and the host's version answer are all set up before the plug-in is
    // built, so the answer is already in place for any request the plug-in sends from its
    // constructor on.
    void SetUp() override {
        moduleHandle = win32layer::currentModuleHandle();
        layerdriver::useManualClock(100000, 20);
        hostWindow = layerdriver::createStandInWindow(40, 30, 300, 460);
        host.answerWith(requests::hostVersion, 2400);
        plugin = new MidSidePlugin(RecordingHost::callback());
        // record is the only handle the tests use to talk to the plug-in; null means the effect is
        // already closed.
        record = plugin->hostRecord();
    }
    void TearDown() override {
        // Null after destroyEffect, so nothing is sent to an effect that was already closed; the
        // editor is closed before the effect itself.
        if (record != nullptr) {
            sendOpcode(record, opcodes::editorClose);
            sendOpcode(record, opcodes::close);
        }
        // The host window goes only after the effect is closed, so the editor it parents is gone
        // first. Then the input script, the input state and the clock are reset so the next test
        // starts from a plain layer.
        DestroyWindow(hostWindow);
        layerdriver::clearInputScript();
        layerdriver::setInput(InputSnapshot{});
        layerdriver::useSystemClock();
    }

    // Closes the effect with the editor possibly still open, on purpose, and clears record so
    // TearDown does not close it a second time.
    void destroyEffect() {
        sendOpcode(record, opcodes::close);
        record = nullptr;
    }
    // The cast holds only while the plug-in's own editor is attached; the test that attaches a
    // plain EditorBase must not call this afterwards.
    MidSideEditor* editor() const { return static_cast<MidSideEditor*>(plugin->editor()); }
    // Null while the editor is closed; tests use that to check closing, and capture and
    // screenPoint need an open editor.
    HWND frameWindow() const {
        return editor()->getFrame() != nullptr ? editor()->getFrame()->getWindow() : nullptr;
    }
    void openEditor() {
        // An ASSERT in a helper ends only the helper, not the test. Pumping lets the messages the
        // opening queued be handled before the test captures or presses.
        ASSERT_EQ(sendOpcode(record, opcodes::editorOpen, 0, 0, hostWindow), 1);
        layerdriver::pumpMessages();
    }
    // Host-side changes reach the picture only through editorIdle, as
    // HostAutomationShowsAtTheNextIdle shows; the pump then handles the messages the idle queued
    // before a capture.
    void idle() {
        sendOpcode(record, opcodes::editorIdle);
        layerdriver::pumpMessages();
    }
    layerdriver::Image capture() { return layerdriver::captureWindow(frameWindow()); }

    // pressAt and InputSnapshot take screen positions, so editor points are mapped from the frame
    // window to the screen; this needs an open editor.
    POINT screenPoint(int x, int y) const {
        POINT point{x, y};
        MapWindowPoints(frameWindow(), nullptr, &point, 1);
        return point;
    }
    // A left press at (x, y) in the editor that then follows the given points with the button
    // held, and lets go.
    void drag(int x, int y, const std::vector<POINT>& path, InputSnapshot modifiers = {}) {
        // One held state per path point, carrying the given modifiers, then a release at the last
        // point. With an empty path only the release is scripted, so the press never moves.
        std::vector<InputSnapshot> states;
        for (const POINT& p : path) {
            InputSnapshot state = modifiers;
            const POINT screen = screenPoint(p.x, p.y);
            state.x = screen.x;
            state.y = screen.y;
            state.leftButton = true;
            states.push_back(state);
        }
        InputSnapshot released = states.empty() ? modifiers : states.back();
        released.leftButton = false;
        states.push_back(released);
        // The script must be in place before the press, because the cursor polls made during the
        // press read it. Clearing it afterwards keeps later presses from seeing leftover states.
        layerdriver::scriptInput(states);
        const POINT screen = screenPoint(x, y);
        layerdriver::pressAt(screen.x, screen.y, VK_LBUTTON, &modifiers);
        layerdriver::clearInputScript();
    }
    // A single press with nothing scripted, for clicks and Alt resets.
    void press(int x, int y, int button = VK_LBUTTON, InputSnapshot modifiers = {}) {
        const POINT screen = screenPoint(x, y);
        layerdriver::pressAt(screen.x, screen.y, button, &modifiers);
    }
    // Only the automate requests, in the order the host recorded them.
    std::vector<HostRequest> automation() const {
        return host.requestsWithOpcode(requests::automate);
    }
    // The requests a host records touch automation from, in order, as (request, index).
    std::vector<std::pair<int, int>> edits() const {
        std::vector<std::pair<int, int>> found;
        for (const HostRequest& request : host.requests()) {
            if (request.opcode == requests::automate || request.opcode == requests::beginEdit ||
                request.opcode == requests::endEdit) {
                found.emplace_back(request.opcode, request.index);
            }
        }
        return found;
    }

    // Records every request the plug-in sends. Tests call clear() after opening so that only the
    // gesture's own requests count.
    RecordingHost host;
    HWND hostWindow = nullptr;
    MidSidePlugin* plugin = nullptr;
    HostRecord* record = nullptr;
};

TEST_F(EditorTest, HostSeesTheEditorAndItsRectangle) {
    // The flags must be exactly these two. The rectangle sits at the origin, 250 wide and 420
    // tall.
    EXPECT_EQ(record->capabilityFlags, flagEditor | flagOverwrite);
    EditorRect* rect = nullptr;
    EXPECT_EQ(sendOpcode(record, opcodes::editorRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 420);
    EXPECT_EQ(rect->right, 250);
}

TEST_F(EditorTest, RectangleQueryWithoutAPointerToFillAnswersZero) {
    // With no pointer to fill, the query answers 0 instead of writing anything.
    EXPECT_EQ(editor()->queryRect(nullptr), 0);
}

// Any editor may be attached to the effect; only the graphical one hears of each change, and
// every other editor still gets its deferred update.
TEST_F(EditorTest, ParameterChangesReachAPlainEditorAttachedInstead) {
    // The old editor is deleted only after the replacement is attached, so the plug-in never holds
    // a freed editor.
    EditorBase* own = plugin->editor();
    auto* plain = new EditorBase(plugin);
    plugin->attachEditor(plain);
    delete own;
    // A change through the host's entry must both store the value and leave the plain editor with
    // a pending update.
    record->changeParameterEntry(record, 0, 0.3f);
    EXPECT_TRUE(plain->isUpdatePending());
    EXPECT_EQ(record->parameterValueEntry(record, 0), 0.3f);
}

TEST_F(EditorTest, OpensAtItsDefaults) {
    openEditor();
    const layerdriver::Image image = capture();
    // The golden image fixes the whole layout at the default values; the pixel checks below pin
    // the keyed edge of the handle.
    EXPECT_TRUE(golden::matches(image, "editor-default"));
    // The handle's white pixels are keyed: the track's grey line shows through its top row,
    // while the rest of that row and the rows below are the cap's own greys.
    EXPECT_EQ(image.pixel(113, handleTopAtDefault), 0xCCCCCCu);
    EXPECT_EQ(image.pixel(113, handleTopAtDefault - 1), 0xCCCCCCu);
    EXPECT_NE(image.pixel(118, handleTopAtDefault), 0xFFFFFFu);
    EXPECT_NE(image.pixel(113, handleTopAtDefault + 5), 0xCCCCCCu);
    EXPECT_EQ(image.pixel(113, handleTopAtDefault + 12), 0xCCCCCCu);
}

TEST_F(EditorTest, DraggingMidToTheTopAutomatesAndShowsSixDecibels) {
    openEditor();
    // The press is 4 rows below the handle's top, and the path ends above the editor at -50, so
    // the value must clamp.
    drag(midHandleX, handleTopAtDefault + 4,
         {{midHandleX, 60}, {midHandleX, 20}, {midHandleX, -50}});
    const auto reports = automation();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().index, 0);
    // Every report is for Mid and carries this record, and the last one is exactly 1.0. Side stays
    // at 0.9, the default both sliders open with.
    EXPECT_EQ(reports.back().opt, 1.0f);
    for (const HostRequest& report : reports) {
        EXPECT_EQ(report.index, 0);
        EXPECT_EQ(report.record, record);
    }
    EXPECT_EQ(record->parameterValueEntry(record, 0), 1.0f);
    EXPECT_EQ(record->parameterValueEntry(record, 1), 0.9f);
    // The moved handle shows only after the idle.
    idle();
    const layerdriver::Image image = capture();
    EXPECT_TRUE(golden::matches(image, "editor-mid-top"));
    // The handle's top row now lies on the slider's first row.
    EXPECT_NE(image.pixel(118, 70), 0xFFFFFFu);
}

TEST_F(EditorTest, PressingTheHandleWithoutMovingSnapsToItsPixel) {
    openEditor();
    // With no movement, the value still snaps to the pressed row: 1 - 23/237 = 1 - 0.09705 =
    // 0.90295. It is compared bit for bit with the same float expression, and because it differs
    // from the default 0.9 it yields exactly one report.
    drag(midHandleX, handleTopAtDefault + 6, {});
    const auto reports = automation();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reports[0].opt),
              std::bit_cast<std::uint32_t>(1.0f - 23.0f / 237.0f));
    EXPECT_FLOAT_EQ(reports[0].opt, 0.90295357f);
}

TEST_F(EditorTest, ShiftDragMovesATenthAsFast) {
    openEditor();
    InputSnapshot shift;
    shift.shift = true;
    // The press snaps to 0.90295, and moving 100 rows adds 100/237 = 0.42194, which would reach
    // 1.32489 at full speed. Shift keeps a tenth of the offset from 0.9: 0.9 + 0.42489/10 =
    // 0.94249.
    drag(sideHandleX, handleTopAtDefault + 6, {{sideHandleX, handleTopAtDefault + 6 - 100}}, shift);
    const float pressed = 1.0f - 23.0f / 237.0f;
    const float expected = 0.9f + (pressed + 100.0f / 237.0f - 0.9f) / 10.0f;
    EXPECT_NEAR(record->parameterValueEntry(record, 1), expected, 1e-6);
    // A drag on Side leaves Mid untouched.
    EXPECT_EQ(record->parameterValueEntry(record, 0), 0.9f);
}

TEST_F(EditorTest, AltPressResetsToUnity) {
    // Mid starts away from unity, so the Alt reset has something to change and report.
    record->changeParameterEntry(record, 0, 0.2f);
    openEditor();
    InputSnapshot alt;
    alt.alt = true;
    press(midHandleX, 200, VK_LBUTTON, alt);
    ASSERT_EQ(automation().size(), 1u);
    EXPECT_EQ(automation()[0].opt, 0.9f);
    EXPECT_EQ(record->parameterValueEntry(record, 0), 0.9f);
    // The editor redrew the slider at once, so a second reset has nothing to report.
    press(midHandleX, 200, VK_LBUTTON, alt);
    EXPECT_EQ(automation().size(), 1u);
    // After the idle, the reset slider looks exactly like the default picture.
    idle();
    EXPECT_TRUE(golden::matches(capture(), "editor-default"));
}

TEST_F(EditorTest, PressesBesideTheHandleOrWithOtherButtonsDoNothing) {
    openEditor();
    // Track presses above and below the handle, the right button on it, and a Control press on it
    // must each leave Mid at 0.9 and report nothing.
    press(midHandleX, 250);
    press(midHandleX, 75);
    press(midHandleX, handleTopAtDefault + 4, VK_RBUTTON);
    InputSnapshot control;
    control.control = true;
    press(midHandleX, handleTopAtDefault + 4, VK_LBUTTON, control);
    EXPECT_TRUE(automation().empty());
    EXPECT_EQ(record->parameterValueEntry(record, 0), 0.9f);
}

TEST_F(EditorTest, ControlEndsADrag) {
    openEditor();
    InputSnapshot control;
    control.control = true;
    std::vector<InputSnapshot> states;
    const POINT up = screenPoint(midHandleX, 150);
    InputSnapshot moving;
    moving.x = up.x;
    moving.y = up.y;
    moving.leftButton = true;
    InputSnapshot withControl = moving;
    withControl.control = true;
    const POINT further = screenPoint(midHandleX, 10);
    InputSnapshot ignored = withControl;
    ignored.x = further.x;
    ignored.y = further.y;
    // The script moves to row 150 with the button held, adds Control there, then goes on to row
    // 10. That last state must be ignored because Control already ended the drag.
    layerdriver::scriptInput({moving, withControl, ignored});
    press(midHandleX, handleTopAtDefault + 4);
    layerdriver::clearInputScript();
    const float reached = record->parameterValueEntry(record, 0);
    // The grab was 4 rows below the handle's top, so the top lands on row 146. Row 70 is where the
    // top sits at 1.0, as the mid-top test checks. So the value is 1 - (146 - 70)/237 = 1 -
    // 0.32068 = 0.67932.
    EXPECT_NEAR(reached, 1.0f - (150.0f - 4.0f - 70.0f) / 237.0f, 1e-6);
}

// Every gesture that takes hold of a slider tells the host first (43) and lets go last (44), with
// its automation (0) in between; presses the sliders do not take tell nothing.
TEST_F(EditorTest, EveryGestureOnASliderIsBracketedByBeginAndEnd) {
    constexpr int begin = requests::beginEdit;
    constexpr int end = requests::endEdit;
    constexpr int automate = requests::automate;
    InputSnapshot shift;
    shift.shift = true;
    InputSnapshot alt;
    alt.alt = true;
    const POINT dragUp = {midHandleX, 150};
    // Each case sets the values the sliders start from, the gesture to perform, and the exact
    // (request, index) sequence it must produce.
    const struct Case {
        const char* name;
        float midBefore;
        std::function<void()> gesture;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {"drag to the top",
         0.9f,
         [&] {
             drag(midHandleX, handleTopAtDefault + 4,
                  {{midHandleX, 60}, {midHandleX, 20}, {midHandleX, -50}});
         },
         {{begin, 0}, {automate, 0}, {automate, 0}, {end, 0}}},
        {"fine drag with Shift",
         0.9f,
         [&] {
             drag(sideHandleX, handleTopAtDefault + 6,
                  {{sideHandleX, handleTopAtDefault + 6 - 100}}, shift);
         },
         {{begin, 1}, {automate, 1}, {automate, 1}, {end, 1}}},
        {"press on the handle, snapping to its pixel",
         0.9f,
         [&] { drag(midHandleX, handleTopAtDefault + 6, {}); },
         {{begin, 0}, {automate, 0}, {end, 0}}},
        {"press on the handle that changes nothing",
         1.0f - 23.0f / 237.0f,
         [&] { drag(midHandleX, handleTopAtDefault + 6, {}); },
         {{begin, 0}, {end, 0}}},
        {"Alt-click back to unity",
         0.2f,
         [&] { press(midHandleX, 200, VK_LBUTTON, alt); },
         {{begin, 0}, {automate, 0}, {end, 0}}},
        {"Alt-click at unity already",
         0.9f,
         [&] { press(midHandleX, 200, VK_LBUTTON, alt); },
         {{begin, 0}, {end, 0}}},
        {"drag ended by pressing Control",
         0.9f,
         [&] {
             InputSnapshot moving;
             const POINT up = screenPoint(dragUp.x, dragUp.y);
             moving.x = up.x;
             moving.y = up.y;
             moving.leftButton = true;
             InputSnapshot withControl = moving;
             withControl.control = true;
             layerdriver::scriptInput({moving, withControl});
             press(midHandleX, handleTopAtDefault + 4);
             layerdriver::clearInputScript();
         },
         {{begin, 0}, {automate, 0}, {automate, 0}, {end, 0}}},
        {"press on the track beside the handle", 0.9f, [&] { press(midHandleX, 250); }, {}},
        {"right button on the handle",
         0.9f,
         [&] { press(midHandleX, handleTopAtDefault + 4, VK_RBUTTON); },
         {}},
        {"logo strip",
         0.9f,
         [&] {
             press(editorlayout::logoPressX, editorlayout::logoPressY);
             press(editorlayout::informationPressX, editorlayout::informationPressY);
         },
         {}},
    };
    // Values are set before opening so the editor starts from them. The same effect is reused, so
    // each case closes its editor again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record->changeParameterEntry(record, 0, c.midBefore);
        record->changeParameterEntry(record, 1, 0.9f);
        openEditor();
        // Cleared after opening, so requests made while opening are not compared.
        host.clear();
        c.gesture();
        EXPECT_EQ(edits(), c.expected);
        sendOpcode(record, opcodes::editorClose);
    }
}

// The host closes the editor, or destroys the window it lies in, while the user still holds a
// slider: the drag ends there, the edit ends with it, and nothing is left behind.
TEST_F(EditorTest, ADragEndsWithItsEditWhenTheEditorGoesAway) {
    // Each case ends the editor at a different point of the drag, triggered by the first host
    // request with the given opcode.
    enum class Ending { closeOnAutomation, closeOnIdle, destroyHostWindowOnAutomation };
    const struct Case {
        const char* name;
        Ending ending;
        std::int32_t trigger;
    } cases[] = {
        {"editor closed while the host takes the automation", Ending::closeOnAutomation,
         requests::automate},
        {"editor closed during the host's idle turn", Ending::closeOnIdle, requests::idle},
        {"host window destroyed while the host takes the automation",
         Ending::destroyHostWindowOnAutomation, requests::automate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = layerdriver::liveCounts();
        record->changeParameterEntry(record, 0, 0.9f);
        openEditor();
        host.clear();
        bool done = false;
        host.onRequest([&](const HostRequest& request) {
            // done makes the handler act only once, because later requests with the same opcode
            // keep arriving while the drag unwinds.
            if (done || request.opcode != c.trigger) {
                return;
            }
            done = true;
            if (c.ending == Ending::destroyHostWindowOnAutomation) {
                DestroyWindow(hostWindow);
            } else {
                sendOpcode(record, opcodes::editorClose);
            }
        });
        // The user keeps moving with the button held long after the editor went away.
        std::vector<InputSnapshot> held;
        // 50 held states from row 200 up to row 102, far more than the drag should read once the
        // editor is gone.
        for (int y = 200; y > 100; y -= 2) {
            const POINT screen = screenPoint(midHandleX, y);
            InputSnapshot state;
            state.x = screen.x;
            state.y = screen.y;
            state.leftButton = true;
            held.push_back(state);
        }
        const std::uint64_t pollsBefore = layerdriver::cursorPollCount();
        layerdriver::scriptInput(held);
        press(midHandleX, handleTopAtDefault + 4);
        layerdriver::clearInputScript();
        host.onRequest(nullptr);
        EXPECT_TRUE(done);
        // The drag must stop within a few polls of the editor going away, not go on to use the
        // whole script.
        EXPECT_LT(layerdriver::cursorPollCount() - pollsBefore, 10u) << "the drag went on";
        const auto sequence = edits();
        // At least begin, one automate and end: the trigger fired inside the drag, and the edit
        // must still be closed with its end.
        ASSERT_GE(sequence.size(), 3u);
        EXPECT_EQ(sequence.front(), std::make_pair(static_cast<int>(requests::beginEdit), 0));
        EXPECT_EQ(sequence.back(), std::make_pair(static_cast<int>(requests::endEdit), 0));
        for (std::size_t i = 1; i + 1 < sequence.size(); ++i) {
            EXPECT_EQ(sequence[i], std::make_pair(static_cast<int>(requests::automate), 0)) << i;
        }
        // For the cases that closed the editor, this is a second close; in every case it must
        // leave the same counts as before.
        sendOpcode(record, opcodes::editorClose);
        if (c.ending == Ending::destroyHostWindowOnAutomation) {
            // The fixture's window was destroyed here, so a new one replaces it for the later
            // cases and for TearDown.
            hostWindow = layerdriver::createStandInWindow(40, 30, 300, 460);
        }
        layerdriver::pumpMessages();
        const auto after = layerdriver::liveCounts();
        EXPECT_EQ(after.windows, before.windows);
        EXPECT_EQ(after.deviceContexts, before.deviceContexts);
        EXPECT_EQ(after.gdiObjects, before.gdiObjects);
        EXPECT_EQ(EditorFrame::windowClassUseCount(), 0);
    }
    // The editor opens again as usual and shows where the drag left the Mid slider.
    openEditor();
    idle();
    const float mid = record->parameterValueEntry(record, 0);
    // Every case dragged Mid upward from 0.9 and automated at least once before the editor went
    // away.
    EXPECT_GT(mid, 0.9f);
    EXPECT_EQ(editor()->getFrame()->getWidgetCount(), 5);
}

TEST_F(EditorTest, LogoStripShowsTheInformationAndBlocksTheSliders) {
    openEditor();
    // The press on the logo strip brings up the information image.
    press(editorlayout::logoPressX, editorlayout::logoPressY);
    EXPECT_TRUE(golden::matches(capture(), "editor-information"));
    // The image covers the sliders' upper parts; their visible parts ignore presses meanwhile.
    drag(midHandleX, 300, {{midHandleX, 200}});
    press(sideHandleX, 300);
    EXPECT_TRUE(automation().empty());
    // A press inside the image hides it and repaints the whole editor.
    press(editorlayout::informationPressX, editorlayout::informationPressY, VK_RBUTTON);
    EXPECT_TRUE(golden::matches(capture(), "editor-default"));
    EXPECT_EQ(record->parameterValueEntry(record, 0), 0.9f);
    EXPECT_EQ(record->parameterValueEntry(record, 1), 0.9f);
    EXPECT_TRUE(automation().empty());
}

TEST_F(EditorTest, HostAutomationShowsAtTheNextIdle) {
    openEditor();
    const layerdriver::Image before = capture();
    // A change made by the host is not drawn at once: after pumping the picture is still the
    // default, and only the idle redraws it.
    record->changeParameterEntry(record, 1, 0.0f);
    layerdriver::pumpMessages();
    EXPECT_TRUE(golden::matches(capture(), "editor-default"));
    idle();
    const layerdriver::Image after = capture();
    EXPECT_TRUE(golden::matches(after, "editor-side-silent"));
    // The Side handle sits at the bottom of its travel, leaving the slider's last row as track.
    EXPECT_NE(after.pixel(143, 307), 0xFFFFFFu);
    EXPECT_EQ(after.pixel(143, 319), 0xFFFFFFu);
    // Changes that come from the host are never sent back as automation.
    EXPECT_TRUE(automation().empty());
}

TEST_F(EditorTest, ReopeningStartsFromTheCurrentValues) {
    openEditor();
    // Closing leaves no frame window. The change and the idle that follow reach a closed editor,
    // and the reopened one must draw the current value.
    sendOpcode(record, opcodes::editorClose);
    EXPECT_EQ(frameWindow(), nullptr);
    record->changeParameterEntry(record, 1, 0.0f);
    sendOpcode(record, opcodes::editorIdle);
    openEditor();
    EXPECT_TRUE(golden::matches(capture(), "editor-side-silent"));
}

// Each cycle opens, pumps, idles and closes. After 1000 cycles every live count must match the
// start, and the frame's window class must be unused.
TEST_F(EditorTest, OpeningAndClosingAThousandTimesLeavesNothingBehind) {
    const auto before = layerdriver::liveCounts();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(sendOpcode(record, opcodes::editorOpen, 0, 0, hostWindow), 1);
        layerdriver::pumpMessages();
        sendOpcode(record, opcodes::editorIdle);
        sendOpcode(record, opcodes::editorClose);
    }
    const auto after = layerdriver::liveCounts();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.deviceContexts, before.deviceContexts);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.windowClasses, before.windowClasses);
    EXPECT_EQ(EditorFrame::windowClassUseCount(), 0);
}

TEST_F(EditorTest, DestroyingTheEffectWithTheEditorOpenClosesIt) {
    // destroyEffect skips editorClose, so closing the effect must take the open editor down with
    // it.
    const auto before = layerdriver::liveCounts();
    openEditor();
    destroyEffect();
    layerdriver::pumpMessages();
    const auto after = layerdriver::liveCounts();
    EXPECT_EQ(after.windows, before.windows);
    // The background bitmap the editor held since the effect was built went with it.
    EXPECT_EQ(after.gdiObjects + 1, before.gdiObjects);
    EXPECT_EQ(after.windowClasses, before.windowClasses);
    EXPECT_EQ(EditorFrame::windowClassUseCount(), 0);
}

// A host whose window is neither one of the layer's nor a window on a reachable display server
// gets the answer of a closed editor, and nothing breaks.
TEST_F(EditorTest, UnknownParentWindowLeavesTheEditorClosed) {
    const auto before = layerdriver::liveCounts();
    // The address of an int stands where a window handle belongs, so opening answers 0. A change,
    // an idle and a close on the never-opened editor must then leave all counts as they were.
    int foreignWindow = 0;
    EXPECT_EQ(sendOpcode(record, opcodes::editorOpen, 0, 0, &foreignWindow), 0);
    EXPECT_EQ(frameWindow(), nullptr);
    record->changeParameterEntry(record, 0, 0.3f);
    sendOpcode(record, opcodes::editorIdle);
    sendOpcode(record, opcodes::editorClose);
    const auto after = layerdriver::liveCounts();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.windowClasses, before.windowClasses);
    EXPECT_EQ(EditorFrame::windowClassUseCount(), 0);
}

// Automation and audio on their own threads while the editor thread opens, idles and closes.
TEST_F(EditorTest, HostThreadsNeverTouchControlsTheEditorThreadOwns) {
    std::atomic<bool> running{true};
    // Mid and Side are swept in steps of 0.03, wrapping back to 0, as fast as the thread can run.
    std::thread automationThread([&] {
        float value = 0.0f;
        while (running.load()) {
            record->changeParameterEntry(record, 0, value);
            record->changeParameterEntry(record, 1, 1.0f - value);
            value = value >= 1.0f ? 0.0f : value + 0.03f;
        }
    });
    // Overwrite processing runs in 64-frame blocks until running is cleared.
    std::thread audioThread([&] {
        std::vector<float> left(64, 0.25f), right(64, -0.5f), outLeft(64), outRight(64);
        float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        while (running.load()) {
            record->overwriteEntry(record, inputs, outputs, 64);
        }
    });
    // Meanwhile this thread plays the editor's thread: 40 rounds of opening, five idles and
    // closing.
    for (int round = 0; round < 40; ++round) {
        sendOpcode(record, opcodes::editorOpen, 0, 0, hostWindow);
        layerdriver::pumpMessages();
        for (int i = 0; i < 5; ++i) {
            sendOpcode(record, opcodes::editorIdle);
        }
        sendOpcode(record, opcodes::editorClose);
    }
    // Both threads are joined before the last check, so neither touches the record once TearDown
    // starts.
    running = false;
    automationThread.join();
    audioThread.join();
    EXPECT_EQ(frameWindow(), nullptr);
}

} // namespace
